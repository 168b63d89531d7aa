// The window of every page-loaded browse and the small files' browses.
#include "engines/browse_window.h"

#include "core/compile_info.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/resizer.h"

#include <QWidget>
#include <algorithm>
#include <memory>
#include <optional>

namespace tdp {

namespace {

constexpr int kBackspace = 0x01000003; // Qt::Key_Backspace: the incremental locator's undo

// The engine's view of the window.
class WindowSurface : public BrowseSurface {
public:
    // Keeps only a reference, so the window has to be made before the surface and outlive it.
    explicit WindowSurface(rt::Window& w) : w_(w) {}

    int VisibleRows() const override { return w_.VisibleRows(kBrowseList); }
    void ShowRows(const std::vector<BrowseRow>& rows, int highlighted) override {
        w_.SetRows(kBrowseList, std::make_shared<BrowsePageRows>(rows));
        w_.SetChoice(kBrowseList, highlighted);
    }
    void SetThumb(int position, bool scrollBarVisible) override {
        // 101 (a key beyond the last step) shows at the bottom.
        w_.SetThumb(kBrowseList, std::clamp(position, 0, 100));
        w_.ShowScrollBar(kBrowseList, scrollBarVisible);
    }
    void EnableChangeDelete(bool enabled) override {
        // Declare leaves out buttons without a caption, so each one is looked for before it is
        // touched.
        for (int n : {kBrowseChange, kBrowseDelete})
            if (w_.Has(n))
                w_.Enable(n, enabled);
    }
    void ShowSelectButton(bool shown) override {
        if (!w_.Has(kBrowseSelect))
            return;
        // Hidden and disabled go together, and the button becomes the default only while it is
        // shown.
        w_.Hide(kBrowseSelect, !shown);
        w_.Enable(kBrowseSelect, shown);
        if (shown)
            w_.SetDefault(kBrowseSelect);
    }
    void SetTitle(const std::string& title) override { w_.SetTitle(title); }
    void ShowLocator(const std::string& text) override {
        if (w_.Has(kBrowseLocator))
            w_.SetText(kBrowseLocator, text);
    }
    int PopupMenu(const std::string& text) override { return rt::Popup(text); }
    void SetBusy(bool busy) override {
        // The cursor object's lifetime is the busy state: it is made here and destroyed by the
        // call with false.
        if (busy)
            busy_.emplace();
        else
            busy_.reset();
    }
    void FocusList() override { w_.Select(kBrowseList); }
    // Posted, not carried out here, so the close arrives through the Accept loop and the engine
    // call that asked for it can finish first.
    void RequestClose() override { w_.Post(rt::Event::CloseWindow); }

private:
    rt::Window& w_;
    std::optional<rt::BusyCursor> busy_;
};

// Any control not named here gets the caption of Close, so a new standard button needs its own
// case.
const std::string& Caption(const BrowseButtons& b, int control) {
    switch (control) {
    case kBrowseSelect:
        return b.select;
    case kBrowseInsert:
        return b.insert;
    case kBrowseChange:
        return b.change;
    case kBrowseDelete:
        return b.remove;
    default:
        return b.close;
    }
}

void Declare(rt::Window& w, const BrowseMember& m, const BrowseDesign& d) {
    w.Sheet(kBrowseSheet, d.sheet);
    // Tabs are numbered in the order of sortOrders. Forward turns the chosen tab straight back
    // into an index, so the two orders must stay the same.
    for (std::size_t i = 0; i < m.sortOrders.size(); ++i)
        w.Tab(kBrowseFirstTab + static_cast<int>(i), kBrowseSheet, m.sortOrders[i].tab);
    // Over the sheet, not on one tab: every sort order shows the same list.
    rt::Control list = w.List(kBrowseList, d.list);
    // These keys reach Forward as AlertKey events of the list. A key added here needs a case there
    // too, or it falls to the default, which passes its text to the locator.
    list.Immediate()
        .Alert(rt::key::MouseLeft2)
        .Alert(rt::key::Insert)
        .Alert(rt::key::Delete)
        .Alert(rt::key::CtrlEnter)
        .Alert(rt::key::AnyCharacter)
        .Alert(kBackspace);
    if (!d.dragId.empty())
        list.DragId(d.dragId);
    // The status text and tip are set on the Qt widget itself, and only when the list has one.
    if (QWidget* widget = w.Widget(kBrowseList)) {
        widget->setStatusTip(QString::fromStdString(m.listMessage));
        widget->setToolTip(QString::fromStdString(m.listTip));
    }
    if (d.locator.w > 0)
        w.String(kBrowseLocator, std::string(), d.locator);
    for (const BrowseDesignPrompt& p : d.prompts)
        w.Prompt(p.control, p.text, p.rect);
    for (const BrowseDesignButton& b : d.buttons) {
        const std::string& caption = Caption(m.buttons, b.control);
        if (caption.empty())
            continue; // the member has no such button
        rt::Control c = w.Button(b.control, caption, b.rect);
        if (!b.icon.empty())
            c.Icon(b.icon);
    }
    for (const BrowseOwnButton& b : d.ownButtons) {
        rt::Control c = w.Button(b.control, b.caption, b.rect);
        if (!b.icon.empty())
            c.Icon(b.icon);
        if (!b.tip.empty())
            c.Tip(b.tip);
    }
}

// Sorts an event by origin: the window's own first, then the sheet, the list, and last the
// buttons, which count only when accepted. A handled group returns at once, so the later ones
// never see its events.
void Forward(BrowseEngine& engine, rt::Window& w, rt::WindowResizer& resizer,
             const rt::EventRecord& ev) {
    using rt::Event;
    switch (ev.event) {
    case Event::OpenWindow:
        engine.OpenedWindow();
        return;
    case Event::GainFocus:
        engine.GainedFocus();
        return;
    case Event::Sized:
        // The controls are laid out first, because the engine asks the list for its visible rows
        // and must get the count for the new height.
        rt::ResizeControls(resizer, w);
        engine.Resized();
        return;
    case Event::CloseDown:
        rt::FreeResizer(resizer);
        return;
    case Event::Rejected:
        rt::Beep();
        w.Display(ev.control);
        w.Select(ev.control);
        return;
    default:
        break;
    }
    if (ev.control == kBrowseSheet) {
        // Choices count from 1 and sort orders from 0, so the third tab gives 2; no choice at all
        // is held to 0.
        if (ev.event == Event::NewSelection || ev.event == Event::Accepted ||
            ev.event == Event::TabChanging || ev.event == Event::Selected)
            engine.TabChosen(std::max(0, w.Choice(kBrowseSheet) - 1));
        return;
    }
    if (ev.control == kBrowseList) {
        // Scrolling is tried first; true means the event is used up.
        if (ScrollListEvent(engine, w, kBrowseList, ev))
            return;
        switch (ev.event) {
        case Event::NewSelection:
            engine.NewSelection(w.Choice(kBrowseList), ev.rightButton);
            break;
        case Event::AlertKey:
            switch (ev.keyCode) {
            case rt::key::MouseLeft2:
                engine.DoubleClick();
                break;
            case rt::key::Insert:
                engine.InsertKey();
                break;
            case rt::key::Delete:
                engine.DeleteKey();
                break;
            case rt::key::CtrlEnter:
                engine.CtrlEnter();
                break;
            case kBackspace:
                engine.Typed("\b");
                break;
            default:
                // Keys that carry no text are of no use to a locator and are dropped.
                if (!ev.text.empty())
                    engine.Typed(ev.text);
                break;
            }
            break;
        default:
            break;
        }
        return;
    }
    if (ev.event != Event::Accepted)
        return;
    switch (ev.control) {
    case kBrowseSelect:
        engine.PressSelect();
        break;
    case kBrowseInsert:
        engine.PressInsert();
        break;
    case kBrowseChange:
        engine.PressChange();
        break;
    case kBrowseDelete:
        engine.PressDelete();
        break;
    case kBrowseClose:
        engine.PressClose();
        break;
    default:
        break;
    }
}

} // namespace

BrowsePageRows::BrowsePageRows(std::vector<BrowseRow> rows) : rows_(std::move(rows)) {}

// Rows count from 0 and fields from 1. Behind the row's own values come two extra fields, the mark
// and the position: with 4 values, field 5 is the mark and field 6 the position. Anything outside
// gives 0 instead of reading past the row.
rt::Value BrowsePageRows::Field(int row, int field) const {
    if (row < 0 || row >= RowCount() || field < 1)
        return rt::Value(0);
    const BrowseRow& r = rows_[static_cast<std::size_t>(row)];
    const int fields = static_cast<int>(r.values.size());
    if (field <= fields)
        return r.values[static_cast<std::size_t>(field - 1)];
    if (field == fields + 1)
        return rt::Value(static_cast<int>(r.mark));
    if (field == fields + 2)
        return rt::Value(r.position);
    return rt::Value(0);
}

std::optional<std::string> BrowsePageRows::Shown(int row, int field) const {
    if (row < 0 || row >= RowCount())
        return std::nullopt;
    // The stored index counts from 0 while the list's field counts from 1. Fields without an entry
    // return no text of their own.
    for (const auto& [i, text] : rows_[static_cast<std::size_t>(row)].shown)
        if (i == field - 1)
            return text;
    return std::nullopt;
}

int FormListSurface::VisibleRows() const {
    // A list that reports no rows still counts as one row high.
    return std::max(1, w_.VisibleRows(list_));
}

void FormListSurface::ShowRows(const std::vector<BrowseRow>& rows, int highlighted) {
    w_.SetRows(list_, std::make_shared<BrowsePageRows>(rows));
    w_.SetChoice(list_, highlighted);
}

void FormListSurface::SetThumb(int position, bool visible) {
    // The engine's position can go past 100, so it is held to the range of the bar here as in the
    // main window.
    w_.SetThumb(list_, std::clamp(position, 0, 100));
    w_.ShowScrollBar(list_, visible);
}

void FormListSurface::EnableChangeDelete(bool enabled) {
    for (int n : changeDelete_)
        w_.Enable(n, enabled);
}

int FormListSurface::PopupMenu(const std::string& text) {
    return rt::Popup(text);
}

void FormListSurface::FocusList() {
    w_.Select(list_);
}

// Shared by every window that has a browse list. The result tells the caller whether the event was
// a scroll and is done with, or still needs handling.
bool ScrollListEvent(BrowseEngine& engine, rt::Window& w, int list, const rt::EventRecord& ev) {
    using rt::Event;
    switch (ev.event) {
    case Event::ScrollUp:
        engine.Scroll(BrowseScroll::LineUp);
        return true;
    case Event::ScrollDown:
        engine.Scroll(BrowseScroll::LineDown);
        return true;
    case Event::PageUp:
        engine.Scroll(BrowseScroll::PageUp);
        return true;
    case Event::PageDown:
        engine.Scroll(BrowseScroll::PageDown);
        return true;
    case Event::ScrollTop:
        engine.Scroll(BrowseScroll::Top);
        return true;
    case Event::ScrollBottom:
        engine.Scroll(BrowseScroll::Bottom);
        return true;
    case Event::ScrollDrag:
        // The event only says that the thumb moved; where it stands is asked of the window.
        engine.ThumbDragged(w.Thumb(list));
        return true;
    default:
        return false;
    }
}

void RunBrowse(const BrowseMember& member, const BrowseDesign& design, const BrowseHooks& hooks) {
    // The engine takes the calling protocol's request; the rest of a procedure's entry:
    RefreshCompileInfo();
    // The right click that opened this browse from another window's popup is not ours.
    if (rt::KeyCode() == rt::key::MouseRight)
        rt::SetKeyCode(0);

    // Declared before the engine, because the two callbacks below hold a reference to it and
    // engine.Close still needs it.
    FileUse use;
    use.Add(*member.file);
    // The caller's member is constant, so the file callbacks are set on a copy. Both ignore the
    // file they are given and work on the one added to use.
    BrowseMember m = member;
    m.acquireFile = [&use](rt::DataFile&) { use.Open(); };
    m.releaseFile = [&use](rt::DataFile&) { use.Release(); };

    rt::Window w(m.title, design.width, design.height);
    w.Resizable();
    if (!m.helpKeyword.empty())
        w.SetHelp(m.helpKeyword);
    if (!m.icon.empty())
        w.SetWindowIcon(m.icon);
    Declare(w, m, design);
    // Runs after Declare, so the hook finds the standard controls already in place.
    if (hooks.controls)
        hooks.controls(w);

    WindowSurface surface(w);
    BrowseEngine engine(m, surface);
    engine.Open();

    const std::string positions = PositionFileName.str();
    rt::WindowResizer resizer;
    w.SetMinimumSize(m.minWidth > 0 ? m.minWidth : design.width,
                     m.minHeight > 0 ? m.minHeight : design.height);
    w.Open();
    // The resizer is set up while the window still has its design size. Only then may the saved
    // position change that size, and ResizeControls fits the controls to the result.
    rt::InitResizer(resizer, w, m.resizerStrategy);
    if (!m.positionSection.empty())
        rt::RestoreWindowPosition(w, positions, m.positionSection);
    rt::ResizeControls(resizer, w);
    // The engine's own format serves as the fallback handed to RestoreListFormat, and is used as
    // it stands when the member keeps none.
    std::string format = engine.ListFormat();
    if (m.keepListFormat && !m.positionSection.empty())
        format = rt::RestoreListFormat(positions, m.positionSection, design.listName, format);
    w.SetFormat(kBrowseList, format);
    if (hooks.opened)
        hooks.opened(engine, w);

    while (auto ev = w.Accept()) {
        // A hook that returns true takes the event and the engine never sees it; the after hook
        // runs either way.
        if (!hooks.event || !hooks.event(engine, w, *ev))
            Forward(engine, w, resizer, *ev);
        if (hooks.after)
            hooks.after(engine, w, *ev);
    }
    // The engine is still open here, so the hook can use it for the last time.
    if (hooks.closing)
        hooks.closing(engine, w);

    engine.Close(); // releases the file and leaves CallResponse
    // Format and position are read from the window itself, so they are saved before it is closed.
    if (m.keepListFormat && !m.positionSection.empty())
        rt::SaveListFormat(positions, m.positionSection, design.listName, w.Format(kBrowseList));
    if (!m.positionSection.empty())
        rt::SaveWindowPosition(w, positions, m.positionSection);
    rt::FreeResizer(resizer);
    w.Close();
}

} // namespace tdp
