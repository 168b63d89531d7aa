// The names procedures are started and called by, each a checked constant.
//
// Every name lives on one of two lists: the procedures the program has (each area registers
// its own, see RegisterProcedures), and the names kept callable without a procedure, which
// answer "not available" when called (none at present). A name written in the program
// (kBrowseSongs, or a literal "BrowseSongs" handed to a call) is checked against the lists
// when it is compiled: a misspelt one does not compile.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace tdp {

inline constexpr std::string_view kProcedureNames[] = {
    // songs
    "BrowseSongs",
    "UpdateSong",
    "SelectAddMode",
    // albums
    "BrowseAlbums",
    "BrowseAlbumsAndSongs",
    "UpdateAlbum",
    "SelectAlbum",
    "SelectFileNumber",
    // playlists
    "BrowsePlayLists",
    "UpdatePlaylist",
    "UpdatePlaylistDetails",
    "UpdateChart",
    "GeneratePlaylist",
    // lookup lists: categories, media formats, tips
    "BrowseCategories",
    "BrowseMedia",
    "BrowseTDPTips",
    "UpdateCategories",
    "UpdateMedia",
    "UpdateTDPTips",
    // explorer views
    "XploreSongs",
    "XploreAlbums",
    // housekeeping
    "CreateAlbumsFromSongs",
    "TestLinkIntegrity",
    "CalculateAlbumTimes",
    "ConvertSongDates",
    "ConvertAlbumDates",
    "SetSideDiscToOne",
    "PadSongFileNumbers",
    "PadAlbumFileNumbers",
    "FileManager",
    // exchange: CSV files, the clipboard and folder loaders
    "ExportSongsCSV",
    "ExportAlbumsCSV",
    "ImportSongsCSV",
    "LoadSongsFromClipboard",
    "LoadFromClipboard",
    "LoadFromDirectory",
    "PutSongsOnClipboard",
    // exchange: other catalogues, the range delete, audio files
    "ImportAlbumsSelection",
    "ExportAlbumsSelection",
    "DeleteAlbumsSelection",
    "RenameWAVMP3Files",
    "DeleteWAVMP3Files",
    // reports: the song lists
    "ReportSongsByArtist",
    "ReportSongsByArtistBrief",
    "ReportSongsByAlbum",
    "ReportSongsByAlbumBrief",
    "ReportSongsByTitle",
    "ReportSongsByTitleBrief",
    "ReportSongsByMedia",
    "ReportSongsByMediaBrief",
    "ReportSongsByBPM",
    "ReportSongsByBPMBrief",
    "ReportSongsByUDK",
    "ReportSongsByUDKBrief",
    "ReportSongsByChartNumber",
    "ReportSongsByChartNumberBrief",
    "ReportSongsByCategory",
    "ReportSongsByCategoryBrief",
    // reports: the album lists and the query reports
    "ReportAlbumsByArtist",
    "ReportAlbumsByArtistBrief",
    "ReportAlbumsByAlbum",
    "ReportAlbumsByAlbumBrief",
    "ReportAlbumsByFileNumber",
    "ReportAlbumsByFileNumberBrief",
    "ReportAlbumsByCategory",
    "ReportAlbumsByCategoryBrief",
    "ReportAlbumsWithSongs",
    "ReportPaperSaverByArtist",
    "ReportPaperSaverByTitle",
    "ReportDJLog",
    "ReportSongsOfAlbum",
    // reports: the playlist reports and the report wizard's
    "ReportPlaylist",
    "ReportTop40",
    "ReportWizardAlbums",
    "ReportWizardSongs",
    "ReportWizardPlaylist",
    // labels
    "BrowseLabels",
    "LabelWizard",
    "PrintCDLabel",
    "PreviewCDLabel",
    "CDBinderPages",
    "ReportCDFlapPages",
    // the shell: the frame's own windows
    "AboutBox",
    "SplashWindow",
    "SetupWizard",
    "Preferences",
    // the disc submission
    "CDDBSubmissionWizard",
    // album entry: the quick-add windows and their track forms
    "AddSingleArtist",
    "AddCompilation",
    "UpdateAddWizardNoArtist",
    "UpdateAddWizard",
    // album entry: the album wizards
    "AlbumWizard",
    "CDDBWizard",
    "ToolMultiCompilationWizard",
    // the CD player
    "IntegratedCDPlayer",
    // the report designer's layout editor
    "THEREPORTDESIGNER",
    // the report designer's designed reports
    "DesignedSongsByArtist",
    "DesignedSongsByTitle",
    "DesignedSongsByAlbum",
    "DesignedSongsByMedia",
    "DesignedSongsByCategory",
    "DesignedSongsByChartNumber",
    "DesignedSongsByUDK",
    "DesignedSongsByBPM",
    "DesignedSongsByMix",
    "DesignedAlbumsByAlbum",
    "DesignedAlbumsByArtist",
    "DesignedAlbumsByFileNumber",
    "DesignedAlbumsByCategory",
    "DesignedAlbumsByCategoryArtist",
    "DesignedCDCovers",
    "DesignedPlaylistDetails",
    "DesignedPlaylists",
    "DesignedCategories",
    "DesignedMediaTypes",
    "SelectPlaylistMaster",
};

// Names callable without a procedure of their own: they answer "not available".
inline constexpr std::array<std::string_view, 0> kNotAvailableNames{};

// True when `name` stands on either list.
constexpr bool IsProcedureName(std::string_view name) {
    for (std::string_view known : kProcedureNames)
        if (known == name)
            return true;
    for (std::string_view known : kNotAvailableNames)
        if (known == name)
            return true;
    return false;
}

// Never defined: a name written in the program that is on neither list calls it while the
// name is checked, which stops the compilation there.
void NotOnTheProcedureLists();

// The name of a procedure. Written in the program it is checked when compiled; made at run
// time (a name read or put together, a test's stand-in) it is taken as it is. It refers to
// the characters it was made from: one made from a string lives no longer than the string.
class ProcName {
public:
    constexpr ProcName() = default; // none: an empty name
    template <std::size_t N> consteval ProcName(const char (&name)[N]) : text_(name, N - 1) {
        if (!IsProcedureName(text_))
            NotOnTheProcedureLists();
    }
    template <class T>
    requires std::same_as<T, const char*> ProcName(T name) : text_(name) {}
    ProcName(const std::string& name) : text_(name) {}
    ProcName(std::string_view name) : text_(name) {}

    constexpr std::string_view Text() const { return text_; }
    constexpr operator std::string_view() const { return text_; }

private:
    std::string_view text_;
};

// songs
inline constexpr ProcName kBrowseSongs{"BrowseSongs"};
inline constexpr ProcName kUpdateSong{"UpdateSong"};
inline constexpr ProcName kSelectAddMode{"SelectAddMode"};
// albums
inline constexpr ProcName kBrowseAlbums{"BrowseAlbums"};
inline constexpr ProcName kBrowseAlbumsAndSongs{"BrowseAlbumsAndSongs"};
inline constexpr ProcName kUpdateAlbum{"UpdateAlbum"};
inline constexpr ProcName kSelectAlbum{"SelectAlbum"};
inline constexpr ProcName kSelectFileNumber{"SelectFileNumber"};
// playlists
inline constexpr ProcName kBrowsePlayLists{"BrowsePlayLists"};
inline constexpr ProcName kUpdatePlaylist{"UpdatePlaylist"};
inline constexpr ProcName kUpdatePlaylistDetails{"UpdatePlaylistDetails"};
inline constexpr ProcName kUpdateChart{"UpdateChart"};
inline constexpr ProcName kGeneratePlaylist{"GeneratePlaylist"};
// lookup lists
inline constexpr ProcName kBrowseCategories{"BrowseCategories"};
inline constexpr ProcName kBrowseMedia{"BrowseMedia"};
inline constexpr ProcName kBrowseTDPTips{"BrowseTDPTips"};
inline constexpr ProcName kUpdateCategories{"UpdateCategories"};
inline constexpr ProcName kUpdateMedia{"UpdateMedia"};
inline constexpr ProcName kUpdateTDPTips{"UpdateTDPTips"};
// explorer views
inline constexpr ProcName kXploreSongs{"XploreSongs"};
inline constexpr ProcName kXploreAlbums{"XploreAlbums"};
// housekeeping
inline constexpr ProcName kCreateAlbumsFromSongs{"CreateAlbumsFromSongs"};
inline constexpr ProcName kTestLinkIntegrity{"TestLinkIntegrity"};
inline constexpr ProcName kCalculateAlbumTimes{"CalculateAlbumTimes"};
inline constexpr ProcName kConvertSongDates{"ConvertSongDates"};
inline constexpr ProcName kConvertAlbumDates{"ConvertAlbumDates"};
inline constexpr ProcName kSetSideDiscToOne{"SetSideDiscToOne"};
inline constexpr ProcName kPadSongFileNumbers{"PadSongFileNumbers"};
inline constexpr ProcName kPadAlbumFileNumbers{"PadAlbumFileNumbers"};
inline constexpr ProcName kFileManager{"FileManager"};
// reports: the song lists
inline constexpr ProcName kReportSongsByArtist{"ReportSongsByArtist"};
inline constexpr ProcName kReportSongsByArtistBrief{"ReportSongsByArtistBrief"};
inline constexpr ProcName kReportSongsByAlbum{"ReportSongsByAlbum"};
inline constexpr ProcName kReportSongsByAlbumBrief{"ReportSongsByAlbumBrief"};
inline constexpr ProcName kReportSongsByTitle{"ReportSongsByTitle"};
inline constexpr ProcName kReportSongsByTitleBrief{"ReportSongsByTitleBrief"};
inline constexpr ProcName kReportSongsByMedia{"ReportSongsByMedia"};
inline constexpr ProcName kReportSongsByMediaBrief{"ReportSongsByMediaBrief"};
inline constexpr ProcName kReportSongsByBPM{"ReportSongsByBPM"};
inline constexpr ProcName kReportSongsByBPMBrief{"ReportSongsByBPMBrief"};
inline constexpr ProcName kReportSongsByUDK{"ReportSongsByUDK"};
inline constexpr ProcName kReportSongsByUDKBrief{"ReportSongsByUDKBrief"};
inline constexpr ProcName kReportSongsByChartNumber{"ReportSongsByChartNumber"};
inline constexpr ProcName kReportSongsByChartNumberBrief{"ReportSongsByChartNumberBrief"};
inline constexpr ProcName kReportSongsByCategory{"ReportSongsByCategory"};
inline constexpr ProcName kReportSongsByCategoryBrief{"ReportSongsByCategoryBrief"};
// reports: the album briefs
inline constexpr ProcName kReportAlbumsByArtistBrief{"ReportAlbumsByArtistBrief"};
inline constexpr ProcName kReportAlbumsByAlbumBrief{"ReportAlbumsByAlbumBrief"};
inline constexpr ProcName kReportAlbumsByFileNumberBrief{"ReportAlbumsByFileNumberBrief"};
inline constexpr ProcName kReportAlbumsByCategoryBrief{"ReportAlbumsByCategoryBrief"};
// the shell
inline constexpr ProcName kAboutBox{"AboutBox"};
inline constexpr ProcName kSplashWindow{"SplashWindow"};
inline constexpr ProcName kSetupWizard{"SetupWizard"};
inline constexpr ProcName kPreferences{"Preferences"};
// album entry
inline constexpr ProcName kAddSingleArtist{"AddSingleArtist"};
inline constexpr ProcName kAddCompilation{"AddCompilation"};
inline constexpr ProcName kUpdateAddWizardNoArtist{"UpdateAddWizardNoArtist"};
inline constexpr ProcName kUpdateAddWizard{"UpdateAddWizard"};

// CD entry and the album wizards
inline constexpr ProcName kIntegratedCDPlayer{"IntegratedCDPlayer"};
inline constexpr ProcName kAlbumWizard{"AlbumWizard"};
inline constexpr ProcName kCDDBWizard{"CDDBWizard"};
inline constexpr ProcName kCDDBSubmissionWizard{"CDDBSubmissionWizard"};
inline constexpr ProcName kToolMultiCompilationWizard{"ToolMultiCompilationWizard"};
// exchange
inline constexpr ProcName kImportSongsCSV{"ImportSongsCSV"};
inline constexpr ProcName kExportSongsCSV{"ExportSongsCSV"};
inline constexpr ProcName kExportAlbumsCSV{"ExportAlbumsCSV"};
inline constexpr ProcName kLoadFromDirectory{"LoadFromDirectory"};
inline constexpr ProcName kLoadFromClipboard{"LoadFromClipboard"};
inline constexpr ProcName kPutSongsOnClipboard{"PutSongsOnClipboard"};
inline constexpr ProcName kLoadSongsFromClipboard{"LoadSongsFromClipboard"};
inline constexpr ProcName kImportAlbumsSelection{"ImportAlbumsSelection"};
inline constexpr ProcName kExportAlbumsSelection{"ExportAlbumsSelection"};
inline constexpr ProcName kDeleteAlbumsSelection{"DeleteAlbumsSelection"};
inline constexpr ProcName kRenameWAVMP3Files{"RenameWAVMP3Files"};
inline constexpr ProcName kDeleteWAVMP3Files{"DeleteWAVMP3Files"};
// labels
inline constexpr ProcName kBrowseLabels{"BrowseLabels"};
inline constexpr ProcName kLabelWizard{"LabelWizard"};
inline constexpr ProcName kPrintCDLabel{"PrintCDLabel"};
inline constexpr ProcName kPreviewCDLabel{"PreviewCDLabel"};
// reports: the album lists, wizards and designed pages
inline constexpr ProcName kReportWizardSongs{"ReportWizardSongs"};
inline constexpr ProcName kReportAlbumsByArtist{"ReportAlbumsByArtist"};
inline constexpr ProcName kReportAlbumsByAlbum{"ReportAlbumsByAlbum"};
inline constexpr ProcName kReportAlbumsByFileNumber{"ReportAlbumsByFileNumber"};
inline constexpr ProcName kReportAlbumsByCategory{"ReportAlbumsByCategory"};
inline constexpr ProcName kReportAlbumsWithSongs{"ReportAlbumsWithSongs"};
inline constexpr ProcName kCDBinderPages{"CDBinderPages"};
inline constexpr ProcName kReportWizardAlbums{"ReportWizardAlbums"};
inline constexpr ProcName kReportPaperSaverByArtist{"ReportPaperSaverByArtist"};
inline constexpr ProcName kReportPaperSaverByTitle{"ReportPaperSaverByTitle"};
inline constexpr ProcName kReportDJLog{"ReportDJLog"};
inline constexpr ProcName kReportSongsOfAlbum{"ReportSongsOfAlbum"};
inline constexpr ProcName kReportCDFlapPages{"ReportCDFlapPages"};
inline constexpr ProcName kReportPlaylist{"ReportPlaylist"};
inline constexpr ProcName kReportTop40{"ReportTop40"};
inline constexpr ProcName kReportWizardPlaylist{"ReportWizardPlaylist"};

} // namespace tdp
