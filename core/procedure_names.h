// The names procedures are started and called by, each a checked constant.
//
// Every name stands once on the list below: X marks a procedure the program starts or calls
// by name (each area registers its own, see RegisterProcedures); D one that the program only
// calls directly, whose name keys its window's settings and the records it keeps. A name
// written in the program (kBrowseSongs, or a literal "BrowseSongs" handed to a call) is
// checked against the list when it is compiled: a misspelt one does not compile.
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace tdp {

#define TDP_PROCEDURE_NAMES(X, D) \
    /* songs */ \
    X(BrowseSongs) \
    X(UpdateSong) \
    X(SelectAddMode) \
    /* albums */ \
    X(BrowseAlbums) \
    X(BrowseAlbumsAndSongs) \
    X(UpdateAlbum) \
    X(SelectAlbum) \
    X(SelectFileNumber) \
    /* playlists */ \
    X(BrowsePlayLists) \
    X(UpdatePlaylist) \
    X(UpdatePlaylistDetails) \
    X(UpdateChart) \
    X(GeneratePlaylist) \
    /* lookup lists: categories, media formats, tips */ \
    X(BrowseCategories) \
    X(BrowseMedia) \
    X(BrowseTDPTips) \
    X(UpdateCategories) \
    X(UpdateMedia) \
    X(UpdateTDPTips) \
    /* explorer views */ \
    X(XploreSongs) \
    X(XploreAlbums) \
    /* housekeeping */ \
    X(CreateAlbumsFromSongs) \
    X(TestLinkIntegrity) \
    X(CalculateAlbumTimes) \
    X(ConvertSongDates) \
    X(ConvertAlbumDates) \
    X(SetSideDiscToOne) \
    X(PadSongFileNumbers) \
    X(PadAlbumFileNumbers) \
    X(FileManager) \
    /* exchange: CSV files, the clipboard and folder loaders */ \
    X(ExportSongsCSV) \
    X(ExportAlbumsCSV) \
    X(ImportSongsCSV) \
    X(LoadSongsFromClipboard) \
    X(LoadFromClipboard) \
    X(LoadFromDirectory) \
    X(PutSongsOnClipboard) \
    /* exchange: other catalogues, the range delete, audio files */ \
    X(ImportAlbumsSelection) \
    X(ExportAlbumsSelection) \
    X(DeleteAlbumsSelection) \
    X(RenameWAVMP3Files) \
    X(DeleteWAVMP3Files) \
    /* reports: the song lists */ \
    X(ReportSongsByArtist) \
    X(ReportSongsByArtistBrief) \
    X(ReportSongsByAlbum) \
    X(ReportSongsByAlbumBrief) \
    X(ReportSongsByTitle) \
    X(ReportSongsByTitleBrief) \
    X(ReportSongsByMedia) \
    X(ReportSongsByMediaBrief) \
    X(ReportSongsByBPM) \
    X(ReportSongsByBPMBrief) \
    X(ReportSongsByUDK) \
    X(ReportSongsByUDKBrief) \
    X(ReportSongsByChartNumber) \
    X(ReportSongsByChartNumberBrief) \
    X(ReportSongsByCategory) \
    X(ReportSongsByCategoryBrief) \
    /* reports: the album lists and the query reports */ \
    X(ReportAlbumsByArtist) \
    X(ReportAlbumsByArtistBrief) \
    X(ReportAlbumsByAlbum) \
    X(ReportAlbumsByAlbumBrief) \
    X(ReportAlbumsByFileNumber) \
    X(ReportAlbumsByFileNumberBrief) \
    X(ReportAlbumsByCategory) \
    X(ReportAlbumsByCategoryBrief) \
    X(ReportAlbumsWithSongs) \
    X(ReportPaperSaverByArtist) \
    X(ReportPaperSaverByTitle) \
    X(ReportDJLog) \
    X(ReportSongsOfAlbum) \
    /* reports: the playlist reports and the report wizard's */ \
    X(ReportPlaylist) \
    X(ReportTop40) \
    X(ReportWizardAlbums) \
    X(ReportWizardSongs) \
    X(ReportWizardPlaylist) \
    /* labels */ \
    X(BrowseLabels) \
    X(LabelWizard) \
    X(PrintCDLabel) \
    X(PreviewCDLabel) \
    X(CDBinderPages) \
    X(ReportCDFlapPages) \
    /* the shell: the frame's own windows */ \
    X(AboutBox) \
    X(SplashWindow) \
    X(SetupWizard) \
    X(Preferences) \
    /* the disc submission */ \
    X(CDDBSubmissionWizard) \
    /* album entry: the quick-add windows and their track forms */ \
    X(AddSingleArtist) \
    X(AddCompilation) \
    X(UpdateAddWizardNoArtist) \
    X(UpdateAddWizard) \
    /* album entry: the album wizards */ \
    X(AlbumWizard) \
    X(CDDBWizard) \
    X(ToolMultiCompilationWizard) \
    /* the CD player */ \
    X(IntegratedCDPlayer) \
    /* the report designer's layout editor */ \
    X(THEREPORTDESIGNER) \
    /* the report designer's designed reports */ \
    X(DesignedSongsByArtist) \
    X(DesignedSongsByTitle) \
    X(DesignedSongsByAlbum) \
    X(DesignedSongsByMedia) \
    X(DesignedSongsByCategory) \
    X(DesignedSongsByChartNumber) \
    X(DesignedSongsByUDK) \
    X(DesignedSongsByBPM) \
    X(DesignedSongsByMix) \
    X(DesignedAlbumsByAlbum) \
    X(DesignedAlbumsByArtist) \
    X(DesignedAlbumsByFileNumber) \
    X(DesignedAlbumsByCategory) \
    X(DesignedAlbumsByCategoryArtist) \
    X(DesignedCDCovers) \
    X(DesignedPlaylistDetails) \
    X(DesignedPlaylists) \
    X(DesignedCategories) \
    X(DesignedMediaTypes) \
    X(SelectPlaylistMaster) \
    /* windows the program calls directly, never by name */ \
    D(UpdateFonts) \
    D(UpdateFontFreeform) \
    D(SelectFont) \
    D(UpdateLabels) \
    D(DeleteAlbumsProcess) \
    D(SelectDesign)

#define TDP_NAME_TEXT(name) #name,
#define TDP_NO_NAME(name)
// The names the program registers.
inline constexpr std::string_view kProcedureNames[] = {TDP_PROCEDURE_NAMES(TDP_NAME_TEXT, TDP_NO_NAME)};
// The names of procedures called directly.
inline constexpr std::string_view kDirectProcedureNames[] = {
    TDP_PROCEDURE_NAMES(TDP_NO_NAME, TDP_NAME_TEXT)};
#undef TDP_NAME_TEXT
#undef TDP_NO_NAME

// True when `name` stands on the list.
constexpr bool IsProcedureName(std::string_view name) {
    for (std::string_view known : kProcedureNames)
        if (known == name)
            return true;
    for (std::string_view known : kDirectProcedureNames)
        if (known == name)
            return true;
    return false;
}

// Never defined: a name written in the program that is not on the list calls it while the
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

#define TDP_NAME_CONSTANT(name) inline constexpr ProcName k##name{#name};
TDP_PROCEDURE_NAMES(TDP_NAME_CONSTANT, TDP_NAME_CONSTANT)
#undef TDP_NAME_CONSTANT

} // namespace tdp
