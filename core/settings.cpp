// Settings loader: one read per key, straight from the file every time, so a
// change written by another window or program is taken at the next load.
#include "core/settings.h"

#include "runtime/ini/ini.h"

namespace tdp {

// Holds the settings as program-wide globals and refills them from the INI file. LoadSettings
// first resets the report choices, then builds a Reader on the current file name, and each key
// passes through one of its three helpers into its global. Until the first load the number globals
// are 0, not the defaults passed in LoadSettings, so code that relies on those must run after it.
rt::FixedText<255> SettingsFileName{kSettingsFile};
rt::FixedText<255> PositionFileName;

rt::Byte SU_Albums = 0;
rt::Byte SU_Songs = 0;
rt::Byte SU_Playlists = 0;
rt::Byte SU_Labels = 0;
rt::FixedText<20> AutoAddToAlbums;
rt::FixedText<20> AddMode;
rt::FixedText<20> LabelArtistTitleOrder;
rt::FixedText<1> GLO_Delimiter;
rt::FixedText<24> UDKPrompt;
rt::FixedText<20> NotesLabel;
rt::FixedText<6> DateFormat;
rt::FixedText<255> Logo;
rt::Byte ForcePreview = 0;
rt::Byte UseLog = 0;
rt::FixedText<20> Interface;
rt::Long CDTimer = 0;
rt::Byte SetupWizardComplete = 0;
rt::Byte DefaultWizardCompilation = 0;
rt::Byte SaveLastTab = 0;
rt::Byte AltCasFmt = 0;
rt::Byte DbgMode = 0;
rt::Byte ShowTips = 0;
rt::Byte CDDBAutomaticMode = 0;

rt::FixedText<10> ReportStyle;
rt::FixedText<8> SelectedOrAll;
rt::Byte ReportPreviewFlag = 0;

namespace {

// The name is copied first: the file name is itself a global that another
// thread could change between two reads.
struct Reader {
    std::string file;

    // With no default given, a missing key reads as empty text and so as 0. Values wrap modulo
    // 256: 257 becomes 1.
    rt::Byte Byte(std::string_view key, std::string_view def = {}) const {
        return rt::GetIniByte(file, kSettingsSection, key, def);
    }
    rt::Long Long(std::string_view key, std::string_view def = {}) const {
        return rt::GetIniLong(file, kSettingsSection, key, def);
    }
    // N comes from the global itself, so text is cut at that global's width: a delimiter of "::"
    // is kept as ":".
    template <std::size_t N>
    void Text(rt::FixedText<N>& global, std::string_view key, std::string_view def = {}) const {
        global = rt::GetIni(file, kSettingsSection, key, def);
    }
};

} // namespace

void LoadSettings() {
    // Not read from the file, so a window that reloads after saving a setting also discards the
    // report choices made so far.
    ReportStyle = "Standard";
    SelectedOrAll = "All";
    ReportPreviewFlag = 1;

    const Reader ini{SettingsFileName.str()};
    SU_Albums = ini.Byte("SU_Albums");
    SU_Songs = ini.Byte("SU_Songs");
    SU_Playlists = ini.Byte("SU_Playlists");
    SU_Labels = ini.Byte("SU_Labels");
    ini.Text(AutoAddToAlbums, "AutoAddToAlbums", "1");
    ini.Text(AddMode, "AddMode", "1");
    ini.Text(LabelArtistTitleOrder, "LabelArtistTitleOrder", "1");
    ini.Text(GLO_Delimiter, "GLO:Delimiter", ".");
    ini.Text(UDKPrompt, "UDKPrompt", "Custom");
    ini.Text(NotesLabel, "NotesLabel", "Notes");
    ini.Text(DateFormat, "DateFormat");
    ini.Text(Logo, "Logo");
    ForcePreview = ini.Byte("ForcePreview");
    UseLog = ini.Byte("UseLog", "0");
    ini.Text(Interface, "Interface", "Standard");
    // Read as a Long because an interval of 300 would wrap to 44 in a byte.
    CDTimer = ini.Long("CDTimer", "150");
    SetupWizardComplete = ini.Byte("SetupWizardComplete");
    DefaultWizardCompilation = ini.Byte("DefaultWizardCompilation");
    SaveLastTab = ini.Byte("SaveLastTab", "1");
    AltCasFmt = ini.Byte("AltCasFmt", "0");
    DbgMode = ini.Byte("DbgMode", "0");
    ShowTips = ini.Byte("ShowTips", "1");
    CDDBAutomaticMode = ini.Byte("CDDBAutomaticMode", "0");
}

// Compares text, not a number: "0  " is off, but "00" and "no" are on.
bool AutoAddToAlbumsIsOn(std::string_view value) {
    const std::string_view v = rt::RTrim(value);
    return !v.empty() && v != "0";
}

// Sees the value of the last load, not a key written to the file since.
bool AutoAddToAlbumsIsOn() {
    return AutoAddToAlbumsIsOn(AutoAddToAlbums.str());
}

} // namespace tdp
