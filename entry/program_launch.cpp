// Starting an outside program of the suite and waiting for it.
#include "entry/program_launch.h"

#include "runtime/base/message.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace tdp {

// Starts a program from the suite's own folder as described by this shared record, which the
// caller fills in beforehand. The first word of CommandLine is looked up by FindSuiteProgram and
// the remaining words become arguments. Wait then decides between a detached start and a child
// process that WaitForEnd follows to its end. A failed lookup or start is reported to the user and
// returned as false.
ProgramLaunchData ProgramLaunch;

namespace {

std::filesystem::path& FolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path ProgramFolder() {
    // A folder set through SetProgramFolder wins; next comes the Qt application's folder, and
    // without an application object the link to the running executable gives it.
    if (!FolderOverride().empty())
        return FolderOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void NotFound(const std::string& commandLine) {
    rt::Beep();
    rt::Message("EXE, Batch File or PIF File Not Found:" + commandLine, "Critical Error Message",
                rt::Icon::Exclamation);
}

// Lets the other threads run until the program ends or this thread is told to close down.
void WaitForEnd(QProcess& p) {
    // Thread 0 simply blocks, with no time limit. Other threads wait through the scheduler and can
    // be told to close down.
    if (rt::Thread() == 0) {
        p.waitForFinished(-1);
        return;
    }
    QTimer tick;
    // Wakes the scheduler ten times a second, so the condition below is looked at again even when
    // no other event arrives.
    QObject::connect(&tick, &QTimer::timeout, [] { rt::detail::Wake(); });
    tick.start(100);
    // The scheduler asks, not this thread: the thread's number is taken here.
    const rt::Long me = rt::Thread();
    rt::detail::WaitUntil(
        [&] { return p.state() == QProcess::NotRunning || rt::detail::ClosingDown(me); });
    if (p.state() != QProcess::NotRunning) {
        // Reached when the thread is closing down first. The program is asked to end and gets two
        // seconds before it is killed; the last wait lets the process object notice the end before
        // it is destroyed.
        p.terminate();
        if (!p.waitForFinished(2000))
            p.kill();
        p.waitForFinished(1000);
    }
}

} // namespace

void SetProgramFolder(std::filesystem::path folder) {
    FolderOverride() = std::move(folder);
}

std::filesystem::path FindSuiteProgram(std::string_view name) {
    // A name with a folder in it could reach any program; only our own are started.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
        name == "..")
        return {};
    const std::string wanted = Lower(std::string(name));
    std::error_code ec;
    // With the error code given, a folder that cannot be read yields no entries, and the result is
    // the empty path.
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder(), ec)) {
        if (Lower(entry.path().filename().string()) != wanted)
            continue;
        // A matching name that is a folder or not executable does not end the search, since
        // another entry may differ from it only in case.
        if (entry.is_regular_file(ec) && ::access(entry.path().c_str(), X_OK) == 0)
            return entry.path();
    }
    return {};
}

bool RunProgramAndWait() {
    const std::string commandLine = ProgramLaunch.CommandLine.str();
    std::istringstream words(commandLine);
    std::string name;
    // Words are split at blanks and quotes have no special meaning, so an argument cannot contain
    // a blank. An empty command line leaves the name empty and ends in NotFound.
    words >> name;
    const std::filesystem::path program = FindSuiteProgram(name);
    if (program.empty()) {
        NotFound(commandLine);
        return false;
    }
    QStringList arguments;
    for (std::string w; words >> w;)
        arguments << QString::fromStdString(w);
    std::error_code ec;
    // The program runs in the caller's current folder, not in its own, so files it writes under
    // relative names land where CDDBLookup looks for its log.
    const QString folder = QString::fromStdString(std::filesystem::current_path(ec).string());
    const QString path = QString::fromStdString(program.string());
    if (!ProgramLaunch.Wait) {
        // Not waited for: the program lives on by itself.
        if (QProcess::startDetached(path, arguments, folder))
            return true;
        NotFound(commandLine);
        return false;
    }
    QProcess p;
    p.setProgram(path);
    p.setArguments(arguments);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    p.start();
    if (!p.waitForStarted()) {
        NotFound(commandLine);
        return false;
    }
    WaitForEnd(p);
    // Says that the program was started and the wait is over; its exit code is not examined.
    return true;
}

bool RunProgramAndWaitBusy() {
    // Lives until the function returns, so it spans the whole wait and is released on failure too.
    rt::BusyCursor busy;
    return RunProgramAndWait();
}

} // namespace tdp
