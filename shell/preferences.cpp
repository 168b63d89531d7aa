// The preferences window.
#include "shell/preferences.h"

#include "core/procedures.h"
#include "core/settings.h"
#include "core/settings_writer.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "shell/date_format_list.h"

#include <string>

namespace tdp {

namespace {

// Shows the user settings on a tabbed sheet and carries out what the window's buttons ask. One
// builder per tab places the controls, and Controls calls them in turn. The controls work on the
// settings globals, except the date format, which stays a local text until Save turns it into a
// code. Preferences owns that text and the event loop. On OK it takes over half-typed entries,
// saves, then closes; the order matters because Save reads the globals and, after a good write,
// reloads them from the file.
constexpr const char* kDelimiters[6] = {".", "]", ">", ")", "*", "}"};

// The date list is bound to `chosen`, the readable text, not to DateFormat, which holds a code. No
// global changes until Save looks up the code, so Cancel has no date choice to undo.
void GeneralTab(rt::Window& w, rt::FixedText<20>& chosen) {
    const int tab = kPrefTabGeneral;
    w.Option(kPrefInterface, "Interface", Interface, {12, 22, 100, 36}).In(tab);
    w.Radio(kPrefStandard, kPrefInterface, "Standard", {20, 33, 80, 10}).Value("Standard").In(tab);
    w.Radio(kPrefExplorer, kPrefInterface, "Explorer", {20, 45, 80, 10}).Value("Explorer").In(tab);
    w.Prompt(kPrefDatePrompt, "Date Format:", {124, 24, 80, 10}).In(tab);
    w.DropList(kPrefDate, rt::Bind(chosen), {124, 35, 120, 12}).In(tab);
    w.SetItems(kPrefDate, DateFormatTexts());
    w.Group(kPrefPromptsGroup, "Prompts (Field Labels)", {12, 64, 240, 46}).In(tab);
    w.Prompt(kPrefKeyFieldPrompt, "User Defined Key Field:", {20, 77, 92, 10}).In(tab);
    w.Entry(kPrefKeyField, UDKPrompt, "@s20", {114, 76, 100, 10}).In(tab);
    w.Prompt(kPrefNotesPrompt, "Notes Field (on DJ Log):", {20, 92, 92, 10}).In(tab);
    w.Entry(kPrefNotes, NotesLabel, "@s20", {114, 91, 100, 10}).In(tab);
}

// The four Show flags are read by StartupSequence, which opens the windows in its own order
// (songs, albums, play lists, labels); moving the check boxes here does not change that order.
void StartUpTab(rt::Window& w) {
    const int tab = kPrefTabStartUp;
    w.Group(kPrefShowGroup, "Show At Start Up", {12, 22, 110, 62}).In(tab);
    w.Check(kPrefAlbums, "Albums", SU_Albums, {20, 34, 90, 10}).In(tab);
    w.Check(kPrefSongs, "Songs", SU_Songs, {20, 46, 90, 10}).In(tab);
    w.Check(kPrefLabels, "Labels", SU_Labels, {20, 58, 90, 10}).In(tab);
    w.Check(kPrefPlaylists, "Playlists", SU_Playlists, {20, 70, 90, 10}).In(tab);
    w.Group(kPrefTipsGroup, "Tips", {130, 22, 120, 28}).In(tab);
    w.Check(kPrefShowTips, "Show tip at startup", ShowTips, {138, 34, 108, 10}).In(tab);
    w.Check(kPrefSaveLastTab, "At start up, select last order tab used", SaveLastTab,
            {12, 94, 230, 10})
        .In(tab);
}

void AddingTab(rt::Window& w) {
    const int tab = kPrefTabAdding;
    w.Option(kPrefAddMode, "Add Mode", AddMode, {12, 22, 120, 60}).In(tab);
    const char* modes[] = {"Normal", "Compilation", "Single Artist", "Ask Each Time"};
    // One array supplies both the caption and the stored value, so rewording a mode also changes
    // what AddMode receives. The numbers run on from kPrefAddNormal: i = 3 gives kPrefAddAsk at y
    // = 33 + 36 = 69, so the array must keep the enum's order.
    for (int i = 0; i < 4; ++i)
        w.Radio(kPrefAddNormal + i, kPrefAddMode, modes[i], {20, 33 + 12 * i, 100, 10})
            .Value(modes[i])
            .In(tab);
    w.Check(kPrefWizardCompilation, "When adding from CD Player, use the Compilation Wizard",
            DefaultWizardCompilation, {12, 88, 240, 10})
        .In(tab);
    // AutoAddToAlbums is a text setting, as its str() in Save shows, so the ticked and cleared
    // states are spelled out as "1" and "0".
    w.Check(kPrefAutoAdd, "Automatically Add Album Information to Album Database", AutoAddToAlbums,
            {12, 100, 240, 10})
        .Values("1", "0")
        .In(tab);
}

void LabelsTab(rt::Window& w) {
    const int tab = kPrefTabLabels;
    w.Option(kPrefLabelOrder, "Label Wizard Order", LabelArtistTitleOrder, {12, 22, 110, 38})
        .In(tab);
    w.Radio(kPrefArtistTitle, kPrefLabelOrder, "Artist - Title", {20, 33, 90, 10})
        .Value("Artist - Title")
        .In(tab);
    w.Radio(kPrefTitleArtist, kPrefLabelOrder, "Title - Artist", {20, 45, 90, 10})
        .Value("Title - Artist")
        .In(tab);
    w.Option(kPrefDelimiter, "Track #/Song Delimiter", GLO_Delimiter, {130, 22, 120, 38}).In(tab);
    // Two rows of three: i = 4 is column 1, row 1, so x = 138 + 36 = 174 and y = 33 + 12 = 45. The
    // enum reserves six numbers from kPrefDelimiterFirst; a seventh delimiter would take the
    // number of kPrefAltCassette unless that gap grows too.
    for (int i = 0; i < 6; ++i)
        w.Radio(kPrefDelimiterFirst + i, kPrefDelimiter, kDelimiters[i],
                {138 + 36 * (i % 3), 33 + 12 * (i / 3), 30, 10})
            .Value(kDelimiters[i])
            .In(tab);
    w.Check(kPrefAltCassette, "Use Alternate Cassette Format", AltCasFmt, {12, 70, 200, 10})
        .In(tab);
    w.Check(kPrefForcePreview, "Preview on single \"Quick CD Covers\"", ForcePreview,
            {12, 82, 200, 10})
        .In(tab);
}

void CddbTab(rt::Window& w) {
    const int tab = kPrefTabCddb;
    const char* lines[] = {"CDDB is a free, \"public-domain\" database of CD information available",
                           "through several servers on the Internet.  Tunedeck Pro uses a program",
                           "called DiscAide to access this database on demand.  Once you",
                           "no longer need to change host/logon information in the DiscAide,",
                           "check the automatic mode box below."};
    // The five lines use the numbers 70 to 74 and the check box has 75, so a sixth line needs a
    // wider gap in the enum.
    for (int i = 0; i < 5; ++i)
        w.String(kPrefCddbText + i, lines[i], {12, 24 + 9 * i, 244, 9}).In(tab);
    w.Check(kPrefCddbAutomatic, "Call DiscAide in automatic mode", CDDBAutomaticMode,
            {12, 78, 200, 10})
        .In(tab);
}

// The buttons are bound to no setting; the event loop of Preferences finds them by control number,
// and a new one does nothing until it has a case there. Only the log check box is part of what OK
// saves.
void HousekeepingTab(rt::Window& w) {
    const int tab = kPrefTabHousekeeping;
    w.String(kPrefHousekeepingText, "These functions should only be used to correct known problems",
             {12, 22, 244, 9})
        .In(tab);
    w.String(kPrefHousekeepingText + 1,
             "in earlier versions.  They can cause damage if used improperly..", {12, 31, 244, 9})
        .In(tab);
    w.Button(kPrefCreateAlbums, "Create Album Database from Tunedeck Database", {12, 43, 180, 13})
        .In(tab);
    w.Button(kPrefTestLinks, "Test Album Database Link Integrity", {12, 57, 180, 13}).In(tab);
    w.Button(kPrefMassModifications, "Mass Modifications", {12, 71, 180, 13}).In(tab);
    w.Button(kPrefFileManager, "File Manager", {12, 85, 180, 13}).In(tab);
    w.Check(kPrefUseLog, "Log MCI traffic (Warning:  The log will be large!)", UseLog,
            {12, 101, 240, 10})
        .In(tab);
}

void LogoTab(rt::Window& w) {
    const int tab = kPrefTabLogo;
    w.Prompt(kPrefLogoPrompt, "Logo to appear on selected reports:", {12, 24, 200, 10}).In(tab);
    w.Entry(kPrefLogo, Logo, "@s255", {12, 36, 220, 10}).In(tab);
    w.Button(kPrefLogoBrowse, "&Browse", {236, 35, 48, 12}).In(tab);
}

// The date list works on `chosen` through its binding, so the caller's text has to outlive the
// window. Preferences ensures this by declaring it before the window.
void Controls(rt::Window& w, rt::FixedText<20>& chosen) {
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("RORURE.ICO");
    // Wider than the design so that all seven tabs show side by side in today's fonts.
    w.Sheet(kPrefSheet, {4, 4, 292, 116});
    w.Tab(kPrefTabGeneral, kPrefSheet, "General");
    w.Tab(kPrefTabStartUp, kPrefSheet, "Start Up");
    w.Tab(kPrefTabAdding, kPrefSheet, "Adding");
    w.Tab(kPrefTabLabels, kPrefSheet, "Labels");
    w.Tab(kPrefTabCddb, kPrefSheet, "CDDB");
    w.Tab(kPrefTabHousekeeping, kPrefSheet, "Housekeeping");
    w.Tab(kPrefTabLogo, kPrefSheet, "Logo");
    GeneralTab(w, chosen);
    StartUpTab(w);
    AddingTab(w);
    LabelsTab(w);
    CddbTab(w);
    HousekeepingTab(w);
    LogoTab(w);
    w.Button(kPrefUseWizard, "Use Setup Wi&zard", {4, 124, 82, 14}).Icon("WIZARD.ICO");
    w.Button(kPrefOk, "&OK", {192, 124, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kPrefCancel, "Cancel", {246, 124, 50, 14}).Icon("CANCEL.ICO");
}

// Text typed into an entry that has not been completed yet still counts; an entry left alone
// keeps a longer value from the file whole.
template <std::size_t N>
void TakeTyped(rt::Window& w, int n, const rt::FixedText<N>& global, std::size_t shown) {
    // Compares with only the part of the setting that fits in the entry. With shown = 20 and a
    // stored text of 25 characters, an untouched entry shows the first 20, equals the cut text and
    // is skipped; updating regardless would shorten the setting to 20. Trailing blanks are ignored
    // on both sides, so adding only blanks counts as no change.
    if (rt::RTrim(w.GetText(n)) != rt::RTrim(rt::CutChars(global.str(), shown)))
        w.Update(n);
}

// The last argument makes No the default button, so a hasty Enter does not start a long run over
// the database. Any answer but Yes counts as a refusal.
bool AskHousekeeping(const std::string& text) {
    return rt::Message(text, "Housekeeping", rt::Icon::Question, rt::ButtonYes + rt::ButtonNo,
                       rt::ButtonNo) == rt::ButtonYes;
}

void Save(const rt::FixedText<20>& chosen, const std::string& remembered) {
    SettingsWriter ini;
    ini.Put("AutoAddToAlbums", AutoAddToAlbums.str());
    ini.Put("AddMode", AddMode.str());
    ini.Put("LabelArtistTitleOrder", LabelArtistTitleOrder.str());
    ini.Put("GLO:Delimiter", GLO_Delimiter.str());
    ini.Put("UDKPrompt", UDKPrompt.str());
    ini.Put("NotesLabel", NotesLabel.str());
    ini.Put("Setup", "1");
    ini.Put("ForcePreview", ForcePreview);
    ini.Put("Interface", Interface.str());
    ini.Put("CDDBAutomaticMode", CDDBAutomaticMode);
    ini.PutOther(".\\DISCAIDE.INI", "Default", "AutomaticMode", CDDBAutomaticMode ? "Y" : "N");
    ini.Put("SU_Albums", SU_Albums);
    ini.Put("SU_Songs", SU_Songs);
    ini.Put("SU_Playlists", SU_Playlists);
    ini.Put("SU_Labels", SU_Labels);
    ini.Put("Logo", Logo.str());
    ini.Put("AltCasFmt", AltCasFmt);
    ini.Put("UseLog", UseLog);
    ini.Put("ShowTips", ShowTips);
    ini.Put("SaveLastTab", SaveLastTab);
    ini.Put("DefaultWizardCompilation", DefaultWizardCompilation);

    // Compares with the text at opening: picking another format and then the first one again gives
    // no notice. Saving goes on after the notice either way.
    if (rt::RTrim(chosen.str()) != rt::RTrim(remembered))
        rt::Message("Date format changes will not affect currently open windows.  You can "
                    "close and re-open windows, or exit and restart Tunedeck Pro to view "
                    "information using the new date format.",
                    "Information", rt::Icon::None, rt::ButtonOk);
    // Has to run before DateFormat is replaced below, since it needs the code in force until now.
    // Once the stored code is the year-only one, pressing OK again makes no further offer.
    if (rt::RTrim(DateFormat.str()) != kYearOnlyCode && chosen == kYearOnlyEntry)
        OfferYearOnlyConversion();
    // A text without a code leaves DateFormat as it was. This matters for a stored code that has
    // no text: Preferences then shows the code itself, and OK without a new choice keeps it.
    if (auto code = DateFormatCodeFor(chosen.str()))
        DateFormat = *code;
    ini.Put("DateFormat", DateFormat.str());

    // Memory and file agree again (and the report choices start afresh); after a failed
    // write the choices stay in memory for this run instead.
    if (!ini.ReportFailure())
        LoadSettings();
}

} // namespace

void Preferences() {
    ProcedureScope scope;
    // Until Finish in the wizard has set this flag, asking for the preferences runs the wizard and
    // returns; this window does not follow, even when the wizard was completed just now.
    if (SetupWizardComplete == 0) {
        CallProcedure(kSetupWizard);
        return;
    }

    rt::FixedText<20> chosen{DateFormatTextFor(DateFormat.str()).value_or(DateFormat.str())};
    const std::string remembered = chosen.str();
    const std::string file = SettingsFileName.str();
    // Read from the file again before the window opens, so the check boxes start with the stored
    // choices, not with values held only in memory.
    SU_Albums = rt::GetIniByte(file, kSettingsSection, "SU_Albums");
    SU_Songs = rt::GetIniByte(file, kSettingsSection, "SU_Songs");
    SU_Playlists = rt::GetIniByte(file, kSettingsSection, "SU_Playlists");
    SU_Labels = rt::GetIniByte(file, kSettingsSection, "SU_Labels");

    rt::Window w("Preferences", 300, 142);
    Controls(w, chosen);
    w.Open();
    w.Enable(kPrefLogo);
    w.Enable(kPrefLogoBrowse);
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w.Select(kPrefStandard);
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kPrefOk:
                // Save writes the globals, not the screen texts, so a name still being typed would
                // be lost without these calls. The lengths must match the @s20 and @s255 of the
                // entries.
                TakeTyped(w, kPrefKeyField, UDKPrompt, 20);
                TakeTyped(w, kPrefNotes, NotesLabel, 20);
                TakeTyped(w, kPrefLogo, Logo, 255);
                Save(chosen, remembered);
                w.Post(rt::Event::CloseWindow);
                break;
            case kPrefCancel:
                // Edits have already reached the globals, so closing alone would keep them. The
                // reload covers settings only: what a housekeeping run has done to the database
                // stays done.
                LoadSettings();
                w.Post(rt::Event::CloseWindow);
                break;
            case kPrefUseWizard:
                CallRequest = ChangeRequest;
                // The wizard begins by loading the settings from the file, so edits made here and
                // not yet saved are dropped. It stores its own answers on Finish; this window then
                // closes without Save, whose `chosen` could be out of date by now.
                CallProcedure(kSetupWizard);
                w.Display();
                w.Post(rt::Event::CloseWindow);
                break;
            case kPrefLogoBrowse: {
                std::string name = Logo.str();
                const bool picked = rt::FileDialog("Choose a File", name, "All Files|*.*");
                // Back to this window: the workspace may have raised another one meanwhile.
                w.Select(kPrefLogoBrowse);
                if (picked) {
                    // A name the setting cannot hold whole is refused, never stored cut.
                    if (rt::CharCount(name) > Logo.kWidth) {
                        rt::Message("The name of the chosen file is longer than " +
                                        std::to_string(Logo.kWidth) +
                                        " characters, more than the logo setting can hold.  "
                                        "Please choose a file with a shorter path.",
                                    "Logo", rt::Icon::Exclamation);
                    } else {
                        Logo = name;
                        // Needed for more than looks: on OK, TakeTyped compares the entry's text
                        // with Logo, and an entry still showing the old path would differ and be
                        // copied back over the new one.
                        w.Display();
                    }
                }
                break;
            }
            case kPrefCreateAlbums:
                if (AskHousekeeping(
                        "This function will create the album database based on information in "
                        "your main Tunedeck Pro database.  It may take some time to complete.  "
                        "This should only be required if you are upgrading from version 1.1, "
                        "or if you have imported song information from a text-file.  Are you "
                        "sure you wish to continue?")) {
                    CallProcedure(kCreateAlbumsFromSongs);
                    w.Display();
                }
                break;
            case kPrefTestLinks:
                if (AskHousekeeping(
                        "This function will test (and fix where possible) the links between "
                        "the album database and your main Tunedeck Pro database.  It may take "
                        "some time to complete.  This should only be required if you are "
                        "upgrading from version 1.1.  Are you sure you wish to continue?"))
                    CallProcedure(kTestLinkIntegrity);
                break;
            case kPrefMassModifications: {
                rt::Beep();
                rt::MessageRequest r;
                r.caption = "Mass Modifications";
                r.text = "These functions will process every \"Song\" record in your "
                         "database.  \"Side/Disc\" will set the side/disc to 1 if it is zero.  "
                         "\"File Number\" will add leading zeroes to numeric file numbers.";
                r.icon = rt::Icon::Question;
                // The answer is the button's position: 1 is Side/Disc, 2 is File Number, and 3,
                // Cancel, falls to the default branch. Inserting a button shifts the cases below.
                r.custom = "Side/Disc|File Number|Cancel";
                r.defaultButton = 1;
                switch (rt::Message(r)) {
                case 1:
                    CallProcedure(kSetSideDiscToOne);
                    break;
                case 2:
                    CallProcedure(kPadSongFileNumbers);
                    break;
                default:
                    break;
                }
                break;
            }
            case kPrefFileManager:
                CallProcedure(kFileManager);
                w.Display();
                break;
            default:
                break;
            }
            break;
        default:
            rt::DefaultEvent(w, *ev);
            break;
        }
    }
}

} // namespace tdp
