// Saved queries in their own keyed file.
#include "runtime/querywiz/saved.h"

#include "runtime/base/text.h"
#include "runtime/data/datafile.h"

#include <filesystem>
#include <mutex>

namespace rt::querywiz {

namespace {

// Keeps saved queries in a keyed file, one record per set and description. Each operation makes
// its own QueryFile, which declares the file under the name then in force, opens it, passes data
// through one record buffer and closes it at the end of the scope. The name is shared by the whole
// program and guarded by a lock; a change reaches the next operation, not one already running.
// Reading and removing never create the file; saving does.
struct QueryRecord {
    FixedText<20> SetId;
    FixedText<60> Description;
    std::string Conditions; // memo
    bool operator==(const QueryRecord&) const = default;
};

std::mutex& NameLock() {
    static std::mutex m;
    return m;
}

// Hands out the shared string itself, so callers must hold NameLock while they use it.
std::string& FileName() {
    static std::string name = "TPDQUERY";
    return name;
}

FileDecl DeclareQueries() {
    return Declare<QueryRecord>("Queries", "QRY")
        .Name(SavedQueryFile())
        .Version(1)
        .Field("SetId", &QueryRecord::SetId)
        .Field("Description", &QueryRecord::Description)
        .Memo("Conditions", &QueryRecord::Conditions, 4000)
        .Key("KeySetDescription", {"SetId", "Description"}, Unique)
        .Build();
}

// The file for one piece of work: opened (created when `create`) and closed at the end.
class QueryFile {
public:
    explicit QueryFile(bool create) : file_(DeclareQueries(), &rec_) {
        // A failed Create returns with `ok_` still false, so nothing is opened and the destructor
        // closes nothing.
        if (create && !std::filesystem::exists(file_.Path()) && file_.Create() != 0)
            return;
        ok_ = std::filesystem::exists(file_.Path()) && file_.Open() == 0;
    }
    ~QueryFile() {
        if (ok_)
            file_.Close();
    }
    bool ok() const { return ok_; }
    DataFile& file() { return file_; }
    QueryRecord& rec() { return rec_; }
    // The record of that set and description into the buffer; false when there is none.
    bool Find(std::string_view setId, std::string_view description) {
        // Clears the whole buffer first, so a caller must fill in its own values after this call,
        // as SaveQuery does.
        rec_ = {};
        rec_.SetId = std::string(Trim(setId));
        rec_.Description = std::string(description);
        return file_.Get(file_.KeyNamed("KeySetDescription")) == 0;
    }

private:
    // Declared before `file_`, which is given its address: the buffer is thus built first and
    // destroyed last.
    QueryRecord rec_;
    DataFile file_;
    bool ok_ = false;
};

} // namespace

void SetSavedQueryFile(std::string_view name) {
    std::lock_guard<std::mutex> hold(NameLock());
    FileName() = std::string(Trim(name));
}

// Returns a copy, so the caller needs no lock afterwards.
std::string SavedQueryFile() {
    std::lock_guard<std::mutex> hold(NameLock());
    // A name never set (or cleared at the end of a run) keeps the program's own.
    return FileName().empty() ? std::string("TPDQUERY") : FileName();
}

std::vector<SavedQuery> SavedQueries(std::string_view setId) {
    std::vector<SavedQuery> out;
    QueryFile q(false);
    if (!q.ok())
        return out;
    auto key = q.file().KeyNamed("KeySetDescription");
    // With the set id filled in and the description blank, the key values stand at the start of
    // the set.
    q.rec() = {};
    q.rec().SetId = std::string(Trim(setId));
    q.file().SetAt(key, 1);
    while (q.file().Next() == 0) {
        // The key keeps a set's records together, so the first record of another set ends the
        // list. Letter case is ignored in the comparison.
        if (Upper(q.rec().SetId.str()) != Upper(Trim(setId)))
            break;
        out.push_back({std::string(RTrim(q.rec().Description.str())), q.rec().Conditions});
    }
    return out;
}

bool SaveQuery(std::string_view setId, const SavedQuery& query) {
    QueryFile q(true);
    if (!q.ok())
        return false;
    // Decides between Put, which rewrites the record just found, and Add. The key is unique, so
    // adding a description the set already has would not do.
    const bool exists = q.Find(setId, query.description);
    q.rec().SetId = std::string(Trim(setId));
    q.rec().Description = query.description;
    q.rec().Conditions = query.conditions;
    return (exists ? q.file().Put() : q.file().Add()) == 0;
}

bool RemoveQuery(std::string_view setId, std::string_view description) {
    QueryFile q(false);
    // Find must succeed first, as it is what makes the wanted record the one Delete works on. A
    // missing file or query gives false.
    if (!q.ok() || !q.Find(setId, description))
        return false;
    return q.file().Delete() == 0;
}

} // namespace rt::querywiz
