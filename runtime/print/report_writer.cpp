// The page flow of a report run: bands in, pages out.
#include "runtime/print/report_writer.h"

#include "runtime/base/picture.h"
#include "runtime/base/text.h"

#include <algorithm>

namespace rt::print {

namespace {

// If either value is text, both are compared as text; two numbers are compared as reals, so their
// stored kinds need not match.
bool SameValue(const rt::Value& a, const rt::Value& b) {
    if (a.IsText() || b.IsText())
        return a.ToText() == b.ToText();
    return a.ToReal() == b.ToReal();
}

// The footer of a group: the footer naming the same field, else none.
const Band* FooterFor(const ReportModel& model, const Band& header) {
    for (const auto& b : model.bands) {
        if (b.kind == BandKind::GroupFooter && b.groupField == header.groupField)
            return &b;
    }
    return nullptr;
}

} // namespace

// Builds two parallel lists, headers_ and footers_, outermost group first; at each index one of
// the two may be null, but not both. They hold pointers into the model's bands, so the model must
// outlive the writer and its band list must not change meanwhile.
ReportWriter::ReportWriter(const ReportModel& model, Values values)
    : model_(model), values_(std::move(values)) {
    // Groups are taken from the headers; a footer without a header still
    // breaks on its field.
    for (const auto& b : model_.bands) {
        if (b.kind == BandKind::GroupHeader) {
            headers_.push_back(&b);
            footers_.push_back(FooterFor(model_, b));
        }
    }
    // A footer not paired above becomes a group of its own, inside the others because it is
    // appended. This also takes in a second footer for the same field, as FooterFor returns only
    // the first.
    for (const auto& b : model_.bands) {
        if (b.kind != BandKind::GroupFooter)
            continue;
        bool known = false;
        for (const Band* f : footers_)
            known = known || f == &b;
        if (!known) {
            headers_.push_back(nullptr);
            footers_.push_back(&b);
        }
    }
    footerValues_.resize(footers_.size());
}

// The page count doubles as the current page number, since StartPage adds the page before it
// places anything. Without a value source a field reads as an empty value.
rt::Value ReportWriter::Read(const Values& values, std::string_view field) const {
    if (field == kPageField)
        return rt::Value(static_cast<std::int64_t>(pages_.size()));
    return values ? values(field) : rt::Value();
}

void ReportWriter::StartPage() {
    Page page;
    // Room for as many items as the page before took: a list's pages are much alike.
    if (!pages_.empty())
        page.items.reserve(pages_.Last().items.size());
    page.paper = model_.paper;
    page.number = static_cast<int>(pages_.size()) + 1;
    // The page must be in the list before the bands are placed: Place writes to the last page, and
    // the page field counts the pages.
    pages_.push_back(std::move(page));
    pageOpen_ = true;
    y_ = model_.body.y;
    lastShown_.clear();
    for (const auto& b : model_.bands) {
        // Page headers and footers go to their own fixed tops and leave y_ alone, so the body
        // starts at the same height whatever they hold.
        if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter)
            Place(b, b.top, values_);
    }
}

// Also false when no page is open, so one test covers the first band, a page ended early and a
// full page. With a body from 500 to 10500, a band of 200 still fits at 10300 but not at 10301.
bool ReportWriter::Fits(Mils height) const {
    return pageOpen_ && y_ + height <= model_.body.y + model_.body.h;
}

// Turns a band's controls into page items at `top`, without moving y_; callers do that. The values
// come in as a parameter so that a group footer can be filled from the group that ended.
void ReportWriter::Place(const Band& band, Mils top, const Values& values) {
    Page& page = pages_.Last();
    const Mils left =
        band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter ? 0 : model_.body.x;
    for (const auto& c : band.controls) {
        Item it;
        it.rect = {left + c.rect.x, top + c.rect.y, c.rect.w, c.rect.h};
        it.align = c.align;
        it.rotation = c.rotation;
        it.penWidth = c.penWidth;
        it.penColor = c.penColor;
        switch (c.kind) {
        case ControlKind::Text:
        case ControlKind::Field: {
            it.kind = ItemKind::Text;
            if (c.kind == ControlKind::Text) {
                it.text = c.text;
            } else if (c.total != Total::None) {
                it.text = TotalText(c);
            } else {
                const rt::Value v = Read(values, c.field);
                // The formatter has the first say, then the picture, then the plain text of the
                // value.
                std::optional<std::string> own = formatter_ ? formatter_(c, v) : std::nullopt;
                const rt::Picture* picture = own || c.picture.empty() ? nullptr : PictureOf(c);
                it.text = own ? std::move(*own) : picture ? rt::Format(v, *picture) : v.ToText();
                if (c.suppressRepeats && band.kind == BandKind::Detail) {
                    // The map keeps the last text shown, not the blank, so A, A, A, B prints as A,
                    // blank, blank, B. The first line after a clear has no entry and is shown.
                    auto [at, fresh] = lastShown_.try_emplace(&c, it.text);
                    if (!fresh && at->second == it.text)
                        it.text.clear();
                    else
                        at->second = it.text;
                }
            }
            // The items of one control share a single FontSpec, made at its first use; a later
            // change to the control's font does not reach this run.
            auto& font = fonts_[&c];
            if (!font)
                font = std::make_shared<FontSpec>(c.font ? *c.font : model_.font);
            it.font = font;
            it.filled = !c.transparent;
            it.fill = c.fill;
            it.wrap = c.wrap;
            break;
        }
        case ControlKind::Box:
            it.kind = ItemKind::Box;
            it.filled = c.filled;
            it.fill = c.fill;
            break;
        case ControlKind::Line:
            it.kind = ItemKind::Line;
            break;
        case ControlKind::Image:
            it.kind = ItemKind::Image;
            it.text = c.text;
            it.ownSize = c.ownSize;
            break;
        case ControlKind::Check:
            PlaceCheck(page, c, it, values);
            // PlaceCheck adds its own items, so the base item must not be added as well.
            continue;
        }
        page.items.push_back(std::move(it));
    }
}

// Parsed once, not for every line: a control's picture changes only between runs (a member
// may still set it before a line prints, which parses it again). Null: no picture it knows.
const rt::Picture* ReportWriter::PictureOf(const Control& c) {
    auto [at, fresh] = pictures_.try_emplace(&c);
    Parsed& p = at->second;
    if (fresh || p.text != c.picture) {
        // The text is remembered even when parsing yields nothing, so an unknown picture is not
        // parsed again for each line.
        p.text = c.picture;
        p.picture = rt::ParsePicture(c.picture);
    }
    return p.picture ? &*p.picture : nullptr;
}

// A box of 100 mils with an "X" when the field is not 0, and the text beside it.
void ReportWriter::PlaceCheck(Page& page, const Control& c, const Item& base,
                              const Values& values) {
    auto& font = fonts_[&c];
    if (!font)
        font = std::make_shared<FontSpec>(c.font ? *c.font : model_.font);
    // The side is the height less 20, held between 60 and 100: a height of 90 gives 70, and 150
    // gives 100 with the box 25 below the top.
    const Mils side = std::min<Mils>(100, std::max<Mils>(base.rect.h - 20, 60));
    Item box = base;
    box.kind = ItemKind::Box;
    box.rect = {base.rect.x, base.rect.y + (base.rect.h - side) / 2, side, side};
    box.filled = false;
    box.penWidth = 7;
    page.items.push_back(box);
    const rt::Value v = Read(values, c.field);
    const bool on = v.IsText() ? !rt::RTrim(v.ToText()).empty() : v.ToReal() != 0;
    if (on) {
        Item mark = base;
        mark.kind = ItemKind::Text;
        mark.rect = box.rect;
        mark.align = Align::Center;
        mark.text.assign(1, 'X'); // not a literal: GCC 12 warns falsely of an overlapping copy
        mark.font = font;
        page.items.push_back(mark);
    }
    if (!c.text.empty()) {
        Item label = base;
        label.kind = ItemKind::Text;
        // The label begins 40 mils right of the box: with a side of 100 and a width of 1000 it
        // starts at 140 and is 860 wide. A narrow control gives a width of 0, not a negative one.
        label.rect = {base.rect.x + side + 40, base.rect.y,
                      std::max<Mils>(0, base.rect.w - side - 40), base.rect.h};
        label.align = Align::Left;
        label.text = c.text;
        label.font = font;
        page.items.push_back(label);
    }
}

std::string ReportWriter::TotalText(const Control& c) const {
    const auto at = totals_.find(&c);
    // No entry means nothing was tallied since the group began, which counts as zero.
    const Sum sum = at == totals_.end() ? Sum{} : at->second;
    switch (c.total) {
    case Total::Count:
        return std::to_string(sum.count);
    case Total::Duration:
        return DurationText(sum.sum);
    case Total::Sum:
        return c.picture.empty() ? std::to_string(sum.sum)
                                 : rt::Format(rt::Value(sum.sum), c.picture);
    case Total::None:
        break;
    }
    return {};
}

// Adds the current detail to the totals of all group footers and closing bands. It runs after the
// detail is printed, when the footers of the ended groups have already shown and dropped their
// totals, so the new line counts for the new group.
void ReportWriter::Tally() {
    for (const auto& b : model_.bands) {
        if (b.kind != BandKind::GroupFooter && b.kind != BandKind::Closing)
            continue;
        for (const auto& c : b.controls) {
            if (c.kind != ControlKind::Field || c.total == Total::None)
                continue;
            const rt::Value v = Read(values_, c.field);
            Sum& s = totals_[&c];
            switch (c.total) {
            case Total::Count:
                if (v.IsText() ? !rt::RTrim(v.ToText()).empty() : v.ToReal() != 0)
                    ++s.count;
                break;
            case Total::Duration:
                // A time is hundredths + 1; 0 is no time at all.
                if (v.ToInt() > 0)
                    s.sum += v.ToInt() - 1;
                break;
            case Total::Sum:
                s.sum += v.ToInt();
                break;
            case Total::None:
                break;
            }
        }
    }
}

void ReportWriter::PrintBand(const Band& band) {
    // The break is skipped at the top of the body, where it would only leave an empty page.
    if (band.pageBreakBefore && pageOpen_ && y_ > model_.body.y)
        pageOpen_ = false;
    // Tested once, not in a loop: a band taller than the whole body goes on a fresh page and runs
    // past its end.
    if (!Fits(band.height))
        StartPage();
    Place(band, y_, values_);
    y_ += band.height;
}

bool ReportWriter::PrintDetail(std::string_view name) {
    const Band* detail = model_.Find(BandKind::Detail, name);
    if (!detail || closed_)
        return false;

    // The outermost group whose value changed; every group inside it breaks too.
    std::vector<rt::Value> now;
    now.reserve(headers_.size());
    size_t changed = headers_.size();
    for (size_t i = 0; i < headers_.size(); ++i) {
        const Band* band = headers_[i] ? headers_[i] : footers_[i];
        now.push_back(Read(values_, band->groupField));
        // For the first detail each group counts as changed, and that test comes first because
        // groupValues_ is still empty then. The loop goes on after a change is found, since `now`
        // has to hold a value for each group.
        if (changed == headers_.size() && (details_ == 0 || !SameValue(now[i], groupValues_[i])))
            changed = i;
    }
    if (details_ > 0 && changed < headers_.size())
        lastShown_.clear(); // a new group shows its values again
    if (details_ > 0) {
        // Runs from the innermost group out to `changed`. With groups 0, 1 and 2 and a change in
        // 1, footers 2 and 1 print, then headers 1 and 2 below.
        for (size_t i = headers_.size(); i-- > changed;) {
            if (!footers_[i])
                continue;
            PrintFooter(i);
        }
    }
    // Headers that keep together go with the first detail line.
    Mils keep = 0;
    for (size_t i = changed; i < headers_.size(); ++i) {
        if (headers_[i] && headers_[i]->keepTogether)
            keep += headers_[i]->height;
    }
    // Closing the page here makes the next PrintBand open a new one. Headers of 300 and 200 with a
    // detail of 150 need 650 free.
    if (keep > 0 && !Fits(keep + detail->height))
        pageOpen_ = false;
    for (size_t i = changed; i < headers_.size(); ++i) {
        if (headers_[i])
            PrintBand(*headers_[i]);
    }
    groupValues_ = std::move(now);
    PrintBand(*detail);
    ++details_;
    Tally();
    // Must follow the footers above, which still needed the values of the previous detail.
    CacheFooterValues();
    return true;
}

void ReportWriter::PrintFooter(size_t i) {
    // A footer shows the group that ended: the values of its last detail.
    const auto& cached = footerValues_[i];
    // A field missing from the cache is read live. The page field is never cached, so a footer
    // shows the number of the page it lands on.
    Values previous = [&](std::string_view f) {
        auto it = cached.find(f);
        return it != cached.end() ? it->second : Read(values_, f);
    };
    if (!Fits(footers_[i]->height))
        StartPage();
    Place(*footers_[i], y_, previous);
    y_ += footers_[i]->height;
    // Dropped only after Place has read them. The closing band's totals are not touched, so they
    // cover the whole run.
    for (const auto& c : footers_[i]->controls)
        totals_.erase(&c);
}

void ReportWriter::CacheFooterValues() {
    for (size_t i = 0; i < footers_.size(); ++i) {
        if (!footers_[i])
            continue;
        auto& cache = footerValues_[i];
        for (const auto& c : footers_[i]->controls) {
            if (c.kind == ControlKind::Field && c.field != kPageField)
                cache[c.field] = Read(values_, c.field);
        }
    }
}

void ReportWriter::EndPage() {
    // Only marks the page as ended, so calling this twice in a row adds no blank page.
    pageOpen_ = false;
}

// Works once; afterwards PrintDetail returns false. The footers print from the innermost out,
// before the closing band, whose plain fields are read live rather than from the cache.
void ReportWriter::Close() {
    if (closed_)
        return;
    closed_ = true;
    if (details_ == 0)
        return;
    for (size_t i = footers_.size(); i-- > 0;) {
        if (!footers_[i])
            continue;
        PrintFooter(i);
    }
    if (const Band* closing = model_.Find(BandKind::Closing))
        PrintBand(*closing);
    pageOpen_ = false;
}

} // namespace rt::print
