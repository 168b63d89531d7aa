// The ordered child list inside a record form: opening, the child's form with the moves that
// keep the numbers in order, and the list's events, keys and buttons.
#include "engines/child_list.h"

#include "engines/browse_window.h"
#include "engines/record_form.h"
#include "core/settings.h"
#include "core/calling.h"
#include "core/procedures.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

// Keeps a parent's child records in a page-loaded list on a record form by turning the member
// table into a BrowseMember and driving a BrowseEngine with it. Event routes what arrives:
// scrolling and selection go to the engine, keys to Key, accepted buttons to PressButton. Add,
// Change and Delete pass through the engine, whose form callback leads back to CallChildForm;
// there CallRequest tells the kind of call, while lowerBound_ and copyPending_ carry over what the
// button knew. After an insert or a delete the member's functions put the numbers back in order.
constexpr int kBackspace = 0x01000003; // Qt::Key_Backspace

} // namespace

// The member table is held by reference and the callbacks capture this, so the table must outlive
// the list and the list must stay at its address. The names are bound before the engine is built,
// because the range refers to them.
ChildList::ChildList(const ChildListMember& member, RecordForm& form, rt::Window& w)
    : m_(member), form_(form), w_(w), names_(std::make_unique<rt::Bindings>()) {
    BrowseMember& b = browse_;
    b.name = m_.name;
    b.file = m_.file;
    b.listNumber = 2;
    rt::BindFields(*names_, *m_.parent);
    if (m_.bindNames)
        m_.bindNames(*names_, form_);
    b.names = names_.get();
    BrowseSortOrder order;
    order.key = m_.key;
    order.filter = m_.range;
    order.resetName = m_.rangeName;
    order.locator = BrowseLocator::Step;
    order.locatorField = m_.stepField;
    order.thumb = BrowseThumb::NumberSteps;
    order.thumbField = m_.stepField;
    b.sortOrders = {order};
    m_.columns(b);
    b.buttons = {"", "&Add", "&Change", "&Delete", ""};
    if (m_.popup) {
        // The member's own popup follows the right click; the engine shows none.
        b.popupUpdate.clear();
        b.popupUpdateEmpty.clear();
    } else {
        b.popupText = [](bool hasRows) {
            return std::string(hasRows ? "&Add|&Change|&Delete" : "&Add|~&Change|~&Delete");
        };
        // As the buttons: the form keeps its record while the child's form runs.
        b.popupChoice = [this](int item) {
            // Item 2, for example, picks buttons[1], the Change button. The press is posted and
            // comes back through Event, so a popup choice takes the same way as a click; an item
            // outside 1 to 3 posts nothing but still counts as answered.
            const int buttons[] = {m_.add, m_.change, m_.remove};
            if (item >= 1 && item <= 3)
                rt::Post(rt::Event::Accepted, buttons[item - 1]);
            return true;
        };
    }
    b.form = [this] { CallChildForm(); };
    b.quickScan = m_.quickScan;
    b.readErrorSubject = m_.readErrorSubject;
    // The form holds the files.
    b.acquireFile = [](rt::DataFile&) {};
    b.releaseFile = [](rt::DataFile&) {};

    std::vector<int> needRows;
    if (m_.copy)
        needRows.push_back(m_.copy);
    needRows.push_back(m_.change);
    needRows.push_back(m_.remove);
    surface_ = std::make_unique<FormListSurface>(w_, m_.list, std::move(needRows));
    engine_ = std::make_unique<BrowseEngine>(browse_, *surface_);
    // The form was itself called with a request; clearing it keeps the list from opening under the
    // form's request, such as the select mode of SelectRequest.
    CallRequest = 0;
    engine_->Open();
    w_.SetFormat(m_.list, m_.layoutSection.empty()
                              ? engine_->ListFormat()
                              : rt::RestoreListFormat(PositionFileName.str(), m_.layoutSection,
                                                      m_.layoutList, engine_->ListFormat()));
    // The list starts at the parent's first child, not at whatever child the buffer holds.
    m_.file->Clear();
    m_.prime(form_);
    engine_->OpenedWindow();
    if (m_.summary)
        m_.summary(form_, w_);
}

ChildList::~ChildList() = default;

void ChildList::SaveLayout() {
    if (!m_.layoutSection.empty())
        rt::SaveListFormat(PositionFileName.str(), m_.layoutSection, m_.layoutList,
                           w_.Format(m_.list));
}

void ChildList::Reload() {
    engine_->GainedFocus();
}

void ChildList::Close() {
    // The list's own close would leave its response in CallResponse: the form's stands.
    const rt::Long response = CallResponse;
    engine_->Close();
    CallResponse = response;
}

void ChildList::Nested(const std::function<void()>& action) {
    // The 0 says nothing about the action: its outcome has to travel through captured variables or
    // globals such as CallResponse.
    form_.Ask([&] {
        action();
        return 0;
    });
}

void ChildList::Act(const std::function<void()>& action) {
    Nested(action);
    Reload();
}

// ---- the child's form -------------------------------------------------------------------

void ChildList::CallChildForm() {
    // Taken first, because the hook and the calls below may overwrite CallRequest.
    const rt::Long request = CallRequest;
    if (m_.beforeForm && m_.beforeForm(form_, request))
        return;
    // A copy arrives as a ChangeRequest because the Copy button goes through PressChange. The flag
    // is dropped before the call, so one press makes one copy.
    if (request == ChangeRequest && copyPending_) {
        copyPending_ = false;
        CallRequest = SelectRequest; // the child's form adds a copy of the child in the buffer
        CallProcedure(m_.childForm);
        return;
    }
    if (request == InsertRequest) {
        m_.prime(form_);
        // The bound is used up by one insert. An insert that did not come from the Add button
        // finds 0, which means the first place. With child 3 highlighted the new child belongs at
        // 4: if the form left it at 8, placeNew(3) moves it, and if it already stands at 4 nothing
        // is renumbered.
        const rt::Long bound = lowerBound_;
        lowerBound_ = 0;
        CallRequest = InsertRequest;
        CallProcedure(m_.childForm);
        const rt::Long answer = CallResponse;
        // The new child goes right behind the child that was highlighted.
        if (answer == ResponseCompleted && m_.place().number != bound + 1)
            m_.placeNew(bound);
        CallResponse = answer;
        return;
    }
    if (request == DeleteRequest) {
        // The place is noted before the form runs, since afterwards the buffer need not describe
        // the deleted child. Deleting number 3 of 5 hands 3 to closeGap, which brings 4 and 5 down
        // to 3 and 4; a number of 0 closes nothing.
        const ChildPlace gone = m_.place();
        CallRequest = DeleteRequest;
        CallProcedure(m_.childForm);
        const rt::Long answer = CallResponse;
        if (answer == ResponseCompleted && gone.number > 0)
            m_.closeGap(form_, gone);
        // Puts the form's answer back in case closeGap changed it.
        CallResponse = answer;
        return;
    }
    CallRequest = request;
    CallProcedure(m_.childForm);
}

void ChildList::CallForm(const std::function<void()>& press) {
    Nested(press);
    if (m_.summary)
        m_.summary(form_, w_);
}

// ---- events -----------------------------------------------------------------------------

bool ChildList::Event(const rt::EventRecord& ev) {
    BrowseEngine& e = *engine_;
    using rt::Event;
    if (ev.event == Event::GainFocus || ev.event == Event::Sized) {
        e.GainedFocus();
        return false; // the form refreshes too
    }
    // A list on a tab not shown yet has no height: it fills its page once the tab shows.
    if (m_.sheet != 0 && ev.control == m_.sheet && ev.event == Event::NewSelection &&
        w_.Choice(m_.sheet) == m_.tab) {
        e.Resized();
        return false;
    }
    if (ev.control == m_.list) {
        if (ScrollListEvent(e, w_, m_.list, ev))
            return true;
        switch (ev.event) {
        case Event::NewSelection:
            // With a popup of the member's own the engine is not told of the right button: it only
            // moves the highlight, and the member's popup then opens on that row.
            if (m_.popup) {
                e.NewSelection(w_.Choice(m_.list));
                if (ev.rightButton)
                    m_.popup(*this, w_);
            } else {
                e.NewSelection(w_.Choice(m_.list), ev.rightButton);
            }
            break;
        case Event::Drag:
            if (m_.drag)
                m_.drag(*this, w_);
            break;
        case Event::Drop:
            if (m_.drop)
                m_.drop(*this, w_, ev);
            break;
        case Event::AlertKey:
            Key(ev);
            break;
        default:
            break;
        }
        return true;
    }
    // An acceptance flagged inAcceptAll is not taken as a press, so it cannot open the child's
    // form or move a child.
    if (ev.event != Event::Accepted || ev.inAcceptAll)
        return false;
    return PressButton(ev.control);
}

void ChildList::Key(const rt::EventRecord& ev) {
    BrowseEngine& e = *engine_;
    switch (ev.keyCode) {
    case rt::key::MouseLeft2:
    case rt::key::CtrlEnter:
        KeyAction([&] { e.PressChange(); }, m_.change);
        break;
    case rt::key::Insert:
        // Posted even when the list is empty, and not sent to the engine directly, because
        // PressButton has to record lowerBound_ first.
        w_.Post(rt::Event::Accepted, m_.add);
        break;
    case rt::key::Delete:
        KeyAction([&] { e.DeleteKey(); }, m_.remove);
        break;
    // Swallowed here so that text coming with the key does not reach Typed through the default
    // case.
    case kBackspace:
        break;
    default:
        if (!ev.text.empty())
            e.Typed(ev.text);
        break;
    }
}

// A key acts on the list at once, or presses `button` when there is a child.
void ChildList::KeyAction(const std::function<void()>& atOnce, int button) {
    if (!m_.keysPressButtons)
        Nested(atOnce);
    else if (!engine_->Rows().empty())
        w_.Post(rt::Event::Accepted, button);
}

bool ChildList::PressButton(int control) {
    BrowseEngine& e = *engine_;
    if (control == m_.add) {
        // The number is read before the form opens, while the highlight is still the one the user
        // saw. Without a row the bound is 0 and the new child becomes number 1.
        const BrowseRow* row = e.HighlightedRow();
        lowerBound_ = row ? static_cast<rt::Long>(
                                row->values[static_cast<std::size_t>(m_.numberColumn)].ToInt())
                          : 0;
        CallForm([&] { e.PressInsert(); });
        return true;
    }
    if (m_.copy != 0 && control == m_.copy) {
        if (e.Rows().empty())
            return true;
        copyPending_ = true;
        CallForm([&] { e.PressChange(); });
        // Needed when PressChange returns without reaching the copy branch of CallChildForm;
        // otherwise the next Change would add a copy.
        copyPending_ = false;
        return true;
    }
    if (control == m_.change) {
        CallForm([&] { e.PressChange(); });
        return true;
    }
    if (control == m_.remove) {
        CallForm([&] { e.PressDelete(); });
        return true;
    }
    const std::pair<int, SequenceMove> moves[] = {{m_.moveUp, SequenceMove::Up},
                                                  {m_.moveTop, SequenceMove::Top},
                                                  {m_.moveDown, SequenceMove::Down},
                                                  {m_.moveBottom, SequenceMove::Bottom}};
    for (const auto& [button, direction] : moves)
        if (control == button) {
            Move(direction);
            return true;
        }
    return m_.button && m_.button(*this, control);
}

void ChildList::Move(SequenceMove direction) {
    Act([&] {
        // The move works on the child in the buffer, so the highlighted one is read first. If that
        // fails nothing moves, yet Act still reads the page again.
        if (ReadHighlighted())
            m_.move(direction);
    });
}

bool ChildList::ReadHighlighted() {
    return m_.readHighlighted ? m_.readHighlighted(*engine_) : engine_->ReadCurrent();
}

} // namespace tdp
