#include "entry/send_mci_command.h"

#include "core/settings.h"
#include "entry/event_log.h"
#include "runtime/cd/mci.h"
#include "runtime/ini/ini.h"

namespace tdp {

std::string SendMCICommand(std::string_view command, rt::Byte askMode) {
    const std::string sent = askMode ? std::string("status cdaudio mode") : std::string(command);
    if (!rt::cd::HasDrive())
        UseConfiguredCdDrive();
    const rt::cd::MciResult r = rt::cd::MciSend(sent);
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
