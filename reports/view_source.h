// The records of a list report over a view, described by a table: the main file in a key
// order, outer joins, the member's own filter, the skip rule, the query the user built, the
// selection of the criteria on one field, and values worked out for each row. Every row is
// kept as it was read (kept_row.h), so a page never shows a record another window read in
// the meantime.
//
// The view holds what the database can test (filter, skip rule, query, and the selection
// when its field is text); what it cannot test is tested row by row. A query longer than
// the wizard's 1,024 characters, or one naming a field the report does not offer, is
// refused like one the view cannot use: warning 36, then 35 at the first read, and nothing
// prints.
#pragma once

#include "reports/kept_row.h"
#include "reports/report_run.h"
#include "runtime/base/datetime.h"
#include "runtime/data/view.h"
#include "runtime/querywiz/fields.h"

#include <functional>
#include <string>
#include <vector>

namespace tdp {

// Songs marked as not to be played: an artist holding "(*)" or a title holding "(Skips)"
// (letter case as written), or either flag set.
inline constexpr const char* kSkipRule = "NOT CONTAINS(TUN:Artist, '(*)') AND "
                                         "NOT CONTAINS(TUN:Title, '(Skips)') AND TUN:Skips = 0 "
                                         "AND TUN:DoNotPlay = 0";

// "(a) AND (b)", or the one that is not blank.
std::string BothFilters(const std::string& a, const std::string& b);

struct ViewSpec {
    struct Join {
        rt::DataFile* file;
        rt::Key key;
        std::vector<std::string> parentFields; // fields of the main file ("CategoryID")
        bool many = false;
    };
    // A value worked out from the record buffers right after each read.
    struct Computed {
        std::string name;
        std::function<rt::Value()> value;
    };

    rt::DataFile* file = nullptr;
    rt::Key order;
    std::vector<Join> joins;
    // Files whose fields the filters may name: those of the view, and records in memory
    // (the chosen category) that the member's filter compares against.
    std::vector<rt::DataFile*> bound;
    std::string filter; // the member's own condition
    bool skipRule = false;
    std::string query; // the query wizard's filter; blank: none
    // The names a query may use; null: no query is offered.
    const rt::querywiz::FieldsQueue* offered = nullptr;
    std::string selectField; // tested by "Selected"; blank: none
    std::string readSubject; // the file a read error names
    rt::Date runDate = 0;
    std::vector<Computed> computed;
};

class ViewSource : public RecordSource {
public:
    explicit ViewSource(ViewSpec spec);

    long Total() override;
    bool Fetch() override;
    bool AcceptsAny() override;
    bool PrintTest() override;
    rt::Value Field(std::string_view name) override;

    // Keeps these names from the first row on (the fields a layout prints).
    void Keep(const rt::print::ReportModel& model);

private:
    int Use(const std::string& filter);
    bool QueryOffered() const;

    ViewSpec spec_;
    rt::Bindings names_;
    rt::View view_;
    KeptRow row_;
    std::string accepted_;
    bool ranged_ = false;          // the walk keeps to the selection's range of the key
    bool filtered_ = false;        // the view leaves out more than the report accepts
    bool selectionInView_ = false; // the database tests the selection
    bool failed_ = false;
};

} // namespace tdp
