// The query wizard, its buttons and Copy, as the song and album browses share them.
#include "engines/browse_query.h"

#include "core/query_fields.h"
#include "core/start.h"
#include "runtime/base/message.h"
#include "runtime/querywiz/wizard.h"
#include "runtime/ui/window.h"

#include <string>

namespace tdp {

BrowseQuery::BrowseQuery(std::string_view descriptor, std::string_view set, int queryButton,
                         int resetButton)
    : set_(set), queryButton_(queryButton), resetButton_(resetButton) {
    // Runs after the member initialisers, so an error written here is not overwritten by the
    // field's default of 0.
    QueryFieldSetUp(fields_, queryError_, descriptor, set);
}

BrowseQuery::~BrowseQuery() = default;

void BrowseQuery::Attach(BrowseEngine& engine, rt::Window& w) {
    Attach(engine);
    // The window is held by reference and must outlive every later call of onEnable.
    onEnable = [&w](int control, bool enabled) { w.Enable(control, enabled); };
    // Needs engine_ set, since the state of Reset is read from the filter in force.
    PublishButtons();
}

int BrowseQuery::ApplyQuery(std::string_view filter) {
    return engine_->SetQuery(filter);
}

std::string BrowseQuery::QueryText() const {
    return engine_->Query();
}

void BrowseQuery::PublishButtons() {
    if (!onEnable)
        return;
    onEnable(queryButton_, QueryEnabled());
    onEnable(resetButton_, ResetEnabled());
}

void BrowseQuery::Query() {
    if (!QueryEnabled())
        return;
    engine_->ReadCurrent();
    rt::querywiz::SetSavedQueryFile(QueryWizardFileName.str());
    // The wizard works on a copy. The filter in force changes only if the wizard answers with a
    // non-zero response; a cancel goes to QueryCancelled instead.
    std::string filter = QueryText();
    rt::querywiz::QueryWizard(fields_, set_, filter, 0);
    if (rt::querywiz::Response() != 0)
        ApplyQuery(filter);
    else
        QueryCancelled();
    PublishButtons();
}

void BrowseQuery::ResetQuery() {
    engine_->ReadCurrent();
    ApplyQuery("");
    PublishButtons();
}

void BrowseQuery::Copy() {
    // The highlighted record may be gone by now. Then the page is refreshed and nothing is copied,
    // so CopyCurrent can count on a record having been read.
    if (!engine_->ReadCurrent()) {
        engine_->Refresh(false);
        return;
    }
    CopyCurrent();
}

} // namespace tdp
