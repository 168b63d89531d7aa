// Data file reads: walking in key or stored order, gets by key or pointer, positions and
// the record count, and the count of a range of pointers.
#include "runtime/data/datafile.h"

#include "runtime/data/db.h"

namespace rt {

using detail::SqlValue;
using layout::Quote;
using layout::StmtGuard;

// ReadRow counts on this order: pointer, version, then the fields as declared. Shadow columns are
// left out, as they only repeat a text in folded form.
const std::string& DataFile::SelectList() const {
    // Every read names the same columns: the list is made once.
    if (selectList_.empty()) {
        selectList_ = "\"_pointer\", \"_version\"";
        for (const auto& f : decl_.fields)
            selectList_ += ", " + Quote(f.name);
    }
    return selectList_;
}

// Picks the expression a field is compared and sorted by. For a key without case, a shadowed Text
// field gives its shadow column, the one CreateIndexSql puts in the index; other texts fold
// through the FOLD collation, and numbers stay as they are.
std::string DataFile::SortColumn(int field, bool noCase) const {
    if (noCase && decl_.fields[field].type == FieldType::Text && shadowed_[field])
        return Quote(layout::ShadowName(decl_, field));
    if (noCase && decl_.fields[field].IsText())
        return Quote(decl_.fields[field].name) + " COLLATE FOLD";
    return Quote(decl_.fields[field].name);
}

std::string DataFile::OptionalCondition(int key) const {
    return layout::OptionalConditionSql(decl_, key);
}

// `first` is the column where SelectList begins: with 0, the pointer is column 0, the version
// column 1 and the first field column 2.
bool DataFile::ReadRow(void* stmtp, int first) {
    auto* st = static_cast<sqlite3_stmt*>(stmtp);
    for (std::size_t i = 0; i < decl_.fields.size(); ++i) {
        const auto& f = decl_.fields[i];
        int col = first + 2 + static_cast<int>(i);
        if (f.IsText()) {
            // The text is fetched before its byte count, since fetching may convert the value. A
            // NULL becomes an empty text.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            f.setText(buffer_, p ? std::string_view(
                                       p, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
                                 : std::string_view());
        } else {
            f.setNumber(buffer_, sqlite3_column_int64(st, col));
        }
    }
    // SetCurrent goes first because it clears storedKnown_, which KnowStored then sets. It also
    // clears watchArmed_, so an armed watch covers one read.
    SetCurrent(sqlite3_column_int64(st, first), sqlite3_column_int64(st, first + 1), watchArmed_);
    KnowStored();
    return true;
}

void DataFile::SetCurrent(std::int64_t rowid, std::int64_t version, bool watched) {
    // Pointed at from outside, the record as stored is not known: a put writes every field.
    storedKnown_ = false;
    current_ = rowid;
    currentVersion_ = version;
    currentWatched_ = watched;
    watchArmed_ = false;
}

void DataFile::KnowStored() {
    if (!asStored_)
        asStored_ = decl_.make();
    decl_.copy(asStored_.get(), buffer_);
    storedKnown_ = true;
}

void DataFile::Set() {
    if (CheckOpen())
        return;
    *cursor_ = detail::KeyCursor(*this, -1);
    ClearError();
}

void DataFile::SetAtPointer(std::int64_t pointer) {
    if (CheckOpen())
        return;
    *cursor_ = detail::KeyCursor(*this, -1);
    cursor_->state = detail::Cursor::State::At;
    cursor_->withRowid = true;
    cursor_->rowid = pointer;
    cursor_->inclusive = true;
    ClearError();
}

void DataFile::Set(const Key& key) {
    if (CheckOpen())
        return;
    SettleFor(key.index);
    *cursor_ = detail::KeyCursor(*this, key.index);
    ClearError();
}

// Anchors the walk at the buffer's values for the leading components. With a key of three, 2
// anchors on the first two, while 0 or 5 means all three.
void DataFile::SetAt(const Key& key, int components) {
    if (CheckOpen())
        return;
    SettleFor(key.index);
    *cursor_ = detail::KeyCursor(*this, key.index);
    int n = static_cast<int>(decl_.keys[key.index].components.size());
    if (components <= 0 || components > n)
        components = n;
    cursor_->state = detail::Cursor::State::At;
    cursor_->anchor = detail::KeyValues(*this, key.index, components);
    cursor_->inclusive = true;
    ClearError();
}

int DataFile::Next() {
    if (int e = CheckOpen())
        return e;
    SettleFor(cursor_->key);
    return detail::Step(*this, *cursor_, true);
}

int DataFile::Previous() {
    if (int e = CheckOpen())
        return e;
    SettleFor(cursor_->key);
    return detail::Step(*this, *cursor_, false);
}

// Finds the first record whose leading components equal the buffer's. With a key over A and B and
// one component, the query is WHERE (A) = (?) ORDER BY A, B, "_pointer" LIMIT 1: the unmatched
// components and then the pointer decide which record of the group is first.
int DataFile::Get(const Key& key, int components) {
    if (int e = CheckOpen())
        return e;
    SettleFor(key.index);
    const auto& k = decl_.keys[key.index];
    int n = static_cast<int>(k.components.size());
    if (components <= 0 || components > n)
        components = n;
    auto values = detail::KeyValues(*this, key.index, components);
    std::string lhs, rhs, order;
    for (int i = 0; i < n; ++i) {
        std::string col = SortColumn(k.components[i], k.noCase());
        if (i < components) {
            lhs += (i ? ", " : "") + col;
            rhs += i ? ", ?" : "?";
        }
        order += col + ", ";
    }
    std::string sql =
        "SELECT " + SelectList() + " FROM " + Table() + " WHERE (" + lhs + ") = (" + rhs + ")";
    // SQLite uses a partial index only when the query implies its condition. A record blank in all
    // the components is therefore not found through an optional key.
    std::string cond = OptionalCondition(key.index);
    if (!cond.empty())
        sql += " AND " + cond;
    sql += " ORDER BY " + order + "\"_pointer\" LIMIT 1";
    auto* st = Conn()->Prepare(sql);
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    for (int i = 0; i < components; ++i)
        detail::Bind(st, i + 1, values[i]);
    detail::EnterRead(Conn()); // inside a read scope: its read transaction, not a lock per get
    return GetRow(st);
}

int DataFile::GetRow(void* stmt) {
    auto* st = static_cast<sqlite3_stmt*>(stmt);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        ReadRow(st, 0);
        return Ok();
    }
    if (rc == SQLITE_DONE)
        return Fail(ErrNotFound);
    return Fail(ErrDriver, Conn());
}

int DataFile::GetPointer(std::int64_t pointer) {
    if (int e = CheckOpen())
        return e;
    auto* st =
        Conn()->Prepare("SELECT " + SelectList() + " FROM " + Table() + " WHERE \"_pointer\" = ?");
    if (!st)
        return Fail(ErrDriver, Conn());
    StmtGuard g(st);
    sqlite3_bind_int64(st, 1, pointer);
    detail::EnterRead(Conn());
    return GetRow(st);
}

// The key values come from the buffer but the pointer from current_, so the buffer must still hold
// the current record's key. The pointer tells records with equal keys apart.
std::string DataFile::Position(const Key& key) const {
    if (key.index < 0)
        return Position();
    return detail::EncodePosition(key.index, detail::KeyValues(*this, key.index, 0), current_);
}

std::string DataFile::Position() const {
    return detail::EncodePosition(-1, {}, current_);
}

int DataFile::Reset(const Key& key, const std::string& position) {
    if (int e = CheckOpen())
        return e;
    int k;
    std::vector<SqlValue> values;
    std::int64_t rowid;
    // Checked before the cursor is replaced, so a malformed position, or one taken on another key,
    // leaves the walk where it was.
    if (!detail::DecodePosition(position, k, values, rowid) || k != key.index)
        return Fail(ErrNoRecord);
    SettleFor(key.index);
    *cursor_ = detail::KeyCursor(*this, key.index);
    cursor_->state = detail::Cursor::State::At;
    cursor_->anchor = std::move(values);
    cursor_->withRowid = true;
    cursor_->rowid = rowid;
    cursor_->inclusive = true;
    return Ok();
}

// Only the pointer in the position is used, so one taken on any key will do, even if the record's
// key values have changed since.
int DataFile::Reget(const std::string& position) {
    int k;
    std::vector<SqlValue> values;
    std::int64_t rowid;
    if (!detail::DecodePosition(position, k, values, rowid))
        return Fail(ErrNotFound);
    return GetPointer(rowid);
}

// A failure also returns 0, so only the error state tells it from a true count of none. Binds fill
// the placeholders in order, from 1.
std::int64_t DataFile::CountQuery(const std::string& sql,
                                  std::initializer_list<std::int64_t> binds) {
    auto* st = Conn()->Prepare(sql);
    if (!st) {
        Fail(ErrDriver, Conn());
        return 0;
    }
    StmtGuard g(st);
    int at = 1;
    for (std::int64_t b : binds)
        sqlite3_bind_int64(st, at++, b);
    if (sqlite3_step(st) != SQLITE_ROW) {
        Fail(ErrDriver, Conn());
        return 0;
    }
    Ok();
    return sqlite3_column_int64(st, 0);
}

// Reads the count that the insert and delete triggers keep in "_meta", so no records are scanned.
std::int64_t DataFile::Records() {
    if (CheckOpen())
        return 0;
    return CountQuery("SELECT \"records\" FROM " + Quote(Schema()) + ".\"_meta\"");
}

// The lower end is left out and the upper one counted: 10 and 20 cover pointers 11 to 20, so
// ranges laid end to end count no record twice.
std::int64_t DataFile::RecordsWithin(std::int64_t after, std::int64_t last) {
    if (CheckOpen())
        return 0;
    return CountQuery("SELECT count(*) FROM " + Table() +
                          " WHERE \"_pointer\" > ? AND \"_pointer\" <= ?",
                      {after, last});
}

// In an empty table max() still gives one row, holding NULL, which reads as 0.
std::int64_t DataFile::LastPointer() {
    if (CheckOpen())
        return 0;
    return CountQuery("SELECT max(\"_pointer\") FROM " + Table());
}

} // namespace rt
