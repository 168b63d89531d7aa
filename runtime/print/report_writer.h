// The page flow of a report run: bands in, pages (display lists) out.
//
// The first band printed opens the first page. A page starts with its page
// header and page footer (both at their fixed places, so a single pass
// knows the page number); flowing bands go down the body area and a band
// that does not fit starts a new page. Bands never split.
//
// Groups: every group header and group footer names a field. Printing a
// detail whose group values differ from the previous detail's first prints
// the footers of the groups that end (innermost first, with the values the
// previous detail had), then the headers of the groups that begin
// (outermost first). A group header marked keep-together moves to the next
// page with the first detail line when they do not both fit. Close prints
// the last footers and the closing band (only when a detail was printed).
//
// Totals: a field control of a group footer or the closing band that totals (Control::total)
// shows the count, sum or duration of its field over the detail lines of the group that
// ended (of the whole run); a footer starts its totals afresh. A detail control that
// suppresses repeats prints blank while it would repeat the line above it; a new page or a
// group break shows it again.
//
// Field controls read their value by name from the value source; the name
// kPageField is answered by the writer with the page number.
#pragma once

#include "runtime/base/picture.h"
#include "runtime/base/value.h"
#include "runtime/print/pages.h"

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace rt::print {

inline constexpr std::string_view kPageField = "Report:Page";

class ReportWriter {
public:
    using Values = std::function<rt::Value(std::string_view field)>;

    ReportWriter(const ReportModel& model, Values values);

    // A member's own formatting of a field value (e.g. a date field that
    // may hold a bare year); nullopt leaves it to the control's picture.
    using Formatter = std::function<std::optional<std::string>(const Control&, const rt::Value&)>;
    void SetFormatter(Formatter formatter) { formatter_ = std::move(formatter); }

    // Prints a detail band (the first detail band when `name` is empty),
    // with the group breaks it brings. False when there is no such band.
    bool PrintDetail(std::string_view name = {});
    // Prints any flowing band as it stands (no group logic).
    void PrintBand(const Band& band);
    // Ends the current page; the next band starts a new one.
    void EndPage();
    // Ends the run: last group footers, the closing band, the last page.
    void Close();

    bool Opened() const { return !pages_.empty(); }
    int DetailsPrinted() const { return details_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    const Pages& PagesSoFar() const { return pages_; }
    Pages TakePages() { return std::move(pages_); }

private:
    void StartPage();
    bool Fits(Mils height) const;
    void Place(const Band& band, Mils top, const Values& values);
    rt::Value Read(const Values& values, std::string_view field) const;
    void CacheFooterValues();
    void PrintFooter(size_t group);
    void Tally();
    std::string TotalText(const Control& c) const;
    void PlaceCheck(Page& page, const Control& c, const Item& base, const Values& values);

    const ReportModel& model_;
    Values values_;
    Formatter formatter_;
    Pages pages_;
    bool pageOpen_ = false;
    Mils y_ = 0;
    int details_ = 0;
    bool closed_ = false;
    std::vector<const Band*> headers_;
    std::vector<const Band*> footers_;
    std::vector<rt::Value> groupValues_;
    // Per footer, the values its fields had at the last detail.
    std::vector<std::map<std::string, rt::Value, std::less<>>> footerValues_;
    std::unordered_map<const Control*, std::shared_ptr<const FontSpec>> fonts_;
    // Each field control's picture as parsed for the last line it printed.
    struct Parsed {
        std::string text;
        std::optional<rt::Picture> picture;
    };
    std::unordered_map<const Control*, Parsed> pictures_;
    const rt::Picture* PictureOf(const Control& c);
    struct Sum {
        std::int64_t count = 0;
        std::int64_t sum = 0;
    };
    std::map<const Control*, Sum> totals_;
    std::map<const Control*, std::string> lastShown_; // detail controls that suppress repeats
};

} // namespace rt::print
