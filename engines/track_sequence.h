// Moving records within a numbered group: the machinery behind the album form's track moves,
// the playlist form's entry moves and the wizards that place a new record behind another.
//
// A member names a file, a key whose leading components are the group fields and whose last
// component is the sequence number, and the largest number that field holds. The group is
// read first and the new numbering computed; then the writes run in one transaction, in an
// order that never lets two records share a number (the moving record is parked on the
// group's highest number + 1 while the others shift), so a unique key is safe too. Any
// failed step rolls the whole move back: a move happens entirely or not at all.
#pragma once

#include "runtime/data/datafile.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tdp {

enum class SequenceMove { Up = 1, Down = 2, Top = 3, Bottom = 4, AfterInsert = 5 };

struct SequenceGroup {
    rt::DataFile* file = nullptr;
    rt::Key key;                // group fields first, the sequence field last
    int groupFields = 1;        // how many leading key components make the group
    std::int64_t highest = 255; // the largest number the sequence field holds
    // False when the caller already runs a transaction over the file: the writes join it,
    // nothing is shown, and a failure is left to the caller to roll back and report.
    bool ownTransaction = true;
    std::chrono::milliseconds wait{2000};
};

enum class SequenceOutcome {
    Unchanged, // nothing to do (first or last of its group, not found, nothing after a gap)
    Moved,     // written and committed
    Refused,   // no free parking number: the group already uses the highest number
    Failed,    // a step failed; with an own transaction everything was rolled back
};

struct SequenceResult {
    SequenceOutcome outcome = SequenceOutcome::Unchanged;
    std::string section;   // the step that failed: "Get Orig", "Put Swap", ...
    std::string errorText; // the file layer's text of that failure
};

// Moves the record that was last read into the file's buffer. `lowerBound` (AfterInsert):
// the walk passes no record whose number is not above it. On success the buffer holds the
// moved record as written. With an own transaction, a refusal or failure has been shown
// before the function returns.
SequenceResult MoveInSequence(const SequenceGroup& group, SequenceMove direction,
                              std::int64_t lowerBound = 0);

// After a delete: the records of the group named by the buffer's group fields that are
// numbered `from` or above get consecutive numbers from `from` on, in their order.
SequenceResult CloseSequenceGap(const SequenceGroup& group, std::int64_t from);

// Numbers every record of the group named by the buffer's group fields `from`, `from` + 1,
// ... in their order (0, 1, 2 becomes 1, 2, 3; 1, 2, 5, 9 becomes 1, 2, 3, 4). Records that
// move down are written first, lowest first, then those that move up, highest first, so no
// two records ever share a number. `order` receives the records' pointers in their order,
// whatever the outcome.
SequenceResult RenumberSequence(const SequenceGroup& group, std::int64_t from,
                                std::vector<std::int64_t>* order = nullptr);

// The error report of a failed step, naming the file, the key and the buffer's key fields:
// "Record swap error: " CR text CR "Tunedeck, TUN:KeyAlbumID" CR "Key Field ... = ..." ...
std::string SequenceErrorText(const SequenceGroup& group, const std::string& errorText,
                              const std::string& section);

} // namespace tdp
