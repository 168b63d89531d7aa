// The tab the album lists open on: kept as `AlbumTab` in the settings file's [Settings]
// section, one number shared by every album list (each reads it as a tab of its own sheet).
#pragma once

namespace tdp {

inline constexpr int kAlbumTabs = 5;

// The tab to open on (1..5): the stored one when SaveLastTab is on and it is a tab of the
// sheet, otherwise `current`.
int ReadAlbumTab(int current);
// Stores the tab, whatever SaveLastTab says.
void WriteAlbumTab(int tab);

} // namespace tdp
