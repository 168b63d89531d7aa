// The song browse's tab across runs: kept as `SongTab` in the settings file's [Settings]
// section, and the eighth tab's caption taken from the user-defined key's prompt.
#pragma once

#include <string>
#include <string_view>

namespace tdp {

inline constexpr int kSongTabs = 8;

// The tab to open on (1..8): the stored one when SaveLastTab is on and it is a tab of the
// sheet, otherwise `current`.
int ReadSongTab(int current);
// Stores the tab, whatever SaveLastTab says.
void WriteSongTab(int tab);

// "By " and the first 10 characters of the prompt, trailing blanks removed; "By UDK" when
// the prompt is blank.
std::string UdkTabCaption(std::string_view udkPrompt);

} // namespace tdp
