// The setup wizard.
#include "shell/setup_wizard.h"

#include "core/procedures.h"
#include "core/settings.h"
#include "core/settings_writer.h"
#include "runtime/base/text.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/window.h"
#include "shell/date_format_list.h"

#include <initializer_list>
#include <string>

namespace tdp {

namespace {

// Leads the user through the pages of a tabbed sheet, one at a time, and stores the answers at the
// end. Controls builds all pages at once, with Page numbering their pictures and texts.
// SetupWizard holds the page number, which Next and Back move and ShowButtons turns into button
// states. The date choice stays in a local text until Finish, which compares it with the old date
// code before replacing that code. Cancel closes without writing.
constexpr int kTextX = 76, kTextW = 228, kLine = 9;

// A page: its picture and its lines of text from the top, numbered from `next` on.
int Page(rt::Window& w, int tab, const char* picture, std::initializer_list<const char*> lines,
         int next) {
    // The picture takes the first number and the lines follow. With next = 30 and the nine lines
    // of the first page, the picture is 30, the texts are 31 to 39, and 40 is returned. That
    // result must be passed on to the following page, or control numbers would repeat.
    w.Image(next++, picture, {10, 10, 60, 96}).In(tab);
    int y = 10;
    for (const char* line : lines) {
        w.String(next++, line, {kTextX, y, kTextW, kLine}).In(tab);
        // Controls placed under the text must start below its end: the eight lines of the key
        // field page end at y = 10 + 72 = 82, and its entry starts at 86.
        y += kLine;
    }
    return next;
}

void Controls(rt::Window& w, rt::FixedText<20>& chosen) {
    w.SetFont("MS Sans Serif", 8);
    w.SetWindowIcon("WIZARD.ICO");
    w.Sheet(kWizardSheet, {4, 4, 305, 122}, true);
    // The order of the tabs is the page numbering that SetChoice is given, from 1 for Welcome to 5
    // for Done. A further tab needs kWizardPages raised, since that constant decides which page is
    // last.
    w.Tab(kWizardTabWelcome, kWizardSheet, "Welcome");
    w.Tab(kWizardTabDate, kWizardSheet, "Date");
    w.Tab(kWizardTabKeyField, kWizardSheet, "User Defined Key Field");
    w.Tab(kWizardTabStartUp, kWizardSheet, "Start Up");
    w.Tab(kWizardTabDone, kWizardSheet, "Done");

    int n = kWizardFirstText;
    n = Page(w, kWizardTabWelcome, "001.GIF",
             {"Welcome to Tunedeck Pro, the best way to organize your", "music collection.",
              "Features Include:", "- Quick locators that help you find what you want fast!",
              "- Query Wizards for detailed searching.", "- Many reporting options.",
              "- An integrated CD player.", "The way Tunedeck Pro works can be easily customized.",
              "Please tell us your wishes for some of the basics...  press Next."},
             n);

    n = Page(w, kWizardTabDate, "BS00847A.GIF",
             {"Your reports and screen can use a common date format for ",
              "release dates.   Please select a format:"},
             n);
    w.DropList(kWizardDate, rt::Bind(chosen), {kTextX, 34, 110, 12}).In(kWizardTabDate);
    w.SetItems(kWizardDate, DateFormatTexts());

    n = Page(w, kWizardTabKeyField, "001.GIF",
             {"Tunedeck Pro lets you track everything from basic song",
              "information like the artist and title to detailed background",
              "information such as beats per minute, performance notes",
              "and more!  There are also four \"additional information\" fields",
              "that you can use to track things we didn't think of...",
              "You can use one of the four \"user defined fields\" as part of a",
              "quick locator / tab order window.  If you'd like to, enter a name ",
              "for this field here (you can always change or name it later):"},
             n);
    w.Entry(kWizardKeyField, UDKPrompt, "@s20", {kTextX, 86, 100, 10}).In(kWizardTabKeyField);

    n = Page(w, kWizardTabStartUp, "001.GIF",
             {"When you start Tunedeck Pro, you can have information",
              "automatically displayed.  Which would you like to see?"},
             n);
    const int startUp = kWizardTabStartUp;
    w.Check(kWizardAlbums, "Albums", SU_Albums, {kTextX + 8, 32, 200, 10}).In(startUp);
    w.Check(kWizardSongs, "Songs", SU_Songs, {kTextX + 8, 43, 200, 10}).In(startUp);
    w.Check(kWizardLabels, "Labels that you've created for cassettes and CDs", SU_Labels,
            {kTextX + 8, 54, 200, 10})
        .In(startUp);
    w.Check(kWizardPlaylists, "Customized \"Playlists\"", SU_Playlists, {kTextX + 8, 65, 200, 10})
        .In(startUp);
    w.Group(kWizardTipsGroup, "Tips", {kTextX, 80, 150, 26}).In(startUp);
    w.Check(kWizardShowTips, "Show tip at startup", ShowTips, {kTextX + 8, 91, 130, 10})
        .In(startUp);

    Page(w, kWizardTabDone, "FINISH.BMP",
         {"That's it!  You are now ready to start using Tunedeck Pro!",
          "Further customization can be done by selecting \"File\" and",
          "then \"Preferences\" from the main menu.",
          "Categories and media formats can be changed by selecting",
          "\"Browse\" then \"Categories\" or \"Media Formats\" from the main", "menu.",
          "Press Finish to complete your setup."},
         n);

    w.Button(kWizardCancel, "Cancel", {100, 131, 50, 14}).Icon("CANCEL.ICO");
    w.Button(kWizardBack, "&Back", {154, 131, 50, 14});
    w.Button(kWizardNext, "&Next", {206, 131, 50, 14});
    w.Button(kWizardFinish, "&Finish", {258, 131, 50, 14}).Icon("OK.ICO");
}

// The buttons for the page shown: Next leads up to the last page, Finish ends it.
void ShowButtons(rt::Window& w, int page) {
    // On page 1 Back is disabled; on page 5 Next is disabled, and Finish appears and becomes the
    // default button. Pages 2 to 4 offer both Back and Next.
    const bool last = page >= kWizardPages;
    w.Hide(kWizardFinish, !last);
    w.SetDefault(last ? kWizardFinish : kWizardNext);
    w.Enable(kWizardBack, page > 1);
    w.Enable(kWizardNext, !last);
}

// The stored settings as the pages leave them, in the order readers of the file expect.
void Finish(const rt::FixedText<20>& chosen) {
    // Some of these settings, such as AddMode and Logo, have no page here and go back with their
    // loaded values. Others, such as UseLog and ForcePreview, are not put at all.
    SettingsWriter ini;
    ini.Put("AutoAddToAlbums", AutoAddToAlbums.str());
    ini.Put("AddMode", AddMode.str());
    ini.Put("LabelArtistTitleOrder", LabelArtistTitleOrder.str());
    ini.Put("GLO:Delimiter", GLO_Delimiter.str());
    ini.Put("UDKPrompt", UDKPrompt.str());
    ini.Put("NotesLabel", NotesLabel.str());
    ini.Put("Setup", "1");
    ini.Put("Interface", Interface.str());
    ini.Put("SU_Albums", SU_Albums);
    ini.Put("SU_Songs", SU_Songs);
    ini.Put("SU_Playlists", SU_Playlists);
    ini.Put("SU_Labels", SU_Labels);
    ini.Put("ShowTips", ShowTips);
    ini.Put("Logo", Logo.str());
    ini.Put("DefaultWizardCompilation", DefaultWizardCompilation);
    ini.Put("SetupWizardComplete", "1");
    // Set in memory too, because no reload follows here: Preferences tests this global and would
    // otherwise run the wizard again in the same session.
    SetupWizardComplete = 1;

    // A catalogue without a date format has only ever shown years: nothing to convert.
    const std::string_view before = rt::RTrim(DateFormat.str());
    // Needs the old code, so it precedes the assignment below. A code that is already year-only
    // leads to no offer; another non-empty code does when the year-only entry is chosen.
    if (!before.empty() && before != kYearOnlyCode && chosen == kYearOnlyEntry)
        OfferYearOnlyConversion();
    if (auto code = DateFormatCodeFor(chosen.str()))
        DateFormat = *code;
    ini.Put("DateFormat", DateFormat.str());
    ini.ReportFailure();
}

} // namespace

void SetupWizard() {
    ProcedureScope scope;
    // Has to come before `chosen` is worked out from DateFormat. It also replaces what an earlier
    // cancelled run left in the globals.
    LoadSettings();

    rt::FixedText<20> chosen{DateFormatTextFor(DateFormat.str()).value_or(DateFormat.str())};
    // With no stored format the list would start blank, so the year-only entry is preselected.
    // Finish then sees an empty old code and offers no conversion.
    if (chosen.empty())
        chosen = kYearOnlyEntry;

    rt::Window w("Setup Wizard", 313, 150);
    w.Centered();
    Controls(w, chosen);
    int page = 1;
    ShowButtons(w, page);
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            w.Select(kWizardNext);
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kWizardNext:
            case kWizardBack:
                page += ev->control == kWizardNext ? 1 : -1;
                // Keeps the page within 1 to 5 even for a press that ShowButtons has ruled out:
                // Next on page 5 makes 6, which becomes 5 again, so SetChoice gets an existing
                // tab.
                page = page < 1 ? 1 : (page > kWizardPages ? kWizardPages : page);
                w.SetChoice(kWizardSheet, page);
                ShowButtons(w, page);
                w.Display();
                break;
            case kWizardCancel:
                // SetupWizardComplete is untouched, so an unfinished first run comes up again
                // later. Edits to the bound globals remain in memory, but the date choice is
                // dropped with `chosen`.
                w.Post(rt::Event::CloseWindow);
                break;
            case kWizardFinish:
                // The name typed on page 3 counts even when Finish is reached by a key.
                // A longer name from the file stays whole unless it was edited here.
                if (rt::RTrim(w.GetText(kWizardKeyField)) !=
                    rt::RTrim(rt::CutChars(UDKPrompt.str(), 20)))
                    w.Update(kWizardKeyField);
                Finish(chosen);
                w.Post(rt::Event::CloseWindow);
                break;
            default:
                break;
            }
            break;
        default:
            // Back at the front the pages keep what is typed on them.
            rt::DefaultEvent(w, *ev, rt::FocusRefresh::None);
            break;
        }
    }
}

} // namespace tdp
