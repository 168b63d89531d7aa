// Views: the walk through one file in an order, its joins and its filter; see view.h.
#include "runtime/data/view.h"

#include "runtime/data/db.h"
#include "runtime/data/internal.h"
#include "runtime/data/ordered_snapshot.h"
#include "runtime/data/read_scope.h"
#include "runtime/data/slices.h"
#include "runtime/expr/sql.h"

#include <algorithm>

namespace rt {

using detail::Cursor;

void BindFields(Bindings& names, DataFile& file) {
    const auto& d = file.Decl();
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const auto& f = d.fields[i];
        int index = static_cast<int>(i);
        NameKind kind = f.IsText()
                            ? NameKind::Text(f.IsMemo() ? 0 : static_cast<std::size_t>(f.width))
                            : NameKind::Number();
        names.Bind(
            d.BoundName(index), kind, [&file, index] { return file.GetField(index); },
            [&file, index](const Value& v) { file.SetField(index, v); });
    }
}

struct View::Impl {
    DataFile& primary;
    Cursor order;
    struct OrderField {
        DataFile* file; // the primary file, or a joined one
        int field;
        bool noCase;
    };
    std::vector<OrderField> orderFields; // the field behind each part of `order`
    bool badOrder = false;
    // An order of fields that no key covers walks through a sorted snapshot.
    std::unique_ptr<detail::OrderedSnapshot> snapshot;
    struct JoinSpec {
        DataFile* child;
        int key;
        std::vector<int> parentFields;
        bool many;
        Cursor walk; // one-to-many: where the walk over children stands
        bool inside = false;
        std::string alias{}; // read by the primary's statement under this name, or ""
    };
    std::vector<JoinSpec> joins;
    Expression filter;
    const Bindings* names = nullptr;
    bool badFilter = false;
    bool sqlFilter = false; // main carries the translated filter
    bool open = false;
    Cursor main;
    std::vector<std::string> pendingChildren; // child positions of a Reset(position)
    // One-to-one joins read with the primary's rows by one statement (LEFT JOIN through
    // the other files attached to the primary's connection), made at Open; each join's
    // alias says whether it is one of them.
    struct SqlJoins {
        std::string from, select;
        std::vector<DataFile*> files;
    } sqlJoins;
    bool joinsInSql = false;                      // main reads them now
    std::int64_t withinAfter = 0, withinLast = 0; // View::Within's range; 0, 0: none
    std::string startsWith;                       // View::StartsWith's folded start, or ""
    std::string spanWhere;                        // the walk's bounds, as Span counts them
    std::vector<detail::SqlValue> spanParams;

    // The joined statement for the one-to-one joins that SQL can link exactly: the
    // parent's values converted as LinkValues converts them.
    void MakeSqlJoins() {
        sqlJoins = {};
        for (auto& j : joins)
            j.alias.clear();
        if (snapshot || detail::FileInternals::Schema(primary) != "main")
            return;
        auto* conn = detail::FileInternals::Conn(primary);
        const auto& pd = primary.Decl();
        int n = 0;
        for (auto& j : joins) {
            if (j.many || detail::FileInternals::Schema(*j.child) != "main")
                continue;
            const auto& cd = j.child->Decl();
            const auto& key = cd.keys[j.key];
            std::string cond;
            bool exact = j.parentFields.size() <= key.components.size();
            for (std::size_t i = 0; exact && i < j.parentFields.size(); ++i) {
                const auto& pf = pd.fields[j.parentFields[i]];
                const auto& cf = cd.fields[key.components[i]];
                if (pf.IsText() != cf.IsText()) {
                    exact = false; // a number read as text or the reverse: left to lookups
                    break;
                }
                std::string childCol =
                    detail::FileInternals::SortColumn(*j.child, key.components[i], key.noCase());
                std::string parent = "\"t0\"." + detail::Quote(pf.name);
                if (cf.IsText() && key.noCase() && childCol.find("COLLATE") == std::string::npos) {
                    std::string own =
                        detail::FileInternals::SortColumn(primary, j.parentFields[i], true);
                    parent = own.find("COLLATE") == std::string::npos && pf.type == FieldType::Text
                                 ? "\"t0\"." + own
                                 : std::string(detail::kSqlFold) + "(" + parent + ")";
                }
                cond += (i ? " AND " : "") + childCol + " = " + parent;
            }
            if (!exact || cond.empty())
                continue;
            std::string schema = conn->AttachForReads(j.child->OpenedPath());
            if (schema.empty()) {
                // ATTACH waits for no transaction: a scope's read transaction ends first.
                ReadScope::EndReads();
                schema = conn->AttachForReads(j.child->OpenedPath());
            }
            if (schema.empty())
                continue;
            const std::string table = detail::Quote(schema) + ".\"records\"";
            std::string keyOrder;
            for (int comp : key.components)
                keyOrder += detail::FileInternals::SortColumn(*j.child, comp, key.noCase()) + ", ";
            std::string optional = detail::FileInternals::OptionalCondition(*j.child, j.key);
            if (!optional.empty())
                cond += " AND " + optional;
            j.alias = "j" + std::to_string(++n);
            const std::string a = detail::Quote(j.alias);
            // The joined file's columns under names of their own, so that the primary's
            // unqualified columns stay unambiguous.
            std::string renamed = "\"_pointer\" AS " + detail::Quote(j.alias + "_p") +
                                  ", \"_version\" AS " + detail::Quote(j.alias + "_v");
            sqlJoins.select += ", " + a + "." + detail::Quote(j.alias + "_p") + ", " + a + "." +
                               detail::Quote(j.alias + "_v");
            for (std::size_t f = 0; f < cd.fields.size(); ++f) {
                const std::string name = JoinedColumn(j, static_cast<int>(f));
                renamed += ", " + detail::Quote(cd.fields[f].name) + " AS " + detail::Quote(name);
                sqlJoins.select += ", " + a + "." + detail::Quote(name);
            }
            sqlJoins.from += " LEFT JOIN (SELECT " + renamed + " FROM " + table + ") AS " + a +
                             " ON " + a + "." + detail::Quote(j.alias + "_p") +
                             " = (SELECT \"_pointer\" FROM " + table + " WHERE " + cond +
                             " ORDER BY " + keyOrder + "\"_pointer\" LIMIT 1)";
            sqlJoins.files.push_back(j.child);
        }
    }
    static std::string JoinedColumn(const JoinSpec& j, int field) {
        return j.alias + "_" + std::to_string(field);
    }
    // Whether the joined statement can read now: a transaction that took in one of the
    // files since Open routes its statements to another connection.
    bool SqlJoinsUsable() const {
        if (sqlJoins.files.empty() || detail::FileInternals::Schema(primary) != "main")
            return false;
        for (const DataFile* f : sqlJoins.files)
            if (detail::FileInternals::Schema(*f) != "main")
                return false;
        return true;
    }
    void UseSqlJoins(bool use) {
        joinsInSql = use;
        main.joinFrom = use ? sqlJoins.from : std::string();
        main.joinSelect = use ? sqlJoins.select : std::string();
        main.joinedFiles = use ? sqlJoins.files : std::vector<DataFile*>();
        main.ahead.Drop();
    }

    explicit Impl(DataFile& f) : primary(f), order(detail::KeyCursor(f, -1)) {}

    std::vector<detail::SqlValue> LinkValues(const JoinSpec& j) {
        // Parent values converted to the child's component types.
        std::vector<detail::SqlValue> out;
        const auto& cd = j.child->Decl();
        const auto& key = cd.keys[j.key];
        for (std::size_t i = 0; i < j.parentFields.size(); ++i) {
            Value v = primary.GetField(j.parentFields[i]);
            const auto& cf = cd.fields[key.components[i]];
            if (cf.IsText())
                out.emplace_back(key.noCase() ? detail::Fold(v.ToText())
                                              : std::string(RTrim(v.ToText())));
            else
                out.emplace_back(v.ToInt());
        }
        return out;
    }

    // Loads the joins for the primary record just read; one-to-many starts its walk.
    void StartJoins(bool forward) {
        for (auto& j : joins) {
            if (joinsInSql && !j.alias.empty())
                continue; // read with the row
            j.walk = detail::KeyCursor(*j.child, j.key);
            j.walk.state = Cursor::State::At;
            j.walk.anchor = LinkValues(j);
            j.walk.inclusive = true;
            j.walk.batchCap = j.many ? 0 : 1;
            j.inside = true;
            // One-to-one always takes the first match, whichever way the view moves.
            if (!StepJoin(j, forward || !j.many)) {
                j.child->Clear();
                j.inside = false;
            }
        }
    }

    // Next matching child of a join; false (buffer untouched) when the group ends.
    bool StepJoin(JoinSpec& j, bool forward) {
        auto want = LinkValues(j);
        RecordCopy saved(*j.child);
        if (detail::Step(*j.child, j.walk, forward) != 0) {
            saved.Restore(*j.child);
            return false;
        }
        auto got = detail::KeyValues(*j.child, j.key, static_cast<int>(want.size()));
        if (got != want) {
            saved.Restore(*j.child);
            return false;
        }
        return true;
    }

    void Restart() {
        pendingChildren.clear();
        main = order;
        main.state = Cursor::State::Start;
        if (withinAfter != 0 || withinLast != 0) {
            const std::string range = "\"_pointer\" > ? AND \"_pointer\" <= ?";
            main.where = main.where.empty() ? range : "(" + main.where + ") AND " + range;
            main.whereParams.emplace_back(withinAfter);
            main.whereParams.emplace_back(withinLast);
        }
        spanWhere = main.where;
        spanParams = main.whereParams;
        if (!startsWith.empty() && !main.parts.empty()) {
            // Every text starting with it lies from it up to the text one past it in byte
            // order: its last byte below 0xFF raised by one, the 0xFF bytes after it dropped.
            std::string past = startsWith;
            while (!past.empty() && static_cast<unsigned char>(past.back()) == 0xFF)
                past.pop_back();
            const std::string& lead = main.parts[0].expr;
            std::vector<detail::SqlValue> params{startsWith};
            std::string range = lead + " >= ?";
            if (!past.empty()) {
                past.back() = static_cast<char>(static_cast<unsigned char>(past.back()) + 1);
                range += " AND " + lead + " < ?";
                params.emplace_back(past);
            }
            // The walk starts at the range's first record; the lower bound stays out of the
            // index's choice ("+"), which then follows the walk's position, not the range's.
            auto both = [](const std::string& a, const std::string& b) {
                return a.empty() ? b : "(" + a + ") AND " + b;
            };
            spanWhere = both(spanWhere, range);
            spanParams.insert(spanParams.end(), params.begin(), params.end());
            main.where = both(main.where, "+" + range);
            main.whereParams.insert(main.whereParams.end(), params.begin(), params.end());
            main.state = Cursor::State::At;
            main.anchor = {detail::SqlValue(startsWith)};
            main.withRowid = false;
            main.inclusive = true;
        }
        UseSqlJoins(SqlJoinsUsable());
        // Globals and window locals may have changed since the last walk.
        TranslateFilter();
        for (auto& j : joins)
            j.inside = false;
    }

    // 37 naming the first file of the view that is not open (closed since Open, say).
    int CheckFiles() {
        DataFile* closed = primary.IsOpen() ? nullptr : &primary;
        for (const auto& j : joins)
            if (!closed && !j.child->IsOpen())
                closed = j.child;
        if (!closed)
            return 0;
        SetError(ErrNotOpen, 0, {}, closed->Label());
        return ErrNotOpen;
    }

    // The walk starts at the order values of the primary file's buffer: the first n, or
    // all of them and the record pointer.
    int Place(int n, bool exact) {
        if (int e = CheckFiles())
            return e;
        const int parts = static_cast<int>(orderFields.size());
        if (exact || n <= 0 || n > parts)
            n = parts;
        Restart();
        main.state = Cursor::State::At;
        for (int i = 0; i < n; ++i)
            main.anchor.push_back(detail::SortValue(*orderFields[i].file, orderFields[i].field,
                                                    orderFields[i].noCase));
        main.withRowid = exact;
        main.rowid = exact ? primary.Pointer() : 0;
        main.inclusive = true;
        if (main.anchor.empty() && !exact)
            main.state = Cursor::State::Start; // stored order: nothing to place by
        return Done();
    }

    bool Passes() {
        if (sqlFilter || !names || !filter.root())
            return true;
        return filter.Test(*names);
    }

    // Translates the filter with the values bound now; false leaves it to Passes().
    void TranslateFilter() {
        sqlFilter = false;
        main.filter.clear();
        main.filterParams.clear();
        if (!names || filter.empty())
            return;
        bool joined = false;
        auto resolve = [&](const BoundName& b) -> std::optional<SqlColumn> {
            // Only prefixed names are fields; "Artist" alone is some other variable.
            if (b.name.find(':') == std::string::npos)
                return std::nullopt;
            const auto& d = primary.Decl();
            int field = d.FieldIndex(b.name);
            if (field >= 0)
                return SqlColumn{detail::Quote(d.fields[field].name),
                                 d.fields[field].type == FieldType::Text, false};
            for (const auto& j : joins) {
                int f = j.child->Decl().FieldIndex(b.name);
                if (f < 0)
                    continue;
                if (joinsInSql && !j.alias.empty())
                    return SqlColumn{detail::Quote(j.alias) + "." +
                                         detail::Quote(JoinedColumn(j, f)),
                                     j.child->Decl().fields[f].type == FieldType::Text, true};
                joined = true; // changes with every joined record
            }
            return std::nullopt;
        };
        SqlFragment sql = ToSql(filter, resolve, *names);
        if (!sql.ok || joined)
            return;
        main.filter = std::move(sql.sql);
        main.filterParams = std::move(sql.params);
        sqlFilter = true;
    }

    // A filter tested row by row may pass few: the windows get their pause between primary
    // records (inside a one-to-many group the walk needs the primary's buffer as it is),
    // though never inside a write transaction.
    int PauseIfDue(SliceClock& clock) {
        auto* conn = detail::FileInternals::Conn(primary);
        if (!clock.Due() || !conn || !sqlite3_get_autocommit(conn->handle()))
            return 0;
        for (const auto& j : joins)
            if (j.many && j.inside)
                return 0;
        if (ReadScope::Active())
            ReadScope::EndReads();
        clock.Pause();
        return CheckFiles();
    }

    int Step(bool forward) {
        SliceClock clock;
        for (;;) {
            // Within a one-to-many group: the next child of the same primary record.
            JoinSpec* many = nullptr;
            for (auto& j : joins)
                if (j.many && j.inside)
                    many = &j;
            if (many) {
                if (StepJoin(*many, forward)) {
                    if (Passes())
                        return Done();
                    continue;
                }
                many->inside = false;
            }
            if (SqlJoinsUsable() != joinsInSql) {
                UseSqlJoins(!joinsInSql);
                TranslateFilter();
            }
            int rc = snapshot ? snapshot->Step(primary, main, forward)
                              : detail::Step(primary, main, forward);
            if (rc != 0)
                return rc;
            StartJoins(forward);
            if (!pendingChildren.empty()) {
                std::size_t n = 0;
                for (auto& j : joins) {
                    if (!j.many)
                        continue;
                    int k;
                    std::vector<detail::SqlValue> values;
                    std::int64_t rowid;
                    if (n < pendingChildren.size() &&
                        detail::DecodePosition(pendingChildren[n], k, values, rowid)) {
                        j.walk = detail::KeyCursor(*j.child, j.key);
                        j.walk.state = Cursor::State::At;
                        j.walk.anchor = values;
                        j.walk.withRowid = true;
                        j.walk.rowid = rowid;
                        j.walk.inclusive = true;
                        j.inside = StepJoin(j, forward);
                        if (!j.inside)
                            j.child->Clear();
                    }
                    ++n;
                }
                pendingChildren.clear();
            }
            // An empty one-to-many group still shows its primary record once.
            if (Passes())
                return Done();
            if (int e = PauseIfDue(clock))
                return e;
        }
    }
    int Walk(bool forward) {
        if (!open) {
            SetError(ErrNotOpen, 0, {}, primary.Label());
            return ErrNotOpen;
        }
        if (int e = CheckFiles())
            return e;
        return Step(forward);
    }
    int Done() {
        ClearError();
        return 0;
    }
};

View::View(DataFile& primary) : d_(std::make_unique<Impl>(primary)) {}
View::~View() = default;

void View::Order(const Key& key) {
    d_->order = detail::KeyCursor(*key.file, key.index);
    d_->orderFields.clear();
    if (key.index >= 0) {
        const auto& k = key.file->Decl().keys[key.index];
        for (int c : k.components)
            d_->orderFields.push_back({key.file, c, k.noCase()});
    }
    d_->badOrder = false;
    d_->snapshot.reset();
}

int View::Order(std::string_view text) {
    Cursor c;
    std::vector<Impl::OrderField> fields;
    std::vector<int> indexes;
    std::vector<bool> noCase, descending;
    std::vector<detail::JoinedOrderPart> joined;
    std::string_view rest = text;
    while (!Trim(rest).empty()) {
        auto comma = rest.find(',');
        std::string_view item = Trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        bool desc = false;
        if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
            desc = item[0] == '-';
            item = Trim(item.substr(1));
        }
        int field = d_->primary.Decl().FieldIndex(item);
        if (field >= 0) {
            c.parts.push_back({detail::FileInternals::SortColumn(d_->primary, field, true), desc});
            fields.push_back({&d_->primary, field, true});
            indexes.push_back(field);
            noCase.push_back(true);
            descending.push_back(desc);
            continue;
        }
        // A field of a one-to-one joined file: the snapshot looks it up per record.
        for (const auto& j : d_->joins) {
            field = j.many ? -1 : j.child->Decl().FieldIndex(item);
            if (field < 0)
                continue;
            joined.push_back({c.parts.size(), j.child, j.key, j.parentFields, field});
            c.parts.push_back({detail::Quote(j.child->Label()) + "." + detail::Quote(item), desc});
            fields.push_back({j.child, field, true});
            break;
        }
        if (field < 0) {
            d_->badOrder = true;
            SetError(ErrInvalidFile, 0, "unknown order field: " + std::string(item),
                     d_->primary.Label());
            return ErrInvalidFile;
        }
    }
    // A key's own order read backwards, the pointer last as well, walks in SQL too: SQLite
    // reads the index from its other end, sorting nothing, and a locate is a seek.
    c.pointerDesc = joined.empty() && !descending.empty() &&
                    std::find(descending.begin(), descending.end(), false) == descending.end() &&
                    detail::KeyCoversOrder(d_->primary, indexes, noCase,
                                           std::vector<bool>(descending.size(), false));
    const bool backwards = c.pointerDesc;
    d_->order = std::move(c);
    d_->orderFields = std::move(fields);
    d_->badOrder = false;
    if (!joined.empty() || (!indexes.empty() && !backwards &&
                            !detail::KeyCoversOrder(d_->primary, indexes, noCase, descending)))
        d_->snapshot = std::make_unique<detail::OrderedSnapshot>(std::move(joined));
    else
        d_->snapshot.reset();
    return 0;
}

void View::Join(DataFile& child, const Key& childKey, std::vector<int> parentFields,
                bool oneToMany) {
    d_->joins.push_back({&child, childKey.index, std::move(parentFields), oneToMany, {}, false});
}

int View::Filter(std::string_view text, const Bindings& names) {
    auto parsed = Parse(text, names);
    if (!parsed.ok()) {
        d_->badFilter = true;
        SetError(ErrInvalidFile, 0, parsed.error->Message(), d_->primary.Label());
        return ErrInvalidFile;
    }
    d_->filter = parsed.expr;
    d_->names = &names;
    d_->badFilter = false;
    return 0;
}

int View::Open() {
    if (d_->badOrder || d_->badFilter) {
        SetError(ErrInvalidFile, 0, {}, d_->primary.Label());
        return ErrInvalidFile;
    }
    if (!d_->primary.IsOpen()) {
        SetError(ErrNotOpen, 0, {}, d_->primary.Label());
        return ErrNotOpen;
    }
    for (auto& j : d_->joins)
        if (!j.child->IsOpen()) {
            SetError(ErrNotOpen, 0, {}, j.child->Label());
            return ErrNotOpen;
        }
    // Keys a load put off are built before the view walks them.
    if (int e = d_->primary.SettleKeys())
        return e;
    for (auto& j : d_->joins)
        if (int e = j.child->SettleKeys())
            return e;
    d_->MakeSqlJoins();
    d_->open = true;
    Reset();
    ClearError();
    return 0;
}

void View::Within(std::int64_t after, std::int64_t last) {
    d_->withinAfter = after;
    d_->withinLast = last;
}

bool View::StartsWith(int field, std::string folded) {
    d_->startsWith.clear();
    if (folded.empty())
        return true;
    const auto& d = d_->primary.Decl();
    if (d_->order.key < 0 || d_->orderFields.empty() || d_->orderFields[0].file != &d_->primary ||
        d_->orderFields[0].field != field || !d_->orderFields[0].noCase ||
        field < 0 || field >= static_cast<int>(d.fields.size()) || !d.fields[field].IsText())
        return false;
    d_->startsWith = std::move(folded);
    return true;
}

long long View::Span() {
    auto* db = detail::FileInternals::Conn(d_->primary);
    if (!db)
        return -1;
    const std::string& where = d_->spanWhere;
    if (where.empty())
        return static_cast<long long>(d_->primary.Records());
    detail::EnterRead(db); // inside a read scope: its read transaction
    sqlite3_stmt* st = db->Prepare("SELECT count(*) FROM " +
                                   detail::FileInternals::Table(d_->primary) + " WHERE " + where);
    if (!st)
        return -1;
    detail::StmtGuard g(st);
    int n = 1;
    for (const auto& v : d_->spanParams)
        detail::Bind(st, n++, v);
    return sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
}

void View::Close() {
    d_->open = false;
}

void View::Reset() {
    d_->Restart();
}

bool View::FilterRunsInSql() const {
    return d_->sqlFilter;
}

int View::Next() {
    return d_->Walk(true);
}

int View::Previous() {
    return d_->Walk(false);
}

int View::SetAt(int components) {
    return d_->Place(components, false);
}

int View::SetAtRecord() {
    return d_->Place(0, true);
}

std::string View::Position() const {
    std::string pos = detail::EncodePosition(0, d_->main.anchor, d_->main.rowid);
    for (const auto& j : d_->joins)
        if (j.many)
            pos += "\n" + (j.inside ? detail::EncodePosition(0, j.walk.anchor, j.walk.rowid)
                                    : std::string("-"));
    return pos;
}

int View::Reset(const std::string& position) {
    if (int e = d_->CheckFiles())
        return e;
    auto nl = position.find('\n');
    int k;
    std::vector<detail::SqlValue> values;
    std::int64_t rowid;
    if (!detail::DecodePosition(position.substr(0, nl), k, values, rowid) ||
        values.size() != d_->order.parts.size()) {
        SetError(ErrNoRecord, 0, {}, d_->primary.Label());
        return ErrNoRecord;
    }
    Reset();
    d_->main.state = Cursor::State::At;
    d_->main.anchor = values;
    d_->main.withRowid = true;
    d_->main.rowid = rowid;
    d_->main.inclusive = true;
    std::size_t start = nl;
    while (start != std::string::npos) {
        auto end = position.find('\n', start + 1);
        d_->pendingChildren.push_back(
            position.substr(start + 1, end == std::string::npos ? end : end - start - 1));
        start = end;
    }
    ClearError();
    return 0;
}

} // namespace rt
