// The CD device as the program talks to it: one command string, one reply.
#include "entry/send_mci_command.h"

#include "core/settings.h"
#include "entry/event_log.h"
#include "runtime/cd/mci.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <memory>
#include <thread>

namespace tdp {

namespace {

// One command to the device. A drive that answers slowly would hold every window of the
// program while this thread waited for it: the command then runs on a worker thread and this
// thread waits as a window does, so the others run meanwhile.
rt::cd::MciResult Send(const std::string& command) {
    if (rt::Thread() == 0 || !rt::cd::DriveAnswersSlowly() || !QCoreApplication::instance())
        return rt::cd::MciSend(command);
    struct Job {
        std::atomic<bool> done{false};
        rt::cd::MciResult result;
    };
    auto job = std::make_shared<Job>();
    std::thread([job, command] {
        job->result = rt::cd::MciSend(command);
        job->done = true;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { rt::detail::Wake(); }, Qt::QueuedConnection);
    }).detach();
    rt::detail::WaitUntil([job] { return job->done.load(); });
    return job->result;
}

} // namespace

std::string SendMCICommand(std::string_view command, rt::Byte askMode) {
    const std::string sent = askMode ? std::string("status cdaudio mode") : std::string(command);
    if (!rt::cd::HasDrive())
        UseConfiguredCdDrive();
    const rt::cd::MciResult r = Send(sent);
    if (r.code == rt::cd::kMciOk) {
        if (r.reply == "true")
            return "1";
        if (r.reply == "false")
            return "";
        return r.reply;
    }
    if (r.code == rt::cd::kDeviceOpen)
        return "Error:1";
    WriteEventLog("MCI Request", sent);
    WriteEventLog("MCI Return", r.reply);
    WriteEventLog("MCI Error", std::to_string(r.code));
    return "Error:" + std::to_string(r.code);
}

bool IsMciError(std::string_view reply) {
    return reply.starts_with("Error:");
}

void UseConfiguredCdDrive() {
    rt::cd::SetDrive(
        rt::cd::MakeCdioDrive(rt::GetIni(SettingsFileName.str(), kSettingsSection, "CDDevice")));
}

} // namespace tdp
