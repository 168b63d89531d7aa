// The query wizard: the user builds conditions over a window's fields, may keep them as a
// saved query of the window's set or take one back, and finishes with a filter text that
// the window's view evaluates (QueryWizard, TC_QWIZARD).
//
// WizardModel is the wizard without its window: the conditions, the saved queries and the
// filter, with every refusal the window shows. The window (RunWizardWindow) only edits a
// model; tests drive a model directly, or stand in for the window (SetWizardRunner).
#pragma once

#include "runtime/querywiz/fields.h"
#include "runtime/querywiz/query.h"
#include "runtime/querywiz/saved.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::querywiz {

// The longest filter text a window takes.
inline constexpr std::size_t kFilterSize = 1024;

class WizardModel {
public:
    WizardModel(const FieldsQueue& queue, std::string_view setId);

    const FieldsQueue& Queue() const { return queue_; }
    const std::string& SetId() const { return setId_; }
    const std::vector<Condition>& Conditions() const { return conditions_; }

    // A new condition; false (nothing added) when it does not fit its field.
    bool Add(const Condition& condition);
    void Remove(std::size_t index);
    void Clear() { conditions_.clear(); }
    // The conditions as the user reads them: "Artist Begins With 'Ab'", one per line.
    std::vector<std::string> Lines() const;

    // The set's saved queries, by description.
    std::vector<std::string> SavedDescriptions() const;
    // Takes a saved query in place of the conditions. A query that cannot be read, or that
    // names a field or operator this window does not offer, is refused with the wizard's
    // load-error message and leaves the conditions as they were.
    bool Load(std::string_view description);
    // Keeps the conditions under the description (replacing one of that description).
    bool Save(std::string_view description);
    bool Remove(std::string_view description);

    // Finish: the filter of the conditions into `filter`; a query that makes no filter, or
    // one longer than kFilterSize, is refused with the invalid-query message.
    bool Finish(std::string& filter) const;

private:
    const FieldsQueue& queue_;
    std::string setId_;
    std::vector<Condition> conditions_;
};

// The wizard (TC_QWIZARD): on Finish, `filter` holds the new filter and the result (and
// Response()) is 1; on Cancel both the filter and the window stay as they were and it is 0.
// `options` is kept for the callers' sake; the wizard offers the same in every case.
int QueryWizard(const FieldsQueue& queue, std::string_view setId, std::string& filter,
                int options = 0);
// TCQW:Response: the result of the last QueryWizard.
Long Response();

// Control numbers of the wizard's window.
enum WizardControl : int {
    kFieldPrompt = 1,
    kField,
    kOpPrompt,
    kOp,
    kValuePrompt,
    kValue,
    kChoice,
    kCaseSensitive,
    kAnd,
    kOr,
    kQueryPrompt,
    kQuery,
    kDelete,
    kSavedPrompt,
    kSaved,
    kLoad,
    kDescriptionPrompt,
    kDescription,
    kSave,
    kRemove,
    kHint,
    kFinish,
    kCancel,
};

// Shows the wizard's window over the model; true on Finish with `filter` set.
bool RunWizardWindow(WizardModel& model, std::string& filter);

// Stands in for the window (tests); an empty runner restores the window. Returns the one
// that was in place.
using WizardRunner = std::function<bool(WizardModel& model, std::string& filter)>;
WizardRunner SetWizardRunner(WizardRunner runner);

} // namespace rt::querywiz
