// Handing files to the desktop: sounds and associated programs.
#include "runtime/os/desktop.h"

#include "runtime/base/text.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <system_error>

namespace rt {

namespace {

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args);
}

ProgramLauncher& Launcher() {
    static ProgramLauncher launcher = StartDetached;
    return launcher;
}

// The file as one argument no program takes for an option.
std::string Absolute(std::string_view file) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(std::string(file), ec);
    return ec ? std::string(file) : p.lexically_normal().string();
}

// The first sound player the desktop has; the associated program when there is none.
std::string SoundPlayer() {
    for (const char* player : {"pw-play", "paplay", "aplay"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (!found.isEmpty())
            return found.toStdString();
    }
    return "xdg-open";
}

} // namespace

ProgramLauncher SetProgramLauncher(ProgramLauncher launcher) {
    ProgramLauncher previous = Launcher();
    Launcher() = launcher ? std::move(launcher) : ProgramLauncher(StartDetached);
    return previous;
}

bool PlaySoundFile(std::string_view file) {
    const std::string name(RTrim(file));
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_regular_file(name, ec))
        return false;
    return Launcher()(SoundPlayer(), {Absolute(name)});
}

bool ShellOpenFile(std::string_view file, std::string_view verb, Byte useOpen) {
    (void)verb;
    (void)useOpen;
    const std::string name(RTrim(file));
    if (name.empty())
        return false;
    return Launcher()("xdg-open", {Absolute(name)});
}

} // namespace rt
