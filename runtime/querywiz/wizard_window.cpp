// The wizard's window: pick a field, an operation and a value, add the condition with AND
// or OR, look at the query so far, keep it or take a saved one, finish or cancel.
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/querywiz/texts.h"
#include "runtime/querywiz/wizard.h"
#include "runtime/ui/window.h"

#include <algorithm>

namespace rt::querywiz {

namespace {

// The caption without its "&" (a button text used as a label elsewhere).
std::string Plain(std::string text) {
    // Every "&" goes, so "&Remove" becomes "Remove".
    std::erase(text, '&');
    return text;
}

// The hint once there are conditions. The program's own text (156) names a Change button
// that this window does not have: a condition is changed by removing it and adding it anew.
std::string RemoveHint() {
    // Text 115 is also the caption of the kDelete button, so the hint names the button as the user
    // sees it.
    return "Press " + Plain(DisplayText(115)) + " to remove the selected condition.";
}

// The hint when the value box holds what the field cannot take: a number field says what it
// wants, dates and times read through the field's picture.
std::string ValueHint(const QueryField& f) {
    // Only a number typed into an entry box gets a wording of its own; other fields show the
    // general text 157.
    if (f.kind != FieldKind::Number || f.control != FieldControl::Entry)
        return DisplayText(157);
    // This wording stays when the picture cannot be parsed or is neither a date nor a time.
    std::string wanted = "a number";
    if (auto p = ParsePicture(f.picture); p && p->kind == PictureKind::Date)
        wanted = "a date";
    else if (p && p->kind == PictureKind::Time)
        wanted = "a time";
    return "Enter " + wanted + " for " + f.caption + ".";
}

// Edits a WizardModel through one window. The model owns the conditions; this class keeps only
// what the controls show. The drop lists count rows from 1, and ops_ and saved_ hold their entries
// in row order, so row n is element n - 1. Whatever refills a list must refill its vector with it.
class WizardWindow {
public:
    WizardWindow(WizardModel& model) : m_(model), w_(Title(), 330, 214) {}

    // Controls are declared before the window opens and filled after it. The loop then handles
    // accepted controls until Accept yields nothing. The result is true only when the model
    // accepted Finish; closing the window in another way returns false and leaves the filter
    // alone.
    bool Run(std::string& filter) {
        Declare();
        w_.Open();
        FillFields();
        FillSaved();
        ShowQuery();
        bool done = false;
        while (auto ev = w_.Accept()) {
            if (ev->event == Event::OpenWindow) {
                w_.Select(kField);
                continue;
            }
            if (ev->event != Event::Accepted)
                continue;
            switch (ev->control) {
            case kField:
                FieldChosen();
                break;
            case kAnd:
            case kOr:
                AddCondition(ev->control == kOr ? Link::Or : Link::And);
                break;
            case kDelete:
                // Rows match conditions one for one: row 3 removes condition 2, counted from 0.
                // Row 0 means that nothing is selected.
                if (int row = w_.Choice(kQuery); row > 0) {
                    m_.Remove(static_cast<std::size_t>(row - 1));
                    ShowQuery();
                }
                break;
            case kLoad:
                // No beep on failure, as Load shows its own message. The query list is redrawn
                // only when the conditions were replaced.
                if (!saved_.empty() && w_.Choice(kSaved) > 0 &&
                    m_.Load(saved_[static_cast<std::size_t>(w_.Choice(kSaved) - 1)]))
                    ShowQuery();
                break;
            case kSave:
                // Save reads description_, so the typed text has to be brought into it first.
                w_.Update(kDescription);
                if (m_.Save(description_))
                    FillSaved();
                else
                    Beep();
                break;
            case kRemove:
                // This removes the stored query only; the conditions being edited stay, even if
                // they were loaded from it.
                if (!saved_.empty() && w_.Choice(kSaved) > 0 &&
                    m_.Remove(saved_[static_cast<std::size_t>(w_.Choice(kSaved) - 1)]))
                    FillSaved();
                break;
            case kFinish:
                // A refused query has already shown its message, and the loop goes on so that the
                // user can change the conditions.
                if (m_.Finish(filter)) {
                    done = true;
                    w_.Post(Event::CloseWindow);
                }
                break;
            case kCancel:
                w_.Post(Event::CloseWindow);
                break;
            default:
                break;
            }
        }
        return done;
    }

private:
    static std::string Title() {
        // A text number that was never handed over gives an empty text, and the window would then
        // have no title.
        std::string t = DisplayText(171);
        return t.empty() ? "Query Wizard" : t;
    }

    void Declare() {
        w_.Dialog();
        w_.Prompt(kFieldPrompt, DisplayText(159), {6, 6, 100, 10});
        w_.DropList(kField, Bind(fieldText_), {6, 17, 150, 12});
        w_.Prompt(kOpPrompt, DisplayText(165), {164, 6, 100, 10});
        w_.DropList(kOp, Bind(opText_), {164, 17, 160, 12});
        w_.Prompt(kValuePrompt, DisplayText(169), {6, 34, 100, 10});
        w_.Entry(kValue, Bind(value_), "@s255", {6, 45, 150, 12});
        // Lies exactly over the value entry and starts hidden; FieldChosen shows one of the two at
        // a time.
        w_.DropList(kChoice, Bind(choice_), {6, 45, 150, 12}).Hide();
        w_.Check(kCaseSensitive, DisplayText(162), Bind(caseSensitive_), {164, 46, 160, 10});
        w_.Button(kAnd, DisplayText(103), {6, 62, 45, 14}).Tip(DisplayText(101));
        w_.Button(kOr, DisplayText(127), {55, 62, 45, 14}).Tip(DisplayText(125));
        w_.Button(kDelete, DisplayText(115), {104, 62, 45, 14}).Tip(DisplayText(113));
        w_.Prompt(kQueryPrompt, DisplayText(154), {6, 80, 150, 10});
        w_.List(kQuery, {6, 91, 318, 52}, "1000L(2)@s255@");
        w_.Prompt(kSavedPrompt, DisplayText(202), {6, 148, 60, 10});
        w_.DropList(kSaved, Bind(savedText_), {6, 159, 150, 12});
        w_.Button(kLoad, DisplayText(217), {160, 158, 45, 14}).Tip(DisplayText(215));
        w_.Button(kRemove, DisplayText(211), {209, 158, 45, 14}).Tip(DisplayText(209));
        w_.Prompt(kDescriptionPrompt, DisplayText(236), {6, 177, 70, 10});
        w_.Entry(kDescription, Bind(description_), "@s60", {78, 176, 128, 12});
        w_.Button(kSave, Plain(DisplayText(241)), {209, 175, 45, 14}).Tip(DisplayText(240));
        w_.String(kHint, DisplayText(155), {6, 198, 210, 10});
        w_.Button(kFinish, DisplayText(118), {226, 194, 48, 14}).Tip(DisplayText(116)).Default();
        w_.Button(kCancel, DisplayText(109), {278, 194, 48, 14}).Tip(DisplayText(107));
    }

    void FillFields() {
        // A caption that several fields share ("Artist" of the album and of the song) is
        // told apart by the field's name.
        std::vector<std::string> captions;
        const auto& fields = m_.Queue().fields;
        for (const auto& f : fields) {
            // The count includes the field itself, so anything above 1 means that another field
            // has the same caption. Two fields captioned "Artist" both get their names in
            // brackets; a caption used once stays plain.
            const auto same = std::count_if(fields.begin(), fields.end(),
                                            [&](const auto& o) { return o.caption == f.caption; });
            captions.push_back(same > 1 ? f.caption + " (" + f.name + ")" : f.caption);
        }
        // The captions go in the order of the queue's fields, which Chosen relies on to turn a row
        // back into a field.
        w_.SetItems(kField, captions);
        if (!captions.empty())
            w_.SetChoice(kField, 1);
        // Called directly, since the first field was set by the program and the operators and
        // value controls must still be matched to it. With no fields it empties the operator list.
        FieldChosen();
    }

    const QueryField* Chosen() const {
        const int i = w_.Choice(kField);
        // No row, or a row beyond the fields, gives null, and both callers test for it. Otherwise
        // the pointer leads into the model's own queue.
        if (i < 1 || i > static_cast<int>(m_.Queue().fields.size()))
            return nullptr;
        return &m_.Queue().fields[static_cast<std::size_t>(i - 1)];
    }

    void FieldChosen() {
        const QueryField* f = Chosen();
        // The operators depend on the field, so the list is rebuilt at each change and the first
        // one is chosen again. ops_ and the texts are in the same order; AddCondition uses that to
        // find the operator from the row.
        ops_ = f ? OperatorsFor(*f) : std::vector<Op>{};
        std::vector<std::string> texts;
        for (Op op : ops_)
            texts.push_back(DisplayText(static_cast<Long>(op)));
        w_.SetItems(kOp, texts);
        if (!texts.empty())
            w_.SetChoice(kOp, 1);
        // A check field needs no typed value, so its value box stays visible but disabled. A
        // drop-list field swaps the box for the list of its choices. Case sensitivity is offered
        // for text fields that are not check boxes.
        const bool check = f && f->control == FieldControl::Check;
        const bool choices = f && f->control == FieldControl::DropList;
        w_.Hide(kValue, choices);
        w_.Hide(kChoice, !choices);
        w_.Enable(kValue, !check);
        w_.Enable(kCaseSensitive, f && f->kind == FieldKind::Text && !check);
        if (choices) {
            w_.SetItems(kChoice, f->Choices());
            w_.SetChoice(kChoice, 1);
        }
    }

    void FillSaved() {
        // A copy of what the list shows, so that Load and Remove can be given the description at
        // the chosen row. It must be refreshed after each save or removal.
        saved_ = m_.SavedDescriptions();
        w_.SetItems(kSaved, saved_);
        if (!saved_.empty())
            w_.SetChoice(kSaved, 1);
        w_.Enable(kLoad, !saved_.empty());
        w_.Enable(kRemove, !saved_.empty());
    }

    void AddCondition(Link link) {
        const QueryField* f = Chosen();
        const int op = w_.Choice(kOp);
        // Without a field or a valid operator row there is nothing to build, and ops_ must not be
        // indexed with row 0.
        if (!f || op < 1 || op > static_cast<int>(ops_.size()))
            return;
        // Brings the typed value and the case box into their bound members before they are read
        // below.
        w_.Update();
        Condition c;
        c.link = link;
        c.field = f->name;
        c.op = ops_[static_cast<std::size_t>(op - 1)];
        if (f->control == FieldControl::DropList) {
            // Fetched anew in the order FieldChosen listed the choices, so the row picks the same
            // entry. A row out of range gives an empty value, which the model then judges.
            const auto list = f->Choices();
            const int i = w_.Choice(kChoice);
            c.value = i >= 1 && i <= static_cast<int>(list.size())
                          ? list[static_cast<std::size_t>(i - 1)]
                          : std::string();
        } else {
            // Only trailing blanks go: " Ab " becomes " Ab", with its leading blank kept.
            c.value = std::string(RTrim(value_));
        }
        c.caseSensitive = caseSensitive_ != 0;
        // The model decides whether the condition fits. On refusal the typed value is not cleared,
        // and the hint says what the field takes.
        if (!m_.Add(c)) {
            // A value the field cannot take: the user corrects it where it was typed.
            Beep();
            w_.SetText(kHint, ValueHint(*f));
            w_.Select(kValue);
            return;
        }
        // Cleared only after success. The field and operator stay chosen, so a second condition on
        // the same field needs only a new value.
        value_.clear();
        w_.Display();
        ShowQuery();
    }

    void ShowQuery() {
        // One line for each condition, in the model's order; kDelete counts on that match.
        w_.SetItems(kQuery, m_.Lines());
        // Setting the hint each time also takes away a value hint left by an earlier refusal.
        w_.SetText(kHint, m_.Conditions().empty() ? DisplayText(155) : RemoveHint());
        w_.Enable(kDelete, !m_.Conditions().empty());
        // With no conditions Finish would only be refused, so the button is off until there is
        // one.
        w_.Enable(kFinish, !m_.Conditions().empty());
    }

    WizardModel& m_;
    Window w_;
    std::string fieldText_, opText_, value_, choice_, savedText_, description_;
    Byte caseSensitive_ = 0;
    std::vector<Op> ops_;
    std::vector<std::string> saved_;
};

} // namespace

bool RunWizardWindow(WizardModel& model, std::string& filter) {
    WizardWindow window(model);
    return window.Run(filter);
}

} // namespace rt::querywiz
