// The user's settings: the settings file's name, one global per key that
// LoadSettings reads from its [Settings] section, and the report choices
// that every load resets.
//
// Globals keep the key's name. Keys that are not C++ identifiers map as
// follows (the INI key and the bound name stay as written):
//   "GLO:Delimiter" -> GLO_Delimiter
//
// Number globals take the value's leading number (empty or non-numeric
// text gives 0); byte globals wrap modulo 256, CDTimer modulo 2^32. Text
// globals are cut at their width. A missing file or key gives the key's
// default; a key present with an empty value is empty (0), not the default.
//
// The globals are shared by every window and thread; a window takes what it
// needs when it opens. Windows that own a setting write its key to
// SettingsFileName themselves (rt::PutIni) and then call LoadSettings where
// the change matters at once. LoadSettings never writes.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

#include <string_view>

namespace tdp {

// The settings file as the program names it (a bare name: the INI layer
// keeps it in the user's configuration folder).
inline constexpr std::string_view kSettingsFile = "DIDod98.INI";

// Sections of the settings file: the user's choices; the frame logo, last
// version and audio-file folders; custom report fonts.
inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kGlobalSettingsSection = "Global Settings";
inline constexpr std::string_view kFontsSection = "Fonts";

// The file every settings read and write goes through. Starts as
// kSettingsFile; the program's start sets it again before any read.
extern rt::FixedText<255> SettingsFileName;

// The window-position file every window reads and writes (".\\POSITION.INI"); stored again
// with the compile information by every procedure when it starts.
extern rt::FixedText<255> PositionFileName;
inline constexpr std::string_view kPositionFile = ".\\POSITION.INI";

// [Settings], in the order LoadSettings reads them (default in brackets).
extern rt::Byte SU_Albums;                      // [empty] open the album browse at start
extern rt::Byte SU_Songs;                       // [empty] open the song browse at start
extern rt::Byte SU_Playlists;                   // [empty] open the playlist browse at start
extern rt::Byte SU_Labels;                      // [empty] open the label browse at start
extern rt::FixedText<20> AutoAddToAlbums;       // ["1"] see AutoAddToAlbumsIsOn
extern rt::FixedText<20> AddMode;               // ["1"] "A" ask, "C" compilation, "S" single artist
extern rt::FixedText<20> LabelArtistTitleOrder; // ["1"] order of artist and title on labels
extern rt::FixedText<1> GLO_Delimiter;          // ["."] separator in label texts
extern rt::FixedText<24> UDKPrompt;             // ["Custom"] caption of the user-defined key field
extern rt::FixedText<20> NotesLabel;            // ["Notes"] label of the DJ log report
extern rt::FixedText<6> DateFormat;             // [empty] date picture of every window, no '@'
extern rt::FixedText<255> Logo;                 // [empty] picture on the Top 40 report
extern rt::Byte ForcePreview;                   // [empty] always preview the CD flap pages
extern rt::Byte UseLog;                         // ["0"] the CD player writes its event log
extern rt::FixedText<20> Interface;             // ["Standard"] exactly "Explorer": explorer views
extern rt::Long CDTimer;                        // ["150"] CD player polling interval
extern rt::Byte SetupWizardComplete;            // [empty] 0: the set-up wizard runs at start
extern rt::Byte DefaultWizardCompilation; // [empty] default compilation choice of album wizards
extern rt::Byte SaveLastTab;              // ["1"] tabbed browses reopen on their last tab
extern rt::Byte AltCasFmt;                // ["0"] alternate cassette label format
extern rt::Byte DbgMode;                  // ["0"] maintenance mode of the tips
extern rt::Byte ShowTips;                 // ["1"] tip of the day at start
extern rt::Byte CDDBAutomaticMode;        // ["0"] disc lookups run without asking

// Report choices of the report criteria window; every load resets them.
extern rt::FixedText<10> ReportStyle;  // "Standard"
extern rt::FixedText<8> SelectedOrAll; // "All"
extern rt::Byte ReportPreviewFlag;     // 1

// Resets the report choices, then reads every [Settings] key above from
// SettingsFileName, key by key, in the order listed.
void LoadSettings();

// The AutoAddToAlbums rule: on unless the value is blank or "0" (trailing
// blanks ignored). The overload without argument tests the global; callers
// that read the key from the file themselves pass its text.
bool AutoAddToAlbumsIsOn(std::string_view value);
bool AutoAddToAlbumsIsOn();

} // namespace tdp
