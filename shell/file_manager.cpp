// The File Manager window: the list of files, tagging, and the operation run with its
// progress window.
#include "shell/file_manager.h"

#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"
#include "shell/file_manager_ops.h"

#include <QIcon>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace tdp {

namespace {

using filemanager::Operation;
using filemanager::Outcome;

constexpr const char* kListFormat =
    "13L(2)|I@s2@115L|M~Database~@s50@43L|M~Records~L(1)@s10@225L|M~File~L(1)@s144@";
constexpr const char* kSection = "FileManager";
constexpr const char* kListName = "?ListQueue";

struct Listed {
    const char* label;
    const char* name;
    rt::DataFile* file;
};

// In the order they are built; the list is sorted by display name.
const Listed kListed[] = {
    {"AddWizard", "Add Wizard Temporary Files", &AddWizard},
    {"Album", "Albums", &Album},
    {"Categories", "Categories", &Categories},
    {"Fonts", "Fonts", &Fonts},
    {"ImportAlbums", "Albums", &ImportAlbums},
    {"ImportSongs", "Songs", &ImportSongs},
    {"Labels", "Labels", &Labels},
    {"TDPTips", "Tips", &TDPTips},
    {"Media", "Media Tyes", &Media},
    {"Tunedeck", "Songs", &Tunedeck},
    {"PlaylistDetails", "Playlist Details (Songs)", &PlaylistDetails},
    {"PlaylistMaster", "Playlist Master (Descriptions)", &PlaylistMaster},
};

std::vector<rt::Value> Row(const FileManagerEntry& e) {
    return {rt::Value(e.TAG),      rt::Value(static_cast<std::int64_t>(e.TAGICON)),
            rt::Value(e.FILEDESC), rt::Value(e.FILERECORDS),
            rt::Value(e.DISKNAME), rt::Value(e.FILENAME),
            rt::Value(e.OWNER)};
}

class FileList {
public:
    explicit FileList(rt::Window& w)
        : w_(w), entries_(FileManagerEntries()), rows_(std::make_shared<rt::QueueRows>()) {
        for (const auto& e : entries_)
            rows_->rows.push_back(Row(e));
    }

    void Show() {
        w_.SetRows(kFileList, rows_);
        if (rt::ListModel* m = w_.Model(kFileList)) {
            const std::string tick = rt::FindImage("~SmallTik.Ico");
            if (!tick.empty())
                m->SetIcon(1, QIcon(QString::fromStdString(tick)));
        }
        if (!entries_.empty())
            w_.SetChoice(kFileList, 1);
    }

    std::vector<FileManagerEntry>& Entries() { return entries_; }

    void Changed(std::size_t i) {
        rt::ListModel* m = w_.Model(kFileList);
        auto change = [&] { rows_->rows[i] = Row(entries_[i]); };
        if (m) {
            change();
            m->RowsChanged(static_cast<int>(i), static_cast<int>(i));
        } else {
            change();
        }
    }

    void TagAll(bool on) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].TAG = on ? "1" : "";
            entries_[i].TAGICON = on ? 1 : 0;
            Changed(i);
        }
    }

    // The tick follows the tag.
    void ResetTicks() {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].TAGICON = entries_[i].TAG == "1" || entries_[i].TAG == "*" ? 1 : 0;
            Changed(i);
        }
    }

    void Toggle(std::size_t i) {
        entries_[i].TAG = entries_[i].TAG == "1" ? "" : "1";
        entries_[i].TAGICON = entries_[i].TAG == "1" ? 1 : 0;
        Changed(i);
    }

private:
    rt::Window& w_;
    std::vector<FileManagerEntry> entries_;
    std::shared_ptr<rt::QueueRows> rows_;
};

// The tagged entries in list order, or the highlighted one when none is tagged.
std::vector<std::size_t> Targets(FileList& list, int highlighted) {
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < list.Entries().size(); ++i)
        if (list.Entries()[i].TAG == "1")
            targets.push_back(i);
    if (targets.empty() && highlighted > 0)
        targets.push_back(static_cast<std::size_t>(highlighted - 1));
    return targets;
}

// Runs a long step's heavy part on a thread of the system while the progress window's loop
// goes on (the step's file is the operation's own, opened for it alone, and nothing on this
// side touches it meanwhile): every window stays live, the progress window follows at each
// tick, and Cancel, or the window closing, asks the work to stop. Returns once the heavy
// part has ended.
void WaitBeside(rt::Window& p, rt::LongWork& work, const std::function<void()>& heavy,
                const std::function<void()>& tick) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        heavy();
        done = true;
    });
    // Unwound (the program halting), the work is stopped and waited for all the same: it
    // uses what this frame holds.
    struct Join {
        std::thread& worker;
        rt::LongWork& work;
        ~Join() {
            if (worker.joinable()) {
                work.Stop();
                worker.join();
            }
        }
    } join{worker, work};
    while (!done) {
        const auto ev = p.Accept();
        if (!ev) {
            work.Stop();
            break;
        }
        if (ev->event == rt::Event::Accepted && ev->control == kCancelRun)
            work.Stop();
        else if (ev->event == rt::Event::Timer && tick)
            tick();
    }
    worker.join();
}

// One turn of the progress window between two slices of a step run on this thread: the next
// event (the run's timer brings one at least every tick). False once Cancel came or the
// window closed.
bool TakeTurn(rt::Window& p) {
    const auto ev = p.Accept();
    return ev && !(ev->event == rt::Event::Accepted && ev->control == kCancelRun);
}

void RunOperation(Operation op, FileList& list, int highlighted) {
    const std::vector<std::size_t> targets = Targets(list, highlighted);
    if (targets.empty())
        return;
    rt::Window p("File Manager", 180, 86);
    p.SetFont("MS Sans Serif", 8);
    p.Centered();
    p.Prompt(kCurrentFilePrompt, "Current File :", {8, 8, 56, 10});
    p.String(kCurrentFile, "", {66, 8, 106, 10});
    p.Prompt(kFilesLeftPrompt, "Files Left     :", {8, 20, 56, 10});
    p.String(kFilesLeft, "", {66, 20, 106, 10});
    p.String(kOperationLine, "", {8, 34, 164, 10});
    p.Progress(kOperationBar, {8, 46, 164, 10}).Range(0, 100);
    p.Button(kCancelRun, "Cancel", {67, 64, 45, 14});
    p.Open();
    const filemanager::Progress show{
        [&p](const std::string& line) { p.SetText(kOperationLine, line.substr(0, 20)); },
        [&p](int percent) { p.SetProgress(kOperationBar, percent); },
        [&p](rt::LongWork& work, const std::function<void()>& heavy,
             const std::function<void()>& tick) { WaitBeside(p, work, heavy, tick); },
        [&p] { return TakeTurn(p); }};
    std::size_t next = 0;
    bool waiting = false;
    // One file at each tick, so the window shows where the run stands between files.
    p.SetTimer(1);
    while (auto ev = p.Accept()) {
        if (ev->event == rt::Event::OpenWindow)
            p.Select(kCancelRun);
        if (ev->event == rt::Event::Accepted && ev->control == kCancelRun && waiting) {
            // Cancel gives up on the file the run waits on and goes on with the next.
            waiting = false;
            ++next;
        }
        if (ev->event != rt::Event::Timer || waiting)
            continue;
        if (next >= targets.size()) {
            p.SetTimer(0);
            p.Post(rt::Event::CloseWindow);
            continue;
        }
        FileManagerEntry& entry = list.Entries()[targets[next]];
        p.SetText(kCurrentFile, entry.FILENAME.substr(0, 20));
        p.SetText(kFilesLeft, std::to_string(targets.size() - next));
        p.SetText(kOperationLine, "");
        p.SetProgress(kOperationBar, 0);
        const Outcome outcome = filemanager::Run(op, entry, show);
        list.Changed(targets[next]);
        if (outcome == Outcome::Waiting)
            waiting = true;
        else
            ++next;
    }
}

} // namespace

std::vector<FileManagerEntry> FileManagerEntries() {
    std::vector<FileManagerEntry> entries;
    for (const Listed& l : kListed) {
        FileManagerEntry e;
        e.FILEDESC = l.name;
        e.FILERECORDS = "?";
        e.FILENAME = l.label;
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.FILEDESC < b.FILEDESC; });
    return entries;
}

rt::DataFile* FileManagerFile(const std::string& label) {
    for (const Listed& l : kListed)
        if (label == l.label)
            return l.file;
    return nullptr;
}

void FileManager() {
    ProcedureScope scope; // leaves CallResponse at cancelled
    rt::Window w("File Manager", 420, 200);
    w.SetFont("MS Sans Serif", 8);
    // Tall enough for every file with its tick, wide enough for every column.
    w.List(kFileList, {4, 4, 412, 170}).Alert(rt::key::MouseLeft2).Alert(Qt::Key_Space);
    struct ButtonDesign {
        int number;
        const char* text;
        const char* tip;
    };
    const ButtonDesign buttons[] = {
        {kTagAll, "&Tag All", "Tag all the files"},
        {kUntagAll, "&Untag All", "Untag all of the files"},
        {kBuildButton, "&Build", "Build the key files for the tagged data files"},
        {kPackButton, "&Pack", "Pack the tagged data files"},
        {kReleaseButton, "&Release", "Release any held records in the tagged files"},
        {kFixButton, "&Fix", nullptr},
        {kInfoButton, "&Info", nullptr},
        {kDoneButton, "&Done", "Close this window"},
    };
    int x = 4;
    for (const ButtonDesign& b : buttons) {
        rt::Control c = w.Button(b.number, b.text, {x, 180, 46, 14});
        if (b.tip)
            c.Tip(b.tip);
        x += 50;
    }
    FileList list(w);
    w.Open();
    const std::string positions = PositionFileName.str();
    w.SetFormat(kFileList,
                rt::RestoreListFormat(positions, kSection, kListName,
                                      rt::SubstituteDatePictures(kListFormat, DateFormat.str())));
    list.Show();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w.Select(kFileList);
            break;
        case rt::Event::AlertKey:
            if (ev->control == kFileList && w.Choice(kFileList) > 0)
                list.Toggle(static_cast<std::size_t>(w.Choice(kFileList) - 1));
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kFileList:
                list.ResetTicks();
                break;
            case kTagAll:
                list.TagAll(true);
                break;
            case kUntagAll:
                list.TagAll(false);
                break;
            case kBuildButton:
                RunOperation(Operation::Build, list, w.Choice(kFileList));
                break;
            case kPackButton:
                RunOperation(Operation::Pack, list, w.Choice(kFileList));
                break;
            case kReleaseButton:
                RunOperation(Operation::Release, list, w.Choice(kFileList));
                break;
            case kFixButton:
                RunOperation(Operation::Fix, list, w.Choice(kFileList));
                break;
            case kInfoButton:
                RunOperation(Operation::Info, list, w.Choice(kFileList));
                break;
            case kDoneButton:
                w.Post(rt::Event::CloseWindow);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    rt::SaveListFormat(positions, kSection, kListName, w.Format(kFileList));
}

} // namespace tdp
