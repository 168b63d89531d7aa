// The standard and brief song lists over the whole song file.
#include "reports/song_lists.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/text_helpers.h"
#include "core/warnings.h"
#include "reports/criteria.h"
#include "reports/display_strings.h"
#include "reports/report_fonts.h"
#include "reports/report_frame.h"
#include "reports/view_source.h"
#include "runtime/base/datetime.h"
#include "runtime/base/text.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"

namespace tdp {

std::vector<std::string> SelectedFoldings();

namespace {

const rt::Key& KeyOf(SongListOrder order) {
    switch (order) {
    case SongListOrder::Artist:
        return TUN_SongsByArtist;
    case SongListOrder::Album:
        return TUN_SongsByAlbum;
    case SongListOrder::Title:
        return TUN_SongsByTitle;
    case SongListOrder::Media:
        return TUN_SongsByMedia;
    case SongListOrder::BPM:
        return TUN_KEYBEATSPERMINUTE;
    case SongListOrder::UDK:
        return TUN_SONGSBYUSERDEFINEDKEY;
    case SongListOrder::ChartNumber:
        return TUN_SONGSBYCHARTNUMBER;
    case SongListOrder::Category:
        break;
    }
    return TUN_SONGSBYCATEGORY;
}

const char* LeadField(SongListOrder order) {
    switch (order) {
    case SongListOrder::Artist:
        return "TUN:Artist";
    case SongListOrder::Album:
        return "TUN:Album";
    case SongListOrder::Title:
        return "TUN:Title";
    case SongListOrder::Media:
        return "TUN:Media";
    case SongListOrder::BPM:
        return "TUN:BeatsPerMinute";
    case SongListOrder::UDK:
        return "TUN:UserDefinedKeyField";
    case SongListOrder::ChartNumber:
        return "TUN:ChartNumber";
    case SongListOrder::Category:
        break;
    }
    return "TUN:Artist";
}

std::string Noun(SongListOrder order) {
    switch (order) {
    case SongListOrder::BPM:
        return "BPMs";
    case SongListOrder::UDK:
        return rt::Lower(std::string(rt::RTrim(tdp::UDKPrompt.str()))) + "s";
    case SongListOrder::ChartNumber:
        return "chart numbers";
    case SongListOrder::Category:
        return "artists";
    case SongListOrder::Artist:
        return "artists";
    case SongListOrder::Album:
        return "albums";
    case SongListOrder::Title:
        return "titles";
    case SongListOrder::Media:
        break;
    }
    return "media";
}

// Whether the criteria leave songs out: "Selected" with a start text.
bool Selecting() {
    return tdp::SelectedOrAll == std::string_view("Selected") &&
           !rt::RTrim(ReportSelection.str()).empty();
}

// The view holds every condition the database can test, so that only the songs that pass
// are read: what makes a song one the list accepts (the chosen category, the skip rule),
// BPM above 0, and the selection when its field is text. A start text on a number is no
// test the database makes exactly; the print test makes it song by song.
class SongListSource : public RecordSource {
public:
    SongListSource(SongListOrder order, bool brief, rt::Date runDate)
        : order_(order), view_(Tunedeck), row_(names_), runDate_(runDate) {
        rt::BindFields(names_, Tunedeck);
        names_.Bind("ReportSelection", ReportSelection);
        view_.Order(KeyOf(order));
        if (order == SongListOrder::Category) {
            // The chosen category stays in the categories' buffer: the
            // filter reads it from there.
            rt::BindFields(names_, Categories);
            accepted_ = "TUN:CategoryID = CAT:CategoryID";
        } else if (!brief && order != SongListOrder::ChartNumber) {
            rt::BindFields(names_, Categories);
            view_.Join(Categories, CAT_KeyCategoryID, {Tunedeck.Decl().FieldIndex("CategoryID")});
        }
        if (order == SongListOrder::Artist || order == SongListOrder::Title ||
            order == SongListOrder::BPM)
            accepted_ = BothFilters(accepted_, kSkipRule); // songs not to be played stay out
        const std::string printed =
            BothFilters(accepted_, order == SongListOrder::BPM ? "TUN:BeatsPerMinute > 0" : "");
        int rc = 0;
        if (Selecting()) {
            // The selected songs lie in one range of the key when its lead is the field tested.
            const std::string start = SelectedStart();
            ranged_ = !start.empty() &&
                      view_.StartsWith(Tunedeck.Decl().FieldIndex(LeadField(order)), start);
            rc = Use(BothFilters(printed, std::string("BEGINSWITH(UPPER(") + LeadField(order) +
                                              "), UPPER(ReportSelection))"));
            selectionInView_ = rc == 0 && view_.FilterRunsInSql();
        }
        if (!selectionInView_)
            rc = Use(printed);
        filtered_ = printed != accepted_ || selectionInView_;
        if (rc != 0) {
            tdp::ShowWarningPlain(36);
            failed_ = true;
        }
    }

    // A walk kept to the selection's range goes over that range's songs alone; where the
    // range is wider than the selection (it stops at an I), the songs of each way the
    // selection folds are counted instead, each an index range of its own.
    long Total() override {
        if (!ranged_ || failed_)
            return static_cast<long>(Tunedeck.Records());
        long long span = 0;
        const std::vector<std::string> starts = SelectedFoldings();
        for (const std::string& start : starts) {
            rt::View probe(Tunedeck);
            probe.Order(KeyOf(order_));
            const long long n = probe.StartsWith(Tunedeck.Decl().FieldIndex(LeadField(order_)),
                                                 start) && probe.Open() == 0
                                    ? probe.Span()
                                    : -1;
            if (n < 0) {
                span = -1;
                break;
            }
            span += n;
        }
        if (starts.empty() || span < 0)
            span = view_.Span();
        return static_cast<long>(span >= 0 ? span : Tunedeck.Records());
    }

    bool Fetch() override {
        // A view that did not open never reads everything unfiltered.
        const int err = failed_ ? 37 : view_.Next();
        if (err == 33)
            return false;
        if (err != 0) {
            tdp::ShowWarningFor(35, "Tunedeck");
            return false;
        }
        row_.Take();
        if (order_ == SongListOrder::ChartNumber) {
            // The display title works on a copy: the song's own skips flag
            // is not the report's to change.
            rt::Byte skips = TUN.Skips;
            row_.Put(kDisplayTitleField,
                     rt::Value(tdp::SongDisplayTitle(TUN.Title.str(), TUN.Mix.str(), skips)));
        }
        return true;
    }

    // The view found no song to print: one the list accepts may still be there.
    bool AcceptsAny() override {
        if (failed_ || !filtered_)
            return false;
        rt::View probe(Tunedeck);
        probe.Order(KeyOf(order_));
        return probe.Filter(accepted_, names_) == 0 && probe.Open() == 0 && probe.Next() == 0;
    }

    bool PrintTest() override {
        return selectionInView_ || SelectedTest(row_.Get(LeadField(order_)).ToText());
    }

    rt::Value Field(std::string_view name) override {
        if (name == kRunDateField)
            return rt::Value(static_cast<std::int64_t>(runDate_));
        return row_.Get(name);
    }

private:
    // An empty filter also takes back one tried before.
    int Use(const std::string& filter) {
        if (view_.Filter(filter, names_) != 0)
            return 36;
        return view_.Open();
    }

    SongListOrder order_;
    rt::Bindings names_;
    rt::View view_;
    // The song as it was read: it prints in the next tick, when other windows may have read
    // other songs into the shared buffer.
    KeptRow row_;
    rt::Date runDate_;
    std::string accepted_;
    bool ranged_ = false;          // the walk keeps to the selection's range of the key
    bool filtered_ = false;        // the view leaves out more than the list accepts
    bool selectionInView_ = false; // the database tests the selection
    bool failed_ = false;
};

// The custom-font key part of a list, empty when it has none.
std::string FontKey(SongListOrder order, bool brief) {
    switch (order) {
    case SongListOrder::BPM:
        return "TUN:SongsByBPM";
    case SongListOrder::UDK:
        return brief ? "" : "TUN:SongsByUDK";
    case SongListOrder::ChartNumber:
        return "";
    case SongListOrder::Category:
        return "ByCategory";
    default:
        // The brief list by album has no font keys of its own in the
        // designs; it takes the same kind of keys as its siblings so the
        // tick box works for every list.
        return "TUN:" + Tunedeck.Decl().keys[KeyOf(order).index].name;
    }
}

} // namespace

bool SelectedTest(std::string_view value) {
    if (!(tdp::SelectedOrAll == std::string_view("Selected")))
        return true;
    const std::string selection = rt::Upper(std::string(rt::RTrim(ReportSelection.str())));
    if (selection.empty())
        return true;
    return rt::Upper(std::string(value)).rfind(selection, 0) == 0;
}

// The folded forms every value the selection passes starts with, one for each way its upper
// case folds back (an I is i or ı); none when a letter folds apart in some other way or there
// would be more than 16.
std::vector<std::string> SelectedFoldings() {
    std::vector<std::string> out{""};
    const std::string upper = rt::Upper(rt::RTrim(ReportSelection.str()));
    const std::size_t chars = rt::CharCount(upper);
    for (std::size_t i = 0; i < chars; ++i) {
        const std::string one(rt::CutChars(upper, i + 1).substr(rt::BytesForChars(upper, i)));
        const bool plain = !rt::FoldedStartOfUpper(one).empty();
        if (!plain && one != "I")
            return {};
        std::vector<std::string> next;
        for (const std::string& start : out) {
            next.push_back(start + (plain ? rt::FoldCase(one) : "i"));
            if (!plain)
                next.push_back(start + "ı");
        }
        if (next.size() > 16)
            return {};
        out = std::move(next);
    }
    return out;
}

std::string SelectedStart() {
    if (!(tdp::SelectedOrAll == std::string_view("Selected")))
        return {};
    return rt::FoldedStartOfUpper(rt::RTrim(ReportSelection.str()));
}

std::unique_ptr<RecordSource> OpenSongList(SongListOrder order, bool brief, rt::Date runDate) {
    return std::make_unique<SongListSource>(order, brief, runDate);
}

void ReportSongList(SongListOrder order, bool brief) {
    tdp::ProcedureScope scope;
    PrepareReportTexts();
    tdp::FileUse categories;
    if (order == SongListOrder::Category && !brief) {
        // The category is chosen first; its files stay taken meanwhile.
        categories.Add(Categories);
        categories.Add(Tunedeck);
        categories.Open();
        tdp::CallRequest = tdp::SelectRequest;
        tdp::CallProcedure(tdp::kBrowseCategories);
        if (tdp::CallResponse != tdp::ResponseCompleted) {
            scope.Respond(tdp::ResponseCancelled);
            return;
        }
    }
    if (!brief) {
        if (!ReportCriteria(Noun(order))) {
            scope.Respond(tdp::ResponseCancelled);
            return;
        }
        if (tdp::ReportStyle == std::string_view("Brief")) {
            ReportSongList(order, true);
            scope.Respond(tdp::ResponseCancelled);
            return;
        }
    }
    tdp::FileUse files;
    if ((!brief && order != SongListOrder::ChartNumber) || order == SongListOrder::Category)
        files.Add(Categories);
    files.Add(Tunedeck);
    files.Open();

    ReportJob job;
    const std::string udk = tdp::UDKPrompt.str();
    job.model = brief ? BriefSongList(order, udk) : StandardSongList(order, udk);
    if (order == SongListOrder::Category) {
        job.model.title = CategoryTitle(CAT.Category.str());
        job.model.bands[0].controls[0].text = job.model.title;
    }
    job.preview = tdp::ReportPreviewFlag != 0;
    const rt::Date today = rt::Today();
    job.open = [order, brief, today] { return OpenSongList(order, brief, today); };
    const std::string part = FontKey(order, brief);
    const std::string fontKey = part.empty() ? "" : std::string(brief ? "Brief" : "Print") + part;
    job.onOpen = [fontKey](rt::print::ReportModel& m) {
        rt::print::ReplaceDatePictures(m, tdp::DateFormat.str());
        if (ReportCustomFont && !fontKey.empty())
            ChooseCustomFont(m, fontKey);
    };
    scope.Respond(RunReportJob(job));
}

} // namespace tdp
