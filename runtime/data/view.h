// Views: one file walked in a key order or an order of its fields (one that no key covers,
// forwards or backwards, walks through a sorted snapshot, ordered_snapshot.h), with optional
// outer joins to other files through their keys and an optional filter over bound names.
// Records equal in every part of the order come by pointer, ascending; in a key's order
// read backwards (every part descending) descending, so that it is exactly the key's order
// reversed.
//
// A view walks with its own cursors, so it never disturbs the files' own Set/Next state,
// and like the files it walks by keyset: writing the record it stands on (even its key)
// never breaks the walk. An unmatched join leaves the joined file's buffer blank.
// Read backwards a view gives exactly the rows of the forward walk in reverse, so a
// one-to-many group's entries come last to first: a list paged upwards shows each group
// as it showed it paging down.
#pragma once

#include "runtime/data/datafile.h"
#include "runtime/expr/binding.h"
#include "runtime/expr/expr.h"

#include <memory>

namespace rt {

// Binds every field and memo of the file under its bound name ("TUN:Artist").
void BindFields(Bindings& names, DataFile& file);

class View {
public:
    explicit View(DataFile& primary);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void Order(const Key& key);
    // "+TUN:Artist,-TUN:Title": fields of the primary file, or of a file joined one-to-one
    // before (a record without a match orders as blank); text without letter case. 36 when
    // a name is a field of neither.
    int Order(std::string_view orderText);
    // Joins `child` through its key: the first parentFields.size() components of the key
    // take the values of those fields of the primary file. One-to-many walks every
    // matching child record; one-to-one reads the first.
    void Join(DataFile& child, const Key& childKey, std::vector<int> parentFields,
              bool oneToMany = false);
    // Filter text over names bound in `names` (which must outlive the view); 36 when it
    // does not parse. Where it can, the filter runs inside the database: fields of the
    // primary file are its columns and every other name (globals, window locals, fields
    // of files outside the view) counts with the value it has at Open and at each Reset.
    // One-to-one joins are read by the same statement as the primary file's rows (when no
    // transaction holds one of the files), so their fields filter in SQL too. A filter that
    // names a one-to-many joined field, or that SQL cannot evaluate exactly, is tested row
    // by row instead.
    int Filter(std::string_view text, const Bindings& names);
    // Whether the filter runs inside the database (as of the last Open or Reset).
    bool FilterRunsInSql() const;

    // Keeps the walk to the primary file's records whose pointers lie after `after` and up
    // to `last`, from the next Open or Reset (both 0: every record). In stored order a walk
    // can so go over a large file a range at a time, each statement's work bounded however
    // few records its filter passes. Not for an order no key covers.
    void Within(std::int64_t after, std::int64_t last);

    // Keeps the walk to the records whose `field` of the primary file, folded as keys fold
    // it, starts with `folded`, from the next Open or Reset ("": no such bound). The walk
    // then reads only that range of the order's key. False (and nothing kept) unless the
    // order is a key whose first component is that field, a text without letter case.
    bool StartsWith(int field, std::string folded);
    // The records inside the walk's bounds (StartsWith, Within, an optional key's records),
    // whatever the filter passes: what a walk to the end goes over. -1 on a read error.
    long long Span();

    int Open(); // 0, 37 (a file not open) or 36 (a bad order or filter)
    void Close();
    void Reset(); // back to the start (Next) / end (Previous)
    // 0, 33 at the end, or an error; 37 when a file of the view was closed after Open.
    int Next();
    int Previous();
    std::string Position() const;
    int Reset(const std::string& position); // Next/Previous read that row first
    // Places the walk by the order's values in the primary file's buffer (key components
    // or order fields): Next reads the first row whose first `components` values (all
    // when 0) are equal or greater, Previous the last whose values are equal or less; the
    // other values count as lowest or highest. In stored order it is Reset().
    int SetAt(int components = 0);
    // Places the walk exactly at the record in the buffer (its order values and pointer),
    // duplicates included: Next and Previous read it first, or the row after/before it
    // when it is gone. 37 from either when a file of the view is not open.
    int SetAtRecord();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace rt
