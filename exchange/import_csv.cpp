// Song import: the mapping of file fields to song fields, building a song from a line, and
// the run.
#include "exchange/import_csv.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "core/start.h"
#include "engines/progress_process.h"
#include "exchange/exchange_fields.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tdp {

// ---- the mapping ---------------------------------------------------------------------------

ImportMapping::ImportMapping() {
    // One target for each name in SongImportTargets(), in that order. SongImporter::AddLine builds
    // its own tables from the same list and reads them by position, so adding, removing or sorting
    // entries here would send values to the wrong song field.
    for (const std::string& t : SongImportTargets())
        targets.push_back({t, {}});
}

bool ImportMapping::Prepare(CsvExchangeFile& csv) {
    fields.clear();
    csv.Rewind();
    if (csv.ReadLine() <= 0)
        return false;
    // The first line fixes how many fields there are. A line of three columns gives Field_1 to
    // Field_3, and a fourth column on a later line has no entry here and is not imported.
    for (int n = 1; csv.NextField() != 0; ++n)
        fields.push_back({"Field_" + std::to_string(n), "@S1000", csv.Work()});
    // A file of one line has nothing to guess from, so its fields stay text. The same holds for
    // the fields past the end of a shorter second line.
    if (csv.ReadLine() > 0) {
        for (ImportField& f : fields) {
            const int got = csv.NextField();
            if (got == 0)
                break;
            // With a second line of "Rock",1975 the quoted field stays @S1000 and the plain one
            // becomes @N30.9. This is a first guess: Auto or the user can replace it before the
            // run.
            if (got == 2)
                f.picture = "@N30.9";
        }
    }
    csv.Rewind();
    csv.ReadLine();
    Show(csv);
    return true;
}

// Takes the fields of the current line one after the other, so the caller reads a line first.
// Names and pictures are left alone.
void ImportMapping::Show(CsvExchangeFile& csv) {
    for (ImportField& f : fields) {
        if (csv.NextField() == 0)
            break;
        f.value = csv.Work();
    }
}

// Gives -1 for a blank name too, since Prepare names fields "Field_" plus a number. An unassigned
// target can thus be looked up without a test of its own.
int ImportMapping::FieldNamed(const std::string& name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Compares target names with the values now shown, so it works while the header line is on show.
// Targets assigned by hand keep their field.
void ImportMapping::Auto() {
    const std::vector<ExchangeField>& exported = SongExportFields();
    auto pictureOf = [&](const std::string& name) {
        for (const ExchangeField& e : exported)
            if (e.name == name)
                return e.picture;
        return std::string();
    };
    // The match is exact, including case, and the first field with the text wins when a header
    // name stands twice.
    auto valued = [&](const std::string& text) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].value == text)
                return static_cast<int>(i);
        return -1;
    };
    for (ImportTarget& t : targets) {
        if (!t.assigned.empty())
            continue;
        int f = -1;
        // Our export carries the category's name beside its number; the name is what the
        // import looks up, so it maps the category whichever column comes first.
        if (t.name == "TUN:CategoryID")
            f = valued("CAT:Category");
        // Remembers that the category was found through its name. That column holds text, so it
        // must not take the picture of TUN:CategoryID, the number's field, further down.
        const bool byName = f >= 0;
        if (f < 0)
            f = valued(t.name);
        if (f < 0)
            continue;
        t.assigned = fields[static_cast<std::size_t>(f)].name;
        if (!byName) {
            const std::string picture = pictureOf(t.name);
            if (!picture.empty())
                fields[static_cast<std::size_t>(f)].picture = picture;
        }
    }
    stripHeader = true;
}

// Positions count from 0. The window passes its list choice less one, so a list without a
// selection arrives as -1 and nothing changes. A new assignment replaces the target's old one, and
// one field may serve several targets.
void ImportMapping::Assign(int target, int field) {
    if (target < 0 || target >= static_cast<int>(targets.size()) || field < 0 ||
        field >= static_cast<int>(fields.size()))
        return;
    targets[static_cast<std::size_t>(target)].assigned = fields[static_cast<std::size_t>(field)].name;
}

void ImportMapping::Unassign(int target) {
    if (target >= 0 && target < static_cast<int>(targets.size()))
        targets[static_cast<std::size_t>(target)].assigned.clear();
}

bool ImportMapping::AnyAssigned() const {
    return std::any_of(targets.begin(), targets.end(),
                       [](const ImportTarget& t) { return !t.assigned.empty(); });
}

// ---- building a song -----------------------------------------------------------------------

rt::Long ImportTime(rt::Long stored, const std::string& text) {
    // The number read from "3:45" is its leading 3, which is below 24, so the text itself is read
    // as a time. A number such as 22501 is returned as it stands.
    if (stored >= 24)
        return stored;
    if (rt::Trim(text).empty())
        return 0; // no time given: none, not "0:00"
    // Read as every form reads a typed time: "3:45" is minutes and seconds, "00:03:45" the
    // same, so that an exported time comes back as it left.
    const std::optional<rt::Value> t = rt::Deformat(text, "@t4");
    const std::int64_t v = t ? t->ToInt() : 0;
    // Text that cannot be read as a time, or gives nothing above 0, falls back to the number the
    // caller had already found.
    if (v <= 0 || v > INT32_MAX)
        return stored;
    return static_cast<rt::Long>(v);
}

std::string ImportMedia(const std::string& media) {
    // Just the bare capital letter is translated. "d", "CD" or a blank go through unchanged.
    if (media == "D")
        return "Cassette (DBX)";
    if (media == "C")
        return "Cassette (Dolby-C)";
    if (media == "B")
        return "Cassette (Dolby-B)";
    return media;
}

SongImporter::SongImporter(const ImportMapping& map) : map_(map) {
    // Turns the mapping round, from target-to-field into field-to-targets, because AddLine walks
    // the line field by field. It is built once, so the mapping must not change while the importer
    // is in use; the importer also keeps a reference to it and must not outlive it.
    targetsOf_.resize(map.fields.size());
    for (std::size_t t = 0; t < map.targets.size(); ++t) {
        const int f = map.FieldNamed(map.targets[t].assigned);
        if (f >= 0)
            targetsOf_[static_cast<std::size_t>(f)].push_back(static_cast<int>(t));
    }
    // Songs without an id stand outside TUN:KEYID, out of reach of the album and playlist
    // tools: each imported song gets the next one.
    Tunedeck.Set(TUN_KEYID);
    // Stepping back from the end of the id order gives the highest id: 412 there makes the first
    // imported song 413. An empty file starts at 1. The numbers are then counted in memory, so the
    // files must be open before the importer is made.
    nextId_ = Tunedeck.Previous() == 0 ? TUN.ID + 1 : 1;
    Categories.Set(CAT_KeyCategoryID);
    nextCategory_ = Categories.Previous() == 0
                        ? static_cast<rt::Long>(CAT.CategoryID.Scaled()) + 1
                        : 2;
}

rt::Long SongImporter::CategoryFor(const std::string& name) {
    const std::string_view trimmed = rt::Trim(name);
    if (trimmed.empty())
        return 0;
    // Names are compared by their first 30 characters with case folded, so "Rock" and "ROCK" share
    // one entry and the Categories file is asked once per name.
    const std::string folded = rt::FoldCase(rt::CutChars(trimmed, 30));
    if (auto it = categories_.find(folded); it != categories_.end())
        return it->second;
    Categories.Clear();
    CAT.Category = trimmed;
    rt::Long id = 0;
    if (Categories.Get(CAT_KeyCategory) == 0) {
        id = static_cast<rt::Long>(CAT.CategoryID.Scaled());
    } else {
        // The failed lookup may have left other values in the record, so it is cleared and filled
        // afresh before the add.
        Categories.Clear();
        CAT.Category = trimmed;
        CAT.CategoryID = rt::Decimal<11>(nextCategory_);
        if (Categories.Add() == 0) {
            // The number moves on after a successful add, so a failed one leaves no gap.
            id = nextCategory_++;
        } else {
            rt::Message("Error #" + std::to_string(rt::ErrorCode()) + " - " + rt::ErrorText() +
                            "|The category \"" + std::string(trimmed) +
                            "\" could not be added; its songs get no category.",
                        "Cannot ADD to Categories!", rt::Icon::Stop);
        }
    }
    // A failed add is remembered as 0 as well. Later songs with that name get no category without
    // a second message.
    categories_[folded] = id;
    return id;
}

namespace {

constexpr std::size_t kNotesTold = 20; // values named in the summary; the rest are counted

// The number a text starts with, as the number targets read it: blanks, a sign, digits.
bool StartsWithNumber(std::string_view text) {
    // Accepts " -12", "+.5" and "7 days"; refuses "abc", "-" and an empty text. Without this test,
    // text that holds no number could not be told from a real 0.
    text = rt::LTrim(text);
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

// Whether a song field of this kind can hold the number.
bool FitsField(const rt::FieldDesc& desc, std::int64_t n) {
    switch (desc.type) {
    case rt::FieldType::Byte:
        return n >= 0 && n <= 255;
    case rt::FieldType::Long:
        return n >= INT32_MIN && n <= INT32_MAX;
    case rt::FieldType::Decimal: {
        // The limit is 10 to the power of the width: width 3 gives 1000, so -999 to 999 fit.
        // Stopping at 18 digits keeps the product within 64 bits.
        std::int64_t limit = 1;
        for (int i = 0; i < desc.width && i < 18; ++i)
            limit *= 10;
        return n > -limit && n < limit;
    }
    default:
        return true;
    }
}

std::string Quoted(const std::string& text) {
    std::string cut(rt::CutChars(text, 40));
    if (cut.size() < text.size())
        cut += "...";
    return "\"" + cut + "\"";
}

} // namespace

void SongImporter::Note(const CsvExchangeFile& csv, std::size_t field, int target,
                        const std::string& what) {
    ++noted_;
    if (csv.LineNumber() != lastNotedLine_) {
        lastNotedLine_ = csv.LineNumber();
        ++notedLines_;
    }
    if (notes_.size() < kNotesTold)
        notes_.push_back("Line " + std::to_string(csv.LineNumber()) + ", " +
                         map_.fields[field].name + " to " +
                         map_.targets[static_cast<std::size_t>(target)].name + ": " + what);
}

std::string SongImporter::Summary() const {
    if (noted_ == 0)
        return {};
    std::string text = std::to_string(noted_) + (noted_ == 1 ? " value" : " values") + " in " +
                       std::to_string(notedLines_) + (notedLines_ == 1 ? " line" : " lines") +
                       " could not be stored; those songs were added without them:";
    for (const std::string& n : notes_)
        text += "|" + n;
    // The full count goes on after the list is full: 23 values left out show 20 notes and "... and
    // 3 more."
    if (noted_ > static_cast<std::int64_t>(notes_.size()))
        text += "|... and " + std::to_string(noted_ - static_cast<std::int64_t>(notes_.size())) +
                " more.";
    return text;
}

bool SongImporter::AddLine(CsvExchangeFile& csv) {
    static const std::vector<std::string> kNumbers = {
        "TUN:ReleaseDate", "TUN:CategoryID", "TUN:ChartNumber", "TUN:TrackNumber",
        "TUN:Side",        "TUN:Time",       "TUN:BeatsPerMinute", "TUN:LastPlayed",
        "TUN:Skips",       "TUN:Rating",     "TUN:Live",        "TUN:DoNotPlay"};
    // refs, numeric and the mapping's targets run in parallel, all in the order of
    // SongImportTargets(), so one index serves the three. Being static, they are built at the
    // first song and reused for each later one.
    static const std::vector<FieldRef> refs = [] {
        std::vector<FieldRef> r;
        for (const std::string& t : SongImportTargets())
            r.emplace_back(t);
        return r;
    }();
    static const std::vector<bool> numeric = [] {
        std::vector<bool> n;
        for (const std::string& t : SongImportTargets())
            n.push_back(std::find(kNumbers.begin(), kNumbers.end(), t) != kNumbers.end());
        return n;
    }();

    // Empties the record first, so a field that gets no value from this line does not keep the
    // previous song's.
    Tunedeck.Clear();
    for (std::size_t f = 0; f < map_.fields.size(); ++f) {
        // The field is taken before its targets are looked at. Fields assigned to nothing must be
        // stepped over too, or the later columns would shift.
        if (csv.NextField() == 0)
            break; // a short line: the remaining fields give nothing
        for (int t : targetsOf_[f]) {
            const std::size_t ti = static_cast<std::size_t>(t);
            // A faulty field costs the song that one value and is noted once for each target it
            // was meant for. The rest of the line is still imported.
            if (!csv.FieldFault().empty()) {
                Note(csv, f, t, csv.FieldFault());
                continue;
            }
            const std::string& picture = map_.fields[f].picture;
            const char kind = PictureKindOf(picture);
            if (!csv.ConvertField(picture)) {
                Note(csv, f, t,
                     Quoted(csv.Work()) + (kind == 'D'   ? " is not a date"
                                           : kind == 'T' ? " is not a time"
                                                         : " does not fit the picture " + picture));
                continue;
            }
            const std::string& text = csv.Work();
            const std::string& name = map_.targets[ti].name;
            if (!numeric[ti]) {
                refs[ti].Set(rt::Value(text));
                continue;
            }
            // The category is handled before the number tests because its column holds a name;
            // CategoryFor turns it into an id, adding the category if need be.
            if (name == "TUN:CategoryID") {
                TUN.CategoryID = CategoryFor(text);
                continue;
            }
            if (rt::Trim(text).empty())
                continue; // none given: the field stays 0
            if (!StartsWithNumber(text)) {
                Note(csv, f, t,
                     Quoted(text) + (name == "TUN:Time" ? " is not a time" : " is not a number"));
                continue;
            }
            std::int64_t n = rt::RealToInt(rt::TextToReal(text));
            if (name == "TUN:Time" && kind == 'T') {
                // Through a time picture the field is a time value already; its reading of
                // "00:00:00" (midnight, 1) is no playing time.
                if (n <= 1)
                    n = 0;
            } else if (name == "TUN:Time" && n >= INT32_MIN && n <= INT32_MAX) {
                // The caller's range test makes the cast exact. For "3:45" the leading 3 goes in
                // and the time read from the text comes out.
                n = ImportTime(static_cast<rt::Long>(n), text);
            }
            // Checked on the 64-bit value before it is stored: 300 for a byte field is noted as
            // out of range and the field stays 0.
            if (!FitsField(*refs[ti].Desc(), n)) {
                Note(csv, f, t, Quoted(text) + " is out of range");
                continue;
            }
            refs[ti].Set(rt::Value(n));
        }
    }
    // Done after the loop, when the media field has its final text, whichever column it came from.
    TUN.Media = ImportMedia(std::string(TUN.Media.str()));
    TUN.ID = nextId_++;
    if (Tunedeck.Add() != 0) {
        rt::Message("Error #" + std::to_string(rt::ErrorCode()) + " - " + rt::ErrorText() +
                        "|The import stopped at line " + std::to_string(csv.LineNumber()) + ".",
                    "Cannot ADD to Tunedeck!", rt::Icon::Stop);
        return false;
    }
    return true;
}

// ---- the run -------------------------------------------------------------------------------

namespace {
constexpr std::int64_t kImportBatch = 1000; // songs a commit takes
} // namespace

rt::Long RunImport(CsvExchangeFile& csv, const ImportMapping& map, bool& addFailed) {
    addFailed = false;
    FileUse use{&Tunedeck, &Categories};
    use.Open();
    SongImporter importer(map);
    bool stop = false;
    ProgressMember m;
    m.name = tdp::kImportSongsCSV;
    m.title = "Importing Records";
    m.countBy = CountBy::Bytes;
    m.uses = {&Tunedeck, &Categories};
    m.buffered = {&Tunedeck};
    m.amount = [&] { return csv.Size(); };
    m.begin = [&] {
        // The window may have read ahead with Next, so the run starts again from the top and then
        // skips the header if asked.
        csv.Rewind();
        if (map.stripHeader)
            csv.ReadLine();
    };
    m.next = [&]() -> std::int64_t {
        const std::int64_t got = csv.ReadLine();
        if (got < 0) {
            rt::Message(csv.Failure() + "|The import stopped after line " +
                            std::to_string(csv.LineNumber()) + "; the songs before it were added.",
                        "Cannot READ " + csv.Name(), rt::Icon::Stop);
            stop = true;
        }
        return got;
    };
    std::int64_t sinceCommit = 0;
    m.rule = [&] {
        // A line with nothing on it is no song (a blank line, or LF CR line ends).
        if (rt::Trim(csv.Line()).empty())
            return false;
        // The rule returns false either way; a failed add reaches the process through `stop`,
        // which `stopped` hands on.
        stop = !importer.AddLine(csv);
        // Committed in batches: the last commit of one batch for the whole file would hold
        // the program for seconds after the window has gone.
        if (!stop && ++sinceCommit >= kImportBatch) {
            sinceCommit = 0;
            if (Tunedeck.Flush() != 0 || Tunedeck.Stream() != 0) {
                rt::Message("Error #" + std::to_string(rt::ErrorCode()) + " - " + rt::ErrorText() +
                                "|The import stopped at line " + std::to_string(csv.LineNumber()) +
                                ".",
                            "Cannot ADD to Tunedeck!", rt::Icon::Stop);
                stop = true;
            }
        }
        return false;
    };
    m.stopped = [&] { return stop; };
    const rt::Long response = RunProgressProcess(m);
    // Also true when reading the file failed, since `next` sets the same flag.
    addFailed = stop;
    if (const std::string summary = importer.Summary(); !summary.empty())
        rt::Message(summary, "Importing Records", rt::Icon::Exclamation);
    return response;
}

void ImportSongsCSV() {
    ProcedureScope scope;
    FileUse use{&Categories, &Tunedeck};
    use.Open();
    CsvExchangeFile csv;
    if (csv.OpenImport("") == 0)
        return;
    ImportMapping map;
    if (!map.Prepare(csv))
        return;
    if (!AssignImportFields(csv, map))
        return;
    bool addFailed = false;
    const rt::Long response = RunImport(csv, map, addFailed);
    csv.CloseImport();
    scope.Respond(response);
    // Asked after a failure as well, because the songs before it are in the database. A run the
    // user cancels ends without the question.
    if (response == ResponseCompleted || addFailed) {
        const int answer = rt::Message(
            "The Songs database has been updated.  Do you want to create Albums database "
            "entries for the imported songs?",
            "Import Complete", rt::Icon::Question, rt::ButtonYes + rt::ButtonNo, rt::ButtonYes);
        if (answer == rt::ButtonYes)
            CallProcedure(kCreateAlbumsFromSongs);
    }
}

} // namespace tdp
