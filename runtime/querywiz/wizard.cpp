// The query wizard window.
#include "runtime/querywiz/wizard.h"

#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/expr/expr.h"
#include "runtime/querywiz/texts.h"

#include <algorithm>
#include <utility>

namespace rt::querywiz {

namespace {

// The result shared by QueryWizard and Response; it is 0 until a wizard has been run.
Long& LastResponse() {
    static Long response = 0;
    return response;
}

WizardRunner& Runner() {
    static WizardRunner runner;
    return runner;
}

void Refuse(Long title, Long text) {
    Message(DisplayLines(text), DisplayText(title), Icon::Exclamation, ButtonOk);
}

} // namespace

WizardModel::WizardModel(const FieldsQueue& queue, std::string_view setId)
    : queue_(queue), setId_(Trim(setId)) {}

bool WizardModel::Add(const Condition& condition) {
    // The condition is tried alone, so what is already in the list cannot affect the answer; the
    // length of the combined filter is checked only in Finish.
    auto one = BuildFilter(queue_, {condition});
    if (!one.ok())
        return false;
    conditions_.push_back(condition);
    return true;
}

void WizardModel::Remove(std::size_t index) {
    if (index < conditions_.size())
        conditions_.erase(conditions_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<std::string> WizardModel::Lines() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < conditions_.size(); ++i) {
        const Condition& c = conditions_[i];
        const QueryField* f = queue_.Find(c.field);
        // The first condition's link is stored but not shown, since nothing stands before it to
        // join.
        std::string line = i == 0 ? "" : DisplayText(c.link == Link::Or ? 127 : 103) + " ";
        line += f ? f->caption : c.field;
        // An operator's enum value is also the number of its display text, so renumbering Op would
        // change the wording here.
        line += " " + DisplayText(static_cast<Long>(c.op));
        if (c.op != Op::Checked && c.op != Op::NotChecked)
            line += " " + QuoteText(c.value);
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<std::string> WizardModel::SavedDescriptions() const {
    std::vector<std::string> out;
    for (const auto& q : SavedQueries(setId_))
        out.push_back(q.description);
    return out;
}

bool WizardModel::Load(std::string_view description) {
    // Trailing blanks and letter case do not count in the match. The first query that matches
    // decides: if it cannot be used, the loop stops and the refusal follows.
    const std::string wanted(RTrim(description));
    for (const auto& q : SavedQueries(setId_)) {
        if (Upper(q.description) != Upper(wanted))
            continue;
        auto conditions = LoadConditions(q.conditions);
        // Every condition must name a field of this window (a set is shared by windows
        // with different fields) and make a filter here.
        if (!conditions || !BuildFilter(queue_, *conditions).ok())
            break;
        // The old conditions are replaced only here, after both checks, so a refusal leaves them
        // whole.
        conditions_ = std::move(*conditions);
        return true;
    }
    Refuse(31, 32);
    return false;
}

bool WizardModel::Save(std::string_view description) {
    const std::string text(RTrim(description));
    // Refused without a message; the window beeps on false.
    if (text.empty() || conditions_.empty())
        return false;
    return SaveQuery(setId_, {text, StoreConditions(conditions_)});
}

bool WizardModel::Remove(std::string_view description) {
    return RemoveQuery(setId_, description);
}

bool WizardModel::Finish(std::string& filter) const {
    auto built = BuildFilter(queue_, conditions_);
    // An empty list is refused whatever BuildFilter makes of it. A filter of exactly 1024
    // characters passes, one of 1025 does not.
    if (conditions_.empty() || !built.ok() || built.filter.size() > kFilterSize) {
        Refuse(33, 34);
        return false;
    }
    filter = std::move(built.filter);
    return true;
}

int QueryWizard(const FieldsQueue& queue, std::string_view setId, std::string& filter,
                int /*options*/) {
    WizardModel model(queue, setId);
    // The runner or window writes here rather than into the caller's filter, which therefore stays
    // as it was on Cancel.
    std::string result;
    const bool done = Runner() ? Runner()(model, result) : RunWizardWindow(model, result);
    LastResponse() = done ? 1 : 0;
    if (done)
        filter = std::move(result);
    return LastResponse();
}

Long Response() {
    return LastResponse();
}

WizardRunner SetWizardRunner(WizardRunner runner) {
    // The old runner is handed back so that a test can put it in place again afterwards.
    return std::exchange(Runner(), std::move(runner));
}

} // namespace rt::querywiz
