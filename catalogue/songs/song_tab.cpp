// The song browse's tab, kept across runs.
#include "catalogue/songs/song_tab.h"

#include "core/settings.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"

#include <string>

namespace tdp {

// Keeps the song browse's last tab in the settings file and words the caption of its user-defined
// tab.
int ReadSongTab(int current) {
    const rt::Long stored =
        rt::GetIniLong(SettingsFileName.str(), kSettingsSection, "SongTab", current);
    if (!SaveLastTab || stored < 1 || stored > kSongTabs)
        return current;
    return static_cast<int>(stored);
}

void WriteSongTab(int tab) {
    rt::PutIni(SettingsFileName.str(), kSettingsSection, "SongTab", std::to_string(tab));
}

std::string UdkTabCaption(std::string_view udkPrompt) {
    if (rt::Trim(udkPrompt).empty())
        return "By UDK";
    // Cut first, then trimmed: "Dance     Code" is cut to "Dance" with five blanks and becomes "By
    // Dance".
    return "By " + std::string(rt::RTrim(rt::CutChars(udkPrompt, 10)));
}

} // namespace tdp
