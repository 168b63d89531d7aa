// The "archive" set: the backup assistant over an archive of 40,000 members (--members N),
// driven through its windows on the offscreen platform: opened and listed in the contents
// window (beside zipinfo over the same archive in the same run), sorted by name and by size,
// Select All, and a Shift+End range from the first row. Then 40,000 small files added and
// extracted through the operations' dialogs, beside Info-ZIP's zip and unzip over the same files,
// with the longest gap between handled events during each run.
#include "backup/archive_contents.h"
#include "backup/backup_frame.h"
#include "backup/lszip_archive.h"
#include "bench/bench.h"
#include "bench/gap_probe.h"
#include "runtime/base/message.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes a starting point and measures up to now, unlike bench::Ms, which is given a duration.
double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Polls the condition and yields between checks so that the windows can go on handling events. The
// limit is a number of passes, not a time; false means it ran out.
bool Until(const std::function<bool()>& ready) {
    for (long i = 0; i < 2000000; ++i) {
        if (ready())
            return true;
        rt::Yield();
    }
    return false;
}

// The title must match exactly; null means that no such window is open at the moment, which the
// waits below use in both directions.
rt::Window* Titled(const std::string& title) {
    for (const rt::WindowInfo& i : rt::OpenWindows())
        if (i.title == title)
            return i.window;
    return nullptr;
}

// Adds up the MARKED flags, so the sum is a count of rows as long as a marked entry holds 1.
long MarkedCount() {
    long n = 0;
    for (const tdp::LSZEntry& e : *tdp::Archive().LSZQ)
        n += e.MARKED;
    return n;
}

} // namespace

int RunArchiveBench(const std::vector<std::string>& args) {
    long members = 40000;
    // Arguments are read in pairs, a name and its value; a last name without a value is passed
    // over.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2)
        if (args[i] == "--members")
            members = std::stol(args[i + 1]);
    // The platform has to be set before the QApplication is made. A value already in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // mkdtemp writes the name it chose over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/tdpbench-archive-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path dir = pattern;
    const fs::path old = fs::current_path();
    // The scripts, the command-line tools and the scripted dialog answers all use relative names,
    // so they depend on this directory.
    fs::current_path(dir);
    {
        // The block closes the stream, so the whole script is on disk before python3 reads it.
        std::ofstream py("make.py");
        // The index picks the folder and is also added to the end of the name, so no two members
        // share one: index 51 goes to d01 and its name ends in ".txt51". Sizes run from 0 to 199
        // bytes, and the seed repeats them in each run.
        py << "import zipfile, random\n"
              "random.seed(7)\n"
              "z = zipfile.ZipFile('many.zip', 'w', zipfile.ZIP_DEFLATED)\n"
              "for i in range("
           << members
           << "):\n"
              "    z.writestr('d%02d/m%06d.txt' % (i % 50, random.randrange(10**6)) + str(i), "
              "'x' * random.randrange(200))\n"
              "z.close()\n";
    }
    if (std::system("python3 make.py") != 0)
        return 1;
    {
        std::ofstream py("files.py");
        py << "import os, random\n"
              "random.seed(9)\n"
              "os.makedirs('src')\n"
              "for i in range("
           << members
           << "):\n"
              "    open('src/f%06d.txt' % i, 'w').write('y' * random.randrange(400))\n";
    }
    if (std::system("python3 files.py") != 0)
        return 1;
    auto z0 = Clock::now();
    // A failing zip, unzip or zipinfo is only reported, whereas a failing generator ends the run,
    // since the assistant would lack its input.
    if (std::system("cd src && zip -q -6 -r ../ref.zip .") != 0)
        std::fprintf(stderr, "tdpbench: zip failed\n");
    const double infoZipMs = Ms(z0);
    z0 = Clock::now();
    if (std::system("unzip -q ref.zip -d refout") != 0)
        std::fprintf(stderr, "tdpbench: unzip failed\n");
    const double infoUnzipMs = Ms(z0);
    auto t0 = Clock::now();
    if (std::system("zipinfo many.zip > zipinfo.txt") != 0)
        std::fprintf(stderr, "tdpbench: zipinfo failed\n");
    const double zipinfoMs = Ms(t0);

    // QApplication keeps a reference to argc and uses argv, so both must live as long as it does.
    int argc = 1;
    char name[] = "tdpbench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    rt::ScriptedMessages messages;
    rt::ScriptedDialogs dialogs({rt::DialogAnswer{true, "many.zip"}});
    double openMs = 0, byName = 0, bySize = 0, selectAll = 0, shiftEnd = 0;
    double addMs = 0, addGap = 0, extractMs = 0, extractGap = 0;
    long rows = 0, marked = 0;
    rt::Run([&] {
        // The driver runs beside QORBackAMain: it waits for the frame, posts the events a user
        // would cause, and closes the frame at the end.
        rt::Start([&] {
            rt::Window* frame = nullptr;
            Until([&] { return (frame = Titled(tdp::kFrameTitle)) != nullptr; });
            auto t = Clock::now();
            rt::Post(rt::Event::Accepted, tdp::kBfOpenArchive, frame->OwnerThread());
            rt::Window* w = nullptr;
            // The archive counts as open only when its window exists and its list has every row,
            // so the time covers the listing too.
            Until([&] {
                return (w = Titled("many.zip")) && w->Model(tdp::kAcList) &&
                       w->Model(tdp::kAcList)->rowCount() == members;
            });
            openMs = Ms(t);
            rows = w->Model(tdp::kAcList)->rowCount();
            tdp::LSZipArchive& a = tdp::Archive();
            // The clock starts before the event is posted. The condition must still be false at
            // that point, or the wait would end before the sort or marking was done.
            auto timed = [&](int control, const std::function<bool()>& done) {
                const auto s = Clock::now();
                rt::Post(rt::Event::Accepted, control, w->OwnerThread());
                Until(done);
                return Ms(s);
            };
            // As written, the first two members lie in d00 and d01; sorted by name, both lie in
            // d00. Testing the second row therefore shows that the sort has happened, which needs
            // at least 51 members.
            byName = timed(tdp::kAcSortName, [&] {
                return (*a.LSZQ)[0].name.rfind("d00/", 0) == 0 &&
                       (*a.LSZQ)[1].name.rfind("d00/", 0) == 0;
            });
            // Sizes lie between 0 and 199, so an ascending sort is recognised by an empty member
            // at the top and a large one at the bottom.
            bySize = timed(tdp::kAcSortSize, [&] {
                return (*a.LSZQ)[0].size == 0 && (*a.LSZQ)[members - 1].size >= 150;
            });
            selectAll = timed(tdp::kAcSelectAll, [&] { return MarkedCount() == members; });
            // A plain Home, then Shift+End: the whole list as one range.
            auto* view = qobject_cast<QAbstractItemView*>(w->Widget(tdp::kAcList));
            QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
            QApplication::sendEvent(view, &home);
            // Select All left every row marked. Waiting for exactly one makes sure that the count
            // for Shift+End starts from a single row.
            Until([&] { return MarkedCount() == 1; });
            const auto s = Clock::now();
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
            QApplication::sendEvent(view, &end);
            Until([&] { return MarkedCount() == members; });
            shiftEnd = Ms(s);
            marked = MarkedCount();
            // Add and extract through the dialogs, into a new archive.
            dialogs.Push(rt::DialogAnswer{true, "made.zip"});
            rt::Post(rt::Event::Accepted, tdp::kBfOpenArchive, frame->OwnerThread());
            Until([&] { return Titled("made.zip") != nullptr; });
            // Opens an operation's dialog, fills in one entry, presses OK and waits for the work
            // to end. The time and the gap probe start after the entry is filled, so opening the
            // dialog is not counted.
            auto operation = [&](int command, const std::string& title, int entry,
                                 const std::string& text, double& gap) {
                rt::Post(rt::Event::Accepted, command, frame->OwnerThread());
                rt::Window* d = nullptr;
                Until([&] { return (d = Titled(title)) != nullptr; });
                d->SetText(entry, text);
                bench::GapProbe probe;
                const auto s = Clock::now();
                probe.Start();
                rt::Post(rt::Event::Accepted, tdp::LSZipArchive::kOpOk, d->OwnerThread());
                Until([&] { return Titled(title) == nullptr; });
                // The dialog closes before the progress window need be open. A few yields give
                // that window time to appear; otherwise the next wait could find neither title and
                // stop the clock early.
                for (int i = 0; i < 5; ++i)
                    rt::Yield();
                Until([&] { return !Titled("Archiving...") && !Titled("Extracting..."); });
                gap = probe.StopMs();
                return Ms(s);
            };
            // The add fills made.zip from src, and the extract then unpacks the same archive into
            // out, so their order matters.
            addMs = operation(tdp::kBfAdd, "Add to Archive", tdp::LSZipArchive::kOpWildcardText,
                              "src/*.*", addGap);
            extractMs = operation(tdp::kBfExtract, "Extract from Archive",
                                  tdp::LSZipArchive::kOpFolder, "out", extractGap);
            // Closing the frame lets QORBackAMain return, which the code after rt::Run waits for.
            rt::Post(rt::Event::CloseWindow, 0, frame->OwnerThread());
        });
        tdp::QORBackAMain();
    });
    long extracted = 0;
    // With an error code, a missing out folder gives a count of 0 instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir / "out", ec))
        extracted += e.is_regular_file();
    // The old directory is restored before the temporary one, until now the current directory, is
    // removed.
    fs::current_path(old);
    fs::remove_all(dir);
    std::printf("members: %ld rows\n", rows);
    std::printf("open_and_list: %.1f ms\n", openMs);
    std::printf("zipinfo: %.1f ms\n", zipinfoMs);
    std::printf("sort_by_name: %.1f ms\n", byName);
    std::printf("sort_by_size: %.1f ms\n", bySize);
    std::printf("select_all: %.1f ms\n", selectAll);
    std::printf("shift_end_range: %.1f ms\n", shiftEnd);
    std::printf("marked_after_range: %ld rows\n", marked);
    std::printf("add_files: %.1f ms\n", addMs);
    std::printf("infozip_zip: %.1f ms\n", infoZipMs);
    // The ratio is the assistant's time over the tool's, so 2.00 means twice as long; a tool time
    // of 0 prints 0 instead of dividing by it.
    std::printf("add_ratio: %.2f x\n", infoZipMs > 0 ? addMs / infoZipMs : 0);
    std::printf("add_longest_gap: %.1f ms\n", addGap);
    std::printf("extract_files: %.1f ms\n", extractMs);
    std::printf("infozip_unzip: %.1f ms\n", infoUnzipMs);
    std::printf("extract_ratio: %.2f x\n", infoUnzipMs > 0 ? extractMs / infoUnzipMs : 0);
    std::printf("extract_longest_gap: %.1f ms\n", extractGap);
    std::printf("extracted: %ld files\n", extracted);
    // Messages raised during the run were answered by script, so they are printed here to show
    // what happened behind the figures.
    for (const rt::MessageRequest& m : messages.Asked())
        std::fprintf(stderr, "tdpbench: message %s: %s\n", m.caption.c_str(), m.text.c_str());
    return 0;
}
