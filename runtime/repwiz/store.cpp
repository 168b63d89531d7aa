// The chooser's last choices: one record per report title in the file REPWIZINIT names.
#include "runtime/repwiz/store.h"

#include "runtime/base/text.h"
#include "runtime/data/datafile.h"
#include "runtime/repwiz/wizard.h"

#include <filesystem>

namespace rt::repwiz {

namespace {

// Saves and reloads one record per report title in a keyed data file whose name comes from
// StoreName(). ReadKept and WriteKept each open their own KeptFile, look the title up through the
// unique key, and leave the closing to its destructor. The record buffer inside KeptFile is shared
// with the data file: Find fills it, and the callers then read or overwrite it.
struct KeptRecord {
    FixedText<40> Title;
    std::string Columns; // memo: field names separated by '|'
    FixedText<256> SortOrder;
    Byte Levels = 0;
    FixedText<8> Flags;
    bool operator==(const KeptRecord&) const = default;
};

std::string FileStem() {
    // The data layer adds ".tps" itself.
    std::string name = StoreName();
    // "RptWiz.tps" becomes "RptWiz"; a name of exactly ".tps" is left whole, so the stem is not
    // cut to nothing.
    if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".tps")
        name.resize(name.size() - 4);
    return name;
}

FileDecl DeclareKept() {
    return Declare<KeptRecord>("ReportWizard", "RWZ")
        .Name(FileStem())
        .Version(1)
        .Field("Title", &KeptRecord::Title)
        .Memo("Columns", &KeptRecord::Columns, 4000)
        .Field("SortOrder", &KeptRecord::SortOrder)
        .Field("Levels", &KeptRecord::Levels)
        .Field("Flags", &KeptRecord::Flags)
        .Key("KeyTitle", {"Title"}, Unique)
        .Build();
}

class KeptFile {
public:
    explicit KeptFile(bool create) : file_(DeclareKept(), &rec_) {
        // A failed Create returns with ok_ still false, so the destructor does not close a file
        // that was not opened.
        if (create && !std::filesystem::exists(file_.Path()) && file_.Create() != 0)
            return;
        ok_ = std::filesystem::exists(file_.Path()) && file_.Open() == 0;
    }
    ~KeptFile() {
        if (ok_)
            file_.Close();
    }
    bool ok() const { return ok_; }
    bool Find(std::string_view title) {
        // Clearing the buffer first keeps values of an earlier record out of the lookup and out of
        // a record added later.
        rec_ = {};
        rec_.Title = std::string(Trim(title));
        return file_.Get(file_.KeyNamed("KeyTitle")) == 0;
    }
    DataFile& file() { return file_; }
    KeptRecord& rec() { return rec_; }

private:
    // Declared before file_, which is constructed with its address and destroyed before it.
    KeptRecord rec_;
    DataFile file_;
    bool ok_ = false;
};

} // namespace

std::optional<Kept> ReadKept(std::string_view title) {
    if (StoreName().empty())
        return std::nullopt;
    KeptFile f(false);
    if (!f.ok() || !f.Find(title))
        return std::nullopt;
    Kept k;
    std::string_view rest = f.rec().Columns;
    // Empty names are skipped: "Artist||Title" gives "Artist" and "Title". The last name has no
    // bar after it, which empties rest and ends the loop.
    while (!rest.empty()) {
        const auto bar = rest.find('|');
        const std::string_view name = rest.substr(0, bar);
        if (!Trim(name).empty())
            k.columns.emplace_back(Trim(name));
        rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
    k.sortOrder = std::string(RTrim(f.rec().SortOrder.str()));
    k.levels = f.rec().Levels;
    k.flags = std::string(RTrim(f.rec().Flags.str()));
    return k;
}

bool WriteKept(std::string_view title, const Kept& kept) {
    if (StoreName().empty())
        return false;
    KeptFile f(true);
    if (!f.ok())
        return false;
    // Find must run before the fields are filled, because it clears the buffer. Its result also
    // decides between Put and Add below, so the unique title key gets no second record.
    const bool exists = f.Find(title);
    std::string columns;
    // Names are joined without escaping, so a name must not itself contain '|'.
    for (const auto& c : kept.columns)
        columns += (columns.empty() ? "" : "|") + c;
    f.rec().Title = std::string(Trim(title));
    f.rec().Columns = columns;
    f.rec().SortOrder = kept.sortOrder;
    f.rec().Levels = static_cast<Byte>(kept.levels);
    f.rec().Flags = kept.flags;
    return (exists ? f.file().Put() : f.file().Add()) == 0;
}

} // namespace rt::repwiz
