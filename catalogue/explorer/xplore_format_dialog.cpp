// "Format Listbox...": the explorer's columns and list settings edited live on the caller's
// list. Every change shows at once in the explorer view; there is no Cancel.
#include "catalogue/explorer/xplore_view.h"
#include "core/settings.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <algorithm>

namespace tdp {

namespace {

// Lets the user edit the explorer's shown columns one at a time, and the list's place, size,
// scroll bars and font. Values travel through a Working buffer tied to the controls: ShowColumn
// and FromSettings fill it from the explorer, and TakeColumn and TakeSettings clamp it and write
// it back when a control is accepted. The Run loop turns buttons, Alt keys and right clicks into
// the same few methods. After a change to columns the explorer is told with ColumnsChanged; after
// a change to list settings ApplyXploreSettings puts them on the caller's list.
enum FormatControl : int {
    kAllColumns = 1,
    kShownColumns,
    kMoveUp,
    kMoveDown,
    kAdd,
    kHide,
    kHeaderPrompt,
    kHeader,
    kHeaderOffsetPrompt,
    kHeaderOffset,
    kHeaderJust,
    kHeaderDec,
    kHeaderLeft,
    kHeaderCenter,
    kHeaderRight,
    kDataJust,
    kDataDec,
    kDataLeft,
    kDataCenter,
    kDataRight,
    kWidthPrompt,
    kWidth,
    kDataOffsetPrompt,
    kDataOffset,
    kFixed,
    kUnderline,
    kBorder,
    kResize,
    kXPrompt,
    kX,
    kYPrompt,
    kY,
    kListWidthPrompt,
    kListWidth,
    kListHeightPrompt,
    kListHeight,
    kLineHeightPrompt,
    kLineHeight,
    kFont,
    kVScroll,
    kHScroll,
    kDefault,
    kClose,
};

constexpr int kAltUp = 0x08000000 | 0x01000013; // Qt::AltModifier with the arrows, 1, 2, F12
constexpr int kAltDown = 0x08000000 | 0x01000015;
constexpr int kAltLeft = 0x08000000 | 0x01000012;
constexpr int kAltRight = 0x08000000 | 0x01000014;
constexpr int kAlt1 = 0x08000000 | 0x31;
constexpr int kAlt2 = 0x08000000 | 0x32;
constexpr int kAltF12 = 0x08000000 | 0x0100003b;

// The values the controls show, for the right list's column and the list.
struct Working {
    rt::FixedText<20> header;
    rt::Long headerOffset = 0;
    // One letter, D, L, C or R, set by the radio buttons through the values Declare gives them.
    rt::FixedText<1> headerJust;
    rt::FixedText<1> dataJust;
    rt::Long width = 0;
    rt::Long dataOffset = 0;
    // Check box states; the Take methods read non-zero as on.
    rt::Byte fixed = 0, underline = 0, border = 0, resize = 0;
    rt::Long x = 0, y = 0, listWidth = 0, listHeight = 0, lineHeight = 0;
    rt::Byte vscroll = 0, hscroll = 0;
};

// Lives for one call of XploreFormatBrowseBox. Edits go straight into the explorer's own columns
// and settings, so closing the window has nothing left to commit.
class FormatDialog {
public:
    FormatDialog(rt::Window& caller, int list, XploreBrowse& explorer)
        : caller_(caller), list_(list), x_(explorer), w_("Format Listbox...", 272, 151) {}

    // The controls are declared before the window opens, and the list settings are loaded before
    // the loop starts. The column values wait for the OpenWindow event, because ShowColumn needs
    // the right list filled and a row chosen in it.
    void Run() {
        Declare();
        w_.Open();
        const std::string ini = PositionFileName.str();
        rt::RestoreWindowPosition(w_, ini, "XploreFormatBrowseBox");
        // The keys are registered on control 0, and the loop passes on alerts of control 0 alone,
        // so a new shortcut needs an entry here as well as a case in Key.
        for (int key : {kAltUp, kAltDown, kAltLeft, kAltRight, kAlt1, kAlt2, kAltF12})
            w_.SetAlert(0, key);
        FromSettings();
        while (auto ev = w_.Accept()) {
            if (ev->event == rt::Event::OpenWindow) {
                ShowLists(1, 1);
                ShowColumn();
            } else if (ev->event == rt::Event::AlertKey && ev->control == 0) {
                Key(ev->keyCode);
            } else if (ev->event == rt::Event::NewSelection &&
                       (ev->control == kAllColumns || ev->control == kShownColumns)) {
                // The button held decides: a right click on the left list adds that column and on
                // the right list hides it, while a plain selection just reloads the controls.
                if (ev->rightButton)
                    ev->control == kAllColumns ? AddColumn() : HideColumn();
                else
                    ShowColumn();
            } else if (ev->event == rt::Event::Accepted) {
                Accepted(ev->control);
            }
        }
        // The section name must match the one given to RestoreWindowPosition, or the saved place
        // is not found at the next opening.
        rt::SaveWindowPosition(w_, ini, "XploreFormatBrowseBox");
        caller_.Select(list_);
    }

private:
    void Declare() {
        w_.Dialog();
        w_.SetFont("MS Sans Serif", 8);
        w_.List(kAllColumns, {4, 4, 80, 100}, "120L(1)@s30@").Tip("'Right Click to display field'");
        w_.List(kShownColumns, {110, 4, 80, 100}, "120L(1)@s30@")
            .Tip("'Right Click to erase field'");
        w_.Button(kMoveUp, "", {88, 4, 18, 16}).Icon("MOVEUP.ICO").Tip("Move Column Left");
        w_.Button(kMoveDown, "", {88, 22, 18, 16}).Icon("MOVEDOWN.ICO").Tip("Move Column Right");
        w_.Button(kAdd, ">", {88, 48, 18, 14}).Tip("Add Column to display list");
        w_.Button(kHide, "<", {88, 64, 18, 14}).Tip("Hide column from display list");
        w_.Prompt(kHeaderPrompt, "&Header:", {196, 4, 30, 10});
        w_.Entry(kHeader, work_.header, "@s20", {196, 14, 72, 10}).Tip("Change Column Header Text");
        w_.Prompt(kHeaderOffsetPrompt, "Off&set:", {196, 26, 30, 10});
        w_.Spin(kHeaderOffset, work_.headerOffset, 0, 99, {228, 26, 40, 10})
            .Tip("Change Header Offset");
        // The option owns the letter and the radio buttons supply it: choosing "Center" puts "C"
        // into headerJust, which TakeColumn copies into the column as a character. The field
        // justification below works the same way.
        w_.Option(kHeaderJust, "Header &Justification", work_.headerJust, {4, 106, 130, 20});
        w_.Radio(kHeaderDec, kHeaderJust, "Dec", {8, 114, 28, 10}).Value("D");
        w_.Radio(kHeaderLeft, kHeaderJust, "Left", {38, 114, 28, 10}).Value("L");
        w_.Radio(kHeaderCenter, kHeaderJust, "Center", {68, 114, 34, 10}).Value("C");
        w_.Radio(kHeaderRight, kHeaderJust, "Right", {104, 114, 28, 10}).Value("R");
        w_.Option(kDataJust, "&Field Justification", work_.dataJust, {138, 106, 130, 20});
        w_.Radio(kDataDec, kDataJust, "Dec", {142, 114, 28, 10}).Value("D");
        w_.Radio(kDataLeft, kDataJust, "Left", {172, 114, 28, 10}).Value("L");
        w_.Radio(kDataCenter, kDataJust, "Center", {202, 114, 34, 10}).Value("C");
        w_.Radio(kDataRight, kDataJust, "Right", {238, 114, 28, 10}).Value("R");
        w_.Prompt(kWidthPrompt, "&Width:", {196, 38, 30, 10});
        // The limits given to the spin controls are repeated as clamps in TakeColumn and
        // TakeSettings; change both together.
        w_.Spin(kWidth, work_.width, 0, 999, {228, 38, 40, 10}).Tip("Change Column Width");
        w_.Prompt(kDataOffsetPrompt, "Offse&t:", {196, 50, 30, 10});
        w_.Spin(kDataOffset, work_.dataOffset, 0, 99, {228, 50, 40, 10})
            .Tip("Change Data Field Offset");
        w_.Check(kFixed, "F&ixed", work_.fixed, {196, 62, 36, 10})
            .Tip("Fix all columns to the left when horizontal Scrolling");
        w_.Check(kUnderline, "&Uline", work_.underline, {234, 62, 36, 10})
            .Tip("Underline the current column");
        w_.Check(kBorder, "&Border", work_.border, {196, 72, 36, 10}).Tip("Right hand border line");
        w_.Check(kResize, "&Resize", work_.resize, {234, 72, 36, 10})
            .Tip("Allow Column Resize with Mouse");
        w_.Prompt(kXPrompt, "&X Pos:", {4, 128, 24, 10});
        w_.Spin(kX, work_.x, 0, 999, {28, 128, 30, 10}).Tip("Move Listbox Horizontally");
        w_.Prompt(kYPrompt, "&Y Pos:", {62, 128, 24, 10});
        w_.Spin(kY, work_.y, 0, 999, {86, 128, 30, 10}).Tip("Move Listbox Vertically");
        w_.Prompt(kListWidthPrompt, "Wid&th:", {120, 128, 24, 10});
        w_.Spin(kListWidth, work_.listWidth, 10, 999, {144, 128, 30, 10})
            .Tip("Adjust Width of Listbox");
        w_.Prompt(kListHeightPrompt, "H&eight:", {178, 128, 26, 10});
        w_.Spin(kListHeight, work_.listHeight, 10, 999, {204, 128, 30, 10})
            .Tip("Adjust Height of LIstbox");
        w_.Prompt(kLineHeightPrompt, "&LineHeight:", {4, 140, 40, 10});
        w_.Spin(kLineHeight, work_.lineHeight, 0, 99, {44, 140, 26, 10}).Tip("Adjust Line Height");
        w_.Button(kFont, "F&ont", {196, 84, 34, 14}).Tip("Assign New Font to Listbox");
        w_.Check(kVScroll, "&Vertical Scroll", work_.vscroll, {74, 140, 60, 10})
            .Tip("Display Vertical Scroll bar");
        w_.Check(kHScroll, "Hori&zontal Scroll", work_.hscroll, {136, 140, 66, 10})
            .Tip("Display Horizontal Scroll bar");
        w_.Button(kDefault, "&Default", {234, 84, 34, 14}).Tip("Reset listbox back to default");
        w_.Button(kClose, "&Close", {234, 136, 34, 12});
    }

    XploreColumns& Columns() { return x_.Columns(); }

    // Rebuilds both lists, since adding or hiding a column alters the tick on the left as well as
    // the rows on the right. The arguments are the 1-based rows to choose afterwards.
    void ShowLists(int all, int shown) {
        std::vector<std::string> left, right;
        for (const XploreColumn& c : Columns().All())
            left.push_back(std::string(c.checked ? "\u2713 " : "   ") + c.description);
        for (const XploreColumn& c : Columns().Shown())
            right.push_back(c.description);
        w_.SetItems(kAllColumns, left);
        w_.SetItems(kShownColumns, right);
        // Rows outside the list are pulled to its ends: row 9 of a list of 6 becomes 6, and an
        // empty list gives 0, no choice.
        w_.SetChoice(kAllColumns, std::clamp(all, 0, static_cast<int>(left.size())));
        w_.SetChoice(kShownColumns, std::clamp(shown, 0, static_cast<int>(right.size())));
    }

    // The right list's column into the controls.
    void ShowColumn() {
        const XploreColumn* c = Columns().AtPlace(w_.Choice(kShownColumns));
        // With no column at the chosen place the buffer keeps its values and the window is just
        // redrawn.
        if (!c) {
            w_.Display();
            return;
        }
        work_.header = c->header;
        work_.headerOffset = c->headerOffset;
        work_.headerJust = std::string(1, c->headerJust);
        work_.dataJust = std::string(1, c->just);
        work_.width = c->width;
        work_.dataOffset = c->dataOffset;
        work_.fixed = c->fixed;
        work_.underline = c->underline;
        work_.border = c->border;
        work_.resize = c->resizable;
        w_.Display();
    }

    // The controls into the right list's column, and the caller's list follows.
    void TakeColumn() {
        XploreColumn* c = Columns().AtPlace(w_.Choice(kShownColumns));
        if (!c)
            return;
        // The lists show the description and not the header, so a new header text needs no
        // ShowLists. Trailing blanks are cut before it is stored.
        c->header = std::string(rt::RTrim(work_.header.str()));
        c->headerOffset = static_cast<int>(std::clamp<rt::Long>(work_.headerOffset, 0, 99));
        // An empty justification keeps the column's present letter; it also keeps the [0] below
        // from reading an empty string.
        if (!work_.headerJust.str().empty())
            c->headerJust = work_.headerJust.str()[0];
        if (!work_.dataJust.str().empty())
            c->just = work_.dataJust.str()[0];
        // The number is limited again before it is stored: a width of 1200 becomes 999.
        c->width = static_cast<int>(std::clamp<rt::Long>(work_.width, 0, 999));
        c->dataOffset = static_cast<int>(std::clamp<rt::Long>(work_.dataOffset, 0, 99));
        c->fixed = work_.fixed != 0;
        c->underline = work_.underline != 0;
        c->border = work_.border != 0;
        c->resizable = work_.resize != 0;
        x_.ColumnsChanged();
    }

    // Loads the list's geometry, line height and scroll bars. Font, size, colour and style have no
    // controls here; Font reads and writes them directly.
    void FromSettings() {
        const XploreListSettings& s = x_.Settings();
        work_.x = s.x;
        work_.y = s.y;
        work_.listWidth = s.width;
        work_.listHeight = s.height;
        work_.lineHeight = s.lineHeight;
        work_.vscroll = s.vscroll;
        work_.hscroll = s.hscroll;
        w_.Display();
    }

    // The whole group is written whichever control was accepted, so the buffer has to hold current
    // values for the others too; FromSettings sees to that at the start and after Default.
    void TakeSettings() {
        XploreListSettings& s = x_.Settings();
        s.x = static_cast<int>(std::clamp<rt::Long>(work_.x, 0, 999));
        s.y = static_cast<int>(std::clamp<rt::Long>(work_.y, 0, 999));
        // Width and height stop at 10 where the positions may go down to 0, so the list cannot be
        // shrunk to nothing: 3 becomes 10.
        s.width = static_cast<int>(std::clamp<rt::Long>(work_.listWidth, 10, 999));
        s.height = static_cast<int>(std::clamp<rt::Long>(work_.listHeight, 10, 999));
        s.lineHeight = static_cast<int>(std::clamp<rt::Long>(work_.lineHeight, 0, 99));
        s.vscroll = work_.vscroll != 0;
        s.hscroll = work_.hscroll != 0;
        ApplyXploreSettings(caller_, list_, s);
    }

    // Works on the row chosen in the left list, whether it came from the button, Alt+Right or a
    // right click. Without a valid row it does nothing.
    void AddColumn() {
        const int row = w_.Choice(kAllColumns);
        if (row < 1 || row > static_cast<int>(Columns().All().size()))
            return;
        // List rows count from 1 and the queue from 0, so row 3 reads element 2. The page field
        // identifies the column whatever its place in the shown list.
        const int field = Columns().All()[static_cast<std::size_t>(row - 1)].pageField;
        if (!Columns().Add(field)) {
            ShowLists(row, Columns().PlaceOf(field)); // already shown: there it is
            rt::Beep();
            return;
        }
        // The right list's choice goes to the last place, where the added column is expected.
        ShowLists(row, static_cast<int>(Columns().Shown().size()));
        x_.ColumnsChanged();
        // The chosen column has changed, so its values are loaded before the next edit; TakeColumn
        // would otherwise write the former column's values into it.
        ShowColumn();
    }

    void HideColumn() {
        const int place = w_.Choice(kShownColumns);
        // The size is tested first, so Hide is not even tried on the last remaining column.
        if (Columns().Shown().size() <= 1 || !Columns().Hide(place)) {
            rt::Beep(); // the list keeps one column at least
            return;
        }
        // The choice stays at the same place, now held by the next column, unless the end was
        // hidden: of five columns, hiding 2 leaves 2 chosen, and hiding 5 chooses 4.
        ShowLists(w_.Choice(kAllColumns),
                  std::min(place, static_cast<int>(Columns().Shown().size())));
        x_.ColumnsChanged();
        ShowColumn();
    }

    // Later means down in the right list and to the right in the explorer. A refused move beeps
    // and leaves lists and explorer as they are.
    void Move(bool later) {
        const int place = w_.Choice(kShownColumns);
        if (!(later ? Columns().MoveLater(place) : Columns().MoveEarlier(place))) {
            rt::Beep();
            return;
        }
        // The choice follows the moved column: from place 3 it goes to 4 when moved later, to 2
        // when moved earlier.
        ShowLists(w_.Choice(kAllColumns), later ? place + 1 : place - 1);
        x_.ColumnsChanged();
        ShowColumn();
    }

    // The explorer restores its columns and settings first; then the settings go to the list, and
    // the format follows. FromSettings comes last so the controls show the restored geometry; with
    // stale values there, the next TakeSettings would undo the reset.
    void Default() {
        x_.RestoreDesigned();
        ApplyXploreSettings(caller_, list_, x_.Settings());
        x_.ColumnsChanged();
        FromSettings();
    }

    void Font() {
        XploreListSettings& s = x_.Settings();
        rt::FontChoice f;
        f.family = s.font;
        f.points = s.points;
        f.colour = static_cast<int>(s.color);
        // Bit 1 of the style is bold and bit 2 italic, so bold italic is 3. The same bits are put
        // together again after the dialog.
        f.bold = (s.style & 1) != 0;
        f.italic = (s.style & 2) != 0;
        // A cancelled font dialog leaves the settings untouched.
        if (!rt::FontDialog("Font", f))
            return;
        // The family name is cut to 20 characters and the size held between 4 and 72 points, so 96
        // is stored as 72.
        s.font = f.family.substr(0, 20);
        s.points = std::clamp(f.points, 4, 72);
        s.color = f.colour;
        s.style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0);
        ApplyXploreSettings(caller_, list_, s);
    }

    void Key(int code) {
        switch (code) {
        case kAltUp:
            Move(false);
            break;
        case kAltDown:
            Move(true);
            break;
        case kAltLeft:
            HideColumn();
            break;
        case kAltRight:
            AddColumn();
            break;
        case kAlt1:
            w_.Select(kAllColumns);
            break;
        case kAlt2:
            w_.Select(kShownColumns);
            break;
        case kAltF12:
            Default();
            break;
        default:
            break;
        }
    }

    void Accepted(int control) {
        switch (control) {
        case kMoveUp:
            Move(false);
            break;
        case kMoveDown:
            Move(true);
            break;
        case kAdd:
            AddColumn();
            break;
        case kHide:
            HideColumn();
            break;
        // The option and its radio buttons are both listed, so the letter is taken whichever of
        // them reports the change.
        case kHeader:
        case kHeaderOffset:
        case kHeaderJust:
        case kHeaderDec:
        case kHeaderLeft:
        case kHeaderCenter:
        case kHeaderRight:
        case kDataJust:
        case kDataDec:
        case kDataLeft:
        case kDataCenter:
        case kDataRight:
        case kWidth:
        case kDataOffset:
        case kFixed:
        case kUnderline:
        case kBorder:
        case kResize:
            TakeColumn();
            break;
        case kX:
        case kY:
        case kListWidth:
        case kListHeight:
        case kLineHeight:
        case kVScroll:
        case kHScroll:
            TakeSettings();
            break;
        case kFont:
            Font();
            break;
        case kDefault:
            Default();
            // The restored columns may differ in number and order, so the lists are rebuilt at
            // their first rows and that column's values loaded.
            ShowLists(1, 1);
            ShowColumn();
            break;
        case kClose:
            // Posting the event lets Run's loop end by itself, so the position is still saved and
            // the caller's list selected.
            w_.Post(rt::Event::CloseWindow);
            break;
        default:
            break;
        }
    }

    // The caller's window and the explorer are borrowed and must outlive the dialog.
    rt::Window& caller_;
    int list_;
    XploreBrowse& x_;
    rt::Window w_;
    Working work_;
};

} // namespace

// Returns when the dialog has closed. It calls neither BeforeFormatDialog nor AfterFormatDialog,
// so a caller that wants the ordered column to follow its field must put those around this call.
void XploreFormatBrowseBox(rt::Window& caller, int list, XploreBrowse& explorer) {
    FormatDialog dialog(caller, list, explorer);
    dialog.Run();
}

} // namespace tdp
