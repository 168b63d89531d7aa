// The File Manager's operations on one file: rebuild, pack, release, repair and information.
#include "shell/file_manager_ops.h"

#include "core/procedures.h"
#include "core/start.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/data/open_lock.h"
#include "runtime/ui/window.h"
#include "runtime/upgrader/make_tpe.h"

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace tdp {

namespace fs = std::filesystem;

namespace {

bool RealRun(const std::vector<std::string>& arguments, bool wait) {
    if (!wait)
        return StartProgram("tpsfix", arguments);
    QStringList list;
    for (const auto& a : arguments)
        list << QString::fromStdString(a);
    QProcess p;
    p.setProgram(QString::fromStdString((ProgramFolder() / "tpsfix").string()));
    p.setArguments(list);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted())
        return false;
    p.waitForFinished(-1);
    return true;
}

RepairRunner& Runner() {
    static RepairRunner runner;
    return runner;
}

} // namespace

RepairRunner SetRepairRunner(RepairRunner runner) {
    RepairRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

std::vector<std::string> RepairArguments(const std::string& name) {
    std::string file = name;
    if (!fs::path(file).has_extension())
        file += ".tps";
    const std::string example = rt::ExampleFileName(file).string();
    return {file + "?", "?", "/E:" + example + "?", "/K", "/H"};
}

namespace filemanager {

namespace {

// Where the file is on disk: where this program has it open, else where it would open.
std::string DiskName(const rt::DataFile& file) {
    if (file.IsOpen())
        return file.OpenedPath();
    const std::string path = file.Path();
    if (path.empty())
        return path;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.string();
}

// A file object of the operation's own over the same disk file, with a buffer of its own:
// what it reads and where it stands never touch the windows that use the file.
class OwnFile {
public:
    explicit OwnFile(const rt::DataFile& file) {
        rt::FileDecl decl = file.Decl();
        decl.fileName = DiskName(file);
        decl.nameSource = nullptr;
        buffer_ = decl.make();
        file_ = std::make_unique<rt::DataFile>(std::move(decl), buffer_.get());
    }
    ~OwnFile() {
        if (file_->IsOpen())
            file_->Close();
    }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
    rt::DataFile* operator->() { return file_.get(); }
    rt::DataFile& operator*() { return *file_; }

private:
    std::shared_ptr<void> buffer_;
    std::unique_ptr<rt::DataFile> file_;
};

void ExclusiveAccessMessage() {
    rt::Message("This option requires exclusive file access.|Please ensure no other users are "
                "in the system. |An error occured trying to open the file : Error " +
                    rt::ErrorText(),
                "File Access Error", rt::Icon::Information, rt::ButtonOk);
}

void FailedMessage(const std::string& what) {
    std::string text = what + " : Error " + rt::ErrorText();
    if (!rt::FileErrorText().empty())
        text += " (" + rt::FileErrorText() + ")";
    rt::Message(text, "Error", rt::Icon::Information, rt::ButtonOk);
}

// Another program has the file open: the operation would need it to itself.
bool HeldElsewhere(const std::string& path, const rt::DataFile& file) {
    if (path.empty() || !rt::HeldOpenElsewhere(path))
        return false;
    rt::SetError(rt::ErrLocked, 0, "another program has the file open", file.Label());
    ExclusiveAccessMessage();
    return true;
}

// A long step's work, carried out the way the progress window waits; `tick` shows how far
// it is.
void CarryBeside(rt::LongWork& work, const Progress& show, std::function<void()> tick) {
    if (!show.wait)
        return;
    work.carry = [&work, &show, tick = std::move(tick)](const std::function<void()>& heavy) {
        show.wait(work, heavy, tick);
    };
}

// Opens the operation's file for writing; a writable open counts the records, which on a
// large file takes long enough to be carried out beside the window too. `cancelled` tells
// whether Cancel came meanwhile: the run then leaves the file.
int OpenBeside(OwnFile& own, const Progress& show, bool& cancelled) {
    rt::LongWork work;
    CarryBeside(work, show, {});
    const int code = own->Open(rt::OpenExclusive, work);
    cancelled = work.Stopped();
    return code;
}

// Opens the operation's file for Build, Pack and Release: 0, 46 when `keysMayBeBad`, or the
// outcome to stop with.
std::optional<Outcome> OpenForWork(OwnFile& own, const rt::DataFile& file, bool keysMayBeBad,
                                   int& code, const Progress& show) {
    const std::string path = DiskName(file);
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        return Outcome::Waiting; // passed over without a message
    if (HeldElsewhere(path, file))
        return Outcome::Waiting;
    bool cancelled = false;
    code = OpenBeside(own, show, cancelled);
    if (cancelled)
        return Outcome::Finished;
    if (code == rt::ErrNoFile)
        return Outcome::Waiting;
    if (code != 0 && !(keysMayBeBad && code == rt::ErrBadKeys)) {
        ExclusiveAccessMessage();
        return Outcome::Waiting;
    }
    return std::nullopt;
}

// The record count of the operation's file, opening it for the count when it is closed.
std::string Count(OwnFile& own) {
    if (!own->IsOpen() && own->Open(rt::OpenReadOnly) != 0)
        return "?";
    return std::to_string(own->Records());
}

// Rebuilds the keys with the progress window following: the key being built on the
// operation line, the percentage on the bar.
int BuildKeys(OwnFile& own, const Progress& show, rt::LongWork& work) {
    std::string shown;
    CarryBeside(work, show, [&] {
        const std::string step = work.Step();
        if (!step.empty() && step != "records" && step != shown) {
            shown = step;
            show.line("Key :" + step);
        }
        show.bar(work.Percent());
    });
    return own->Build(work);
}

Outcome Build(FileManagerEntry& entry, rt::DataFile& file, const Progress& show) {
    OwnFile own(file);
    int code = 0;
    if (auto stop = OpenForWork(own, file, true, code, show))
        return *stop;
    own->Send("FULLBUILD=on");
    show.line("Building File");
    rt::LongWork work;
    if (BuildKeys(own, show, work) != 0) {
        // Cancelled: the keys stay as they were and the run goes on with the next file.
        if (work.Stopped())
            return Outcome::Finished;
        FailedMessage("Unable to rebuild the keys of the file");
        return Outcome::Waiting;
    }
    entry.FILERECORDS = Count(own);
    return Outcome::Finished;
}

Outcome Pack(FileManagerEntry& entry, rt::DataFile& file, const Progress& show) {
    OwnFile own(file);
    int code = 0;
    if (auto stop = OpenForWork(own, file, true, code, show))
        return *stop;
    show.line("Packing File");
    // A file whose keys must be rebuilt does not open; packed, it gets them rebuilt first.
    if (code == rt::ErrBadKeys) {
        rt::LongWork build;
        bool cancelled = false;
        if (BuildKeys(own, show, build) != 0 || OpenBeside(own, show, cancelled) != 0 ||
            cancelled) {
            if (build.Stopped() || cancelled)
                return Outcome::Finished;
            FailedMessage("Unable to rebuild the keys of the file");
            return Outcome::Waiting;
        }
        show.line("Packing File");
    }
    rt::LongWork work;
    CarryBeside(work, show, [&] { show.bar(work.Percent()); });
    if (own->Pack(work) != 0) {
        // Cancelled: the pack is one transaction, so the file is as it was.
        if (work.Stopped())
            return Outcome::Finished;
        FailedMessage("Unable to pack the file");
        return Outcome::Waiting;
    }
    show.bar(100);
    entry.FILERECORDS = Count(own);
    return Outcome::Finished;
}

Outcome Release(FileManagerEntry& entry, rt::DataFile& file, const Progress& show) {
    OwnFile own(file);
    own->Send("RECOVER=1");
    int code = 0;
    if (auto stop = OpenForWork(own, file, false, code, show))
        return *stop;
    const std::int64_t records = own->Records();
    own->Send("IGNORESTATUS=ON");
    own->Set();
    std::int64_t read = 0;
    // The walk goes through the record calls, which belong to this thread, so it runs here in
    // slices short enough for the windows to stay live between them.
    constexpr auto kSlice = std::chrono::milliseconds(20);
    auto sliceEnd = std::chrono::steady_clock::now() + kSlice;
    while (own->Next() == 0) {
        ++read;
        show.bar(records > 0 ? static_cast<int>(std::min<std::int64_t>(read * 100 / records, 100))
                             : 100);
        if (show.turn && std::chrono::steady_clock::now() >= sliceEnd) {
            // Cancelled: nothing was changed, and the count stays as it was.
            if (!show.turn())
                return Outcome::Finished;
            sliceEnd = std::chrono::steady_clock::now() + kSlice;
        }
        // Reading a held record again by its position releases it.
        if (own->Send("HELD") == "ON") {
            own->Send("RECOVER=1");
            own->Reget(own->Position());
        }
    }
    own->Send("RECOVER=0");
    own->Send("IGNORESTATUS=OFF");
    entry.FILERECORDS = Count(own);
    return Outcome::Finished;
}

Outcome Info(FileManagerEntry& entry, rt::DataFile& file) {
    // Already open in this program: its own count and name.
    if (file.IsOpen()) {
        entry.FILERECORDS = std::to_string(file.Records());
        entry.DISKNAME = file.OpenedPath();
        return Outcome::Finished;
    }
    OwnFile own(file);
    if (own->Open(rt::OpenReadOnly) != 0) {
        entry.FILERECORDS = "?";
        entry.DISKNAME = "Error : " + rt::ErrorText();
        return Outcome::Finished;
    }
    entry.FILERECORDS = std::to_string(own->Records());
    entry.DISKNAME = own->OpenedPath();
    return Outcome::Finished;
}

Outcome Fix(rt::DataFile& file, const Progress& show) {
    std::string name = DiskName(file);
    const std::size_t component = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
    const std::size_t bang = name.find('!', component);
    if (bang != std::string::npos) {
        const int answer = rt::Message(
            "This is a multi-table TPS file. You can try using Fix, but the results are not "
            "guaranteed and could damage your file further.  Do you want to continue ? ",
            "Warning", rt::Icon::Question, rt::ButtonYes | rt::ButtonNo, rt::ButtonNo);
        if (answer != rt::ButtonYes)
            return Outcome::Finished;
        // The table part and the separator in front of it go.
        name.erase(bang > 0 ? bang - 1 : 0);
    }
    if (HeldElsewhere(name, file))
        return Outcome::Waiting;
    const std::string made = rt::ds_MakeTPE(file);
    if (made == "1" || made == "2" || made == "3") {
        std::string text =
            made == "1" ? "Unable to create TPE Example file."
            : made == "2"
                ? "Not a TOPSPEED file."
                : "Error creating TPE file : " +
                      std::string(rt::RTrim(rt::FileErrorText().empty() ? rt::ErrorText()
                                                                        : rt::FileErrorText()));
        rt::Message(text, "Error", rt::Icon::Information, rt::ButtonOk);
        return Outcome::Finished;
    }
    show.line("Repairing File");
    // The repair puts the file aside: this program lets go of it first and takes the
    // repaired file up again once the repair has ended.
    const bool held = file.IsOpen();
    const int mode = file.Mode();
    if (held)
        file.Close();
    const RepairRunner runner = Runner();
    const std::vector<std::string> arguments = RepairArguments(name);
    bool started = false;
    const auto repair = [&] {
        started = runner ? runner(arguments, held) : RealRun(arguments, held);
    };
    if (held && show.wait) {
        // Waited for beside the window. A repair cannot be broken off halfway, so Cancel
        // meanwhile changes nothing: the file is taken up again once the repair has ended.
        rt::BusyCursor busy;
        rt::LongWork work;
        show.wait(work, repair, {});
    } else {
        repair();
    }
    if (held && file.Open(mode) != 0)
        OpenDataFile(file, static_cast<rt::Byte>(mode));
    if (!started)
        rt::Message("The repair program tpsfix could not be started.", "Error",
                    rt::Icon::Information, rt::ButtonOk);
    return Outcome::Finished;
}

} // namespace

Outcome Run(Operation op, FileManagerEntry& entry, const Progress& progress) {
    rt::DataFile* file = FileManagerFile(entry.FILENAME);
    if (!file)
        return Outcome::Waiting;
    switch (op) {
    case Operation::Build:
        return Build(entry, *file, progress);
    case Operation::Pack:
        return Pack(entry, *file, progress);
    case Operation::Release:
        return Release(entry, *file, progress);
    case Operation::Fix:
        return Fix(*file, progress);
    case Operation::Info:
        return Info(entry, *file);
    }
    return Outcome::Finished;
}

} // namespace filemanager

} // namespace tdp
