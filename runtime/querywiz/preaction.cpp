// The query pre-action question.
#include "runtime/querywiz/preaction.h"

#include "runtime/base/message.h"

namespace rt::querywiz {

// Asks with the header's texts, No Query being the default button, and turns every answer but the
// two query ones into PreActionNone.
int TC_QWPREACTION() {
    MessageRequest r;
    r.text = std::string(kPreActionText);
    r.caption = std::string(kPreActionCaption);
    r.icon = Icon::Question;
    r.custom = std::string(kPreActionButtons);
    r.defaultButton = PreActionNone;
    const int answer = Message(r);
    return answer == PreActionWizard || answer == PreActionSaved ? answer : PreActionNone;
}

} // namespace rt::querywiz
