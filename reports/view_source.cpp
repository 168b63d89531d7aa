// The table-driven record source of the list reports.
#include "reports/view_source.h"

#include "core/settings.h"
#include "core/warnings.h"
#include "reports/criteria.h"
#include "reports/song_list_layouts.h"
#include "reports/song_lists.h"
#include "runtime/base/text.h"
#include "runtime/expr/expr.h"
#include "runtime/querywiz/wizard.h"

namespace tdp {

namespace {

// Whether the criteria leave records out: "Selected" with a start text.
bool Selecting() {
    return tdp::SelectedOrAll == std::string_view("Selected") &&
           !rt::RTrim(ReportSelection.str()).empty();
}

} // namespace

std::string BothFilters(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return a.empty() ? b : a;
    return "(" + a + ") AND (" + b + ")";
}

ViewSource::ViewSource(ViewSpec spec) : spec_(std::move(spec)), view_(*spec_.file), row_(names_) {
    for (rt::DataFile* f : spec_.bound)
        rt::BindFields(names_, *f);
    names_.Bind("ReportSelection", ReportSelection);
    names_.Bind("SelectedOrAll", tdp::SelectedOrAll);
    view_.Order(spec_.order);
    for (const ViewSpec::Join& j : spec_.joins) {
        std::vector<int> parents;
        for (const std::string& f : j.parentFields)
            parents.push_back(spec_.file->Decl().FieldIndex(f));
        view_.Join(*j.file, j.key, parents, j.many);
    }
    if (!spec_.selectField.empty())
        row_.Keep(spec_.selectField);
    if (!QueryOffered()) {
        tdp::ShowWarningPlain(36);
        failed_ = true;
        return;
    }
    accepted_ = BothFilters(spec_.filter, spec_.skipRule ? kSkipRule : "");
    accepted_ = BothFilters(accepted_, rt::Trim(spec_.query).empty() ? "" : spec_.query);
    int rc = 0;
    if (Selecting() && !spec_.selectField.empty()) {
        // The selected records lie in one range of the key when its lead is the field tested.
        const std::string start = SelectedStart();
        ranged_ = !start.empty() &&
                  view_.StartsWith(spec_.file->Decl().FieldIndex(spec_.selectField), start);
        rc = Use(BothFilters(accepted_, "BEGINSWITH(UPPER(" + spec_.selectField +
                                            "), UPPER(ReportSelection))"));
        selectionInView_ = rc == 0 && view_.FilterRunsInSql();
    }
    if (!selectionInView_)
        rc = Use(accepted_);
    filtered_ = selectionInView_;
    if (rc != 0) {
        tdp::ShowWarningPlain(36);
        failed_ = true;
    }
}

// A query from the wizard names only the fields offered; a typed or saved one may name
// others, or be longer than the wizard takes.
bool ViewSource::QueryOffered() const {
    const std::string query(rt::Trim(spec_.query));
    if (query.empty())
        return true;
    if (spec_.query.size() > rt::querywiz::kFilterSize || !spec_.offered)
        return false;
    rt::Bindings offered;
    for (const rt::querywiz::QueryField& f : spec_.offered->fields) {
        const bool text = f.kind == rt::querywiz::FieldKind::Text;
        offered.Bind(f.name, text ? rt::NameKind::Text() : rt::NameKind::Number(),
                     [text] { return text ? rt::Value(std::string()) : rt::Value(0); });
    }
    return rt::Parse(query, offered).ok();
}

int ViewSource::Use(const std::string& filter) {
    if (view_.Filter(filter, names_) != 0)
        return 36;
    return view_.Open();
}

void ViewSource::Keep(const rt::print::ReportModel& model) {
    for (const rt::print::Band& b : model.bands)
        for (const rt::print::Control& c : b.controls)
            if (c.kind == rt::print::ControlKind::Field && names_.IsBound(c.field))
                row_.Keep(c.field);
}

// A walk kept to the selection's range goes over that range's records alone.
long ViewSource::Total() {
    const long long span = ranged_ && !failed_ ? view_.Span() : -1;
    return static_cast<long>(span >= 0 ? span : spec_.file->Records());
}

bool ViewSource::Fetch() {
    // A view that did not open never reads everything unfiltered.
    const int err = failed_ ? 37 : view_.Next();
    if (err == 33)
        return false;
    if (err != 0) {
        tdp::ShowWarningFor(35, spec_.readSubject);
        return false;
    }
    row_.Take();
    for (const ViewSpec::Computed& c : spec_.computed)
        row_.Put(c.name, c.value());
    return true;
}

// The view found no record to print: one the report accepts may still be there.
bool ViewSource::AcceptsAny() {
    if (failed_ || !filtered_)
        return false;
    rt::View probe(*spec_.file);
    probe.Order(spec_.order);
    for (const ViewSpec::Join& j : spec_.joins) {
        std::vector<int> parents;
        for (const std::string& f : j.parentFields)
            parents.push_back(spec_.file->Decl().FieldIndex(f));
        probe.Join(*j.file, j.key, parents, j.many);
    }
    return probe.Filter(accepted_, names_) == 0 && probe.Open() == 0 && probe.Next() == 0;
}

bool ViewSource::PrintTest() {
    if (selectionInView_ || spec_.selectField.empty())
        return true;
    return SelectedTest(row_.Get(spec_.selectField).ToText());
}

rt::Value ViewSource::Field(std::string_view name) {
    if (name == kRunDateField)
        return rt::Value(static_cast<std::int64_t>(spec_.runDate));
    return row_.Get(name);
}

} // namespace tdp
