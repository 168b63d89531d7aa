// The tab the album lists open on, kept across runs.
#include "catalogue/albums/album_tab.h"

#include "core/settings.h"
#include "runtime/ini/ini.h"

#include <string>

namespace tdp {

int ReadAlbumTab(int current) {
    const rt::Long stored =
        rt::GetIniLong(SettingsFileName.str(), kSettingsSection, "AlbumTab", current);
    if (!SaveLastTab || stored < 1 || stored > kAlbumTabs)
        return current;
    return static_cast<int>(stored);
}

void WriteAlbumTab(int tab) {
    rt::PutIni(SettingsFileName.str(), kSettingsSection, "AlbumTab", std::to_string(tab));
}

} // namespace tdp
