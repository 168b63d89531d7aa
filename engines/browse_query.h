// What the song and album browses share beside the browse engine: the query wizard over a
// query set with its Query and Reset buttons enabled as the query allows, and Copy.
//
// The fields are prepared once, when the browse is made (QueryFieldSetUp); an error there is shown once and
// leaves the query buttons off for the window's life. Reset is on while a query is in force.
// A browse says how a filter is put in force (ApplyQuery), which one is (QueryText), what a
// cancelled wizard leaves behind and what its copy does; the engine's own query serves by
// default.
#pragma once

#include "engines/browse_engine.h"
#include "runtime/querywiz/fields.h"

#include <functional>
#include <string>
#include <string_view>

namespace rt {
class Window;
}

namespace tdp {

class BrowseQuery {
public:
    // `descriptor`: the fields offered, under the query set `set`; `queryButton` and
    // `resetButton`: the window's buttons that follow the query.
    BrowseQuery(std::string_view descriptor, std::string_view set, int queryButton,
                int resetButton);
    virtual ~BrowseQuery();
    BrowseQuery(const BrowseQuery&) = delete;
    BrowseQuery& operator=(const BrowseQuery&) = delete;

    void Attach(BrowseEngine& engine) { engine_ = &engine; }
    // The same, with the window whose buttons follow; shows their states at once.
    void Attach(BrowseEngine& engine, rt::Window& w);
    // The window's button states follow (control, enabled).
    std::function<void(int control, bool enabled)> onEnable;

    // The buttons: the wizard over the filter in force; no filter; a copy of the highlighted
    // record (with none, the page is only refreshed).
    void Query();
    void ResetQuery();
    void Copy();

    // Puts a filter in force ("" none); 0, or the error when it cannot be used.
    virtual int ApplyQuery(std::string_view filter);
    // The filter in force.
    virtual std::string QueryText() const;

    rt::Long QueryError() const { return queryError_; }
    bool QueryEnabled() const { return queryError_ == 0; }
    bool ResetEnabled() const { return queryError_ == 0 && !QueryText().empty(); }
    const rt::querywiz::FieldsQueue& QueryFields() const { return fields_; }
    // Pushes the states of Query and Reset to the window.
    void PublishButtons();

protected:
    // The wizard was left without a filter.
    virtual void QueryCancelled() {}
    // The copy of the record the engine has read.
    virtual void CopyCurrent() = 0;

    BrowseEngine* engine_ = nullptr;

private:
    std::string set_;
    int queryButton_;
    int resetButton_;
    rt::querywiz::FieldsQueue fields_;
    rt::Long queryError_ = 0;
};

} // namespace tdp
