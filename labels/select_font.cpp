// The list "Favorite Fonts": picks the font of one label element, and adds, changes and
// deletes fonts through the font forms.
#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/settings.h"
#include "core/start.h"
#include "engines/browse_window.h"
#include "labels/font_windows.h"
#include "runtime/ini/ini.h"

namespace tdp {

namespace {

// Section for the saved column format, also given to the engine as the position section.
constexpr const char* kSection = "SelectFont";
constexpr const char* kFormatKey = "?Browse:1";

const BrowseDesign& Design() {
    static const BrowseDesign d = [] {
        BrowseDesign d;
        d.width = 226;
        d.height = 126;
        d.sheet = {4, 4, 168, 100};
        d.list = {8, 8, 160, 92};
        d.buttons = {{kBrowseSelect, {4, 108, 45, 14}, ""},
                     {kBrowseInsert, {176, 8, 45, 14}, ""},
                     {kBrowseChange, {176, 26, 45, 14}, ""},
                     {kBrowseDelete, {176, 44, 45, 14}, ""},
                     {kBrowseClose, {176, 108, 45, 14}, "CANCEL.ICO"}};
        // This button lies outside the engine's own five, so the event hook in SelectFont has to
        // answer it.
        d.ownButtons = {{kSelectFontFreeform, "&Freeform", {176, 62, 45, 14}, "", ""}};
        return d;
    }();
    return d;
}

} // namespace

const BrowseMember& SelectFontMember() {
    static const BrowseMember m = [] {
        BrowseMember m;
        m.name = tdp::kSelectFont;
        m.file = &Fonts;
        m.title = "Favorite Fonts";
        m.helpKeyword = "SelectFont";
        m.positionSection = kSection;
        m.minWidth = 50;
        m.minHeight = 50;
        m.resizerStrategy = 1;
        BrowseSortOrder byFace;
        byFace.key = "FON:KeyTypeFace";
        byFace.locator = BrowseLocator::Step;
        byFace.locatorField = "FON:TYPEFACE";
        byFace.thumb = BrowseThumb::TextSteps;
        byFace.thumbField = "FON:TYPEFACE";
        byFace.thumbWidth = 32;
        byFace.thumbFlags = 1;
        m.sortOrders = {byFace};
        m.pageFields = {"FON:TYPEFACE", "FON:SIZE", "FON:COLOUR", "FON:STYLE", "FON:FONTID"};
        m.listFormat = "80L(2)|M~Type Face~@s32@23L(2)|M~Size~@S32@44L(2)|M~Colour~@S32@"
                       "80L(2)|M~Style~@S32@";
        m.buttons.insert = "&Add";
        m.buttons.close = "Cancel";
        m.popupUpdate = "&Add|&Change|&Delete|-|";
        m.popupUpdateEmpty = "&Add|~&Change|~&Delete|-|";
        // Adding, changing and deleting run the dialog-driven form; the typed form is reached
        // through the Freeform button.
        m.form = [] { UpdateFonts(); };
        m.quickScan = true;
        m.selectMode = true;
        m.readErrorSubject = "Fonts";
        return m;
    }();
    return m;
}

// Under SelectRequest, fontId places the list on entry and takes the chosen font's id on
// completion. After a cancel, or with another request, the caller's value stays as it was.
void SelectFont(rt::Long& fontId) {
    // Kept before the browse runs, because the Freeform button overwrites CallRequest with
    // ChangeRequest and the test at the end still needs the first request.
    const bool selecting = CallRequest == SelectRequest;
    FileUse use{&Fonts};
    use.Open();
    if (selecting) {
        // The first page is built at the caller's font.
        Fonts.Clear();
        FON.FONTID = fontId;
        // When no font has this id, the buffer is cleared again, so that the list does not start
        // from a record holding nothing but an unmatched id.
        if (Fonts.Get(FON_KeyFontID) != 0)
            Fonts.Clear();
    }
    BrowseHooks hooks;
    hooks.opened = [](BrowseEngine&, rt::Window& w) {
        // The user's column layout is kept as it is, whatever the designed one.
        w.SetFormat(kBrowseList, rt::GetIni(PositionFileName.str(), kSection, kFormatKey,
                                            SelectFontMember().listFormat));
    };
    hooks.event = [](BrowseEngine& engine, rt::Window&, const rt::EventRecord& ev) {
        if (ev.event != rt::Event::Accepted || ev.control != kSelectFontFreeform)
            return false;
        // Without a current row, as in an empty list, the press counts as handled and no form
        // opens.
        if (!engine.ReadCurrent())
            return true;
        // The request is set after the row is read and directly before the form, which works on
        // the record now in FON.
        CallRequest = ChangeRequest;
        UpdateFontFreeform();
        // The type face is the sort key and may have been retyped, so the list is built again.
        engine.Refresh(true);
        return true;
    };
    hooks.closing = [](BrowseEngine&, rt::Window& w) {
        rt::PutIni(PositionFileName.str(), kSection, kFormatKey, w.Format(kBrowseList));
    };
    RunBrowse(SelectFontMember(), Design(), hooks);
    if (selecting && CallResponse == ResponseCompleted)
        fontId = static_cast<rt::Long>(FON.FONTID.Scaled());
}

} // namespace tdp
