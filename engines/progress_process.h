// The progress process: one file read record by record in a small window ("Processing
// Records") with a bar, a percentage and Cancel, a rule applied to each record and the record
// written back. Every bulk change of the program (the housekeeping processes, the chart copy
// of a playlist, ...) is a member of this family: a ProgressMember table with its rule, run by
// RunProgressProcess.
//
// What the engine does for every member, in order:
//  - asks the member's confirmation first (when it has one); anything but yes ends the call
//    before the calling protocol is touched;
//  - takes the request over (ProcedureScope), opens the member's files under the use count,
//    puts the files it writes into buffered writes (or begins its transaction) and sends
//    "QUICKSCAN=on" to the file read;
//  - opens the window; once it is open it walks the file in the member's order (a key, or the
//    stored order) with the member's filter, calls `begin`, and reads the first record;
//  - works in time slices of about 10 ms, ticks back to back while no event of the user
//    waits, applying `rule` and writing each record the rule asks to write;
//  - at the end of the file shows "Process Completed" and closes the window; Cancel closes it
//    at once and keeps what was written;
//  - after the window: commits the transaction (after Cancel too), flushes the buffered
//    files, "QUICKSCAN=off", calls `end`, releases the files and leaves the response
//    (ResponseCompleted or ResponseCancelled) in CallResponse.
//
// The percentage counts records, or bytes (each record counts its declared fixed size, the
// file its records times that size), as the member says; the time slices do not change it.
// Failures: the walk cannot be opened: warning 36, the run goes on and ends at the first
// read; a read error: warning 35 naming the file; a write (or a commit of the buffered
// writes) that fails: warning 31 "Process:View" / "Put". Either ends the run, reported as
// cancelled: what was written before stays written (for a member with transaction files:
// once that transaction commits).
//
// Between slices other windows run and may use the same record buffers, so each slice first
// reads the pending record again from the file; an edit another window made meanwhile is
// what the rule then sees. Buffered writes stay one batch until it has changed 10 MB of
// the file: the batch then commits between two slices, beside the windows, and the next
// begins, before SQLite would write changed pages out (and sync) inside a slice; the last
// commits when the window has closed. What a killed run leaves is whole batches. A member with
// `candidates` walks the file a range of record pointers at a time, each range one statement that
// reads only the records that pass.
#pragma once

#include "runtime/base/value.h"
#include "runtime/data/datafile.h"
#include "runtime/expr/binding.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tdp {

// Control numbers of the progress window.
enum ProgressControl : int {
    kProgressBar = 1,
    kProgressStatus = 2,
    kProgressPercent = 3,
    kProgressCancel = 4,
};

inline constexpr const char* kProgressTitle = "Processing Records";
inline constexpr const char* kProcessCompleted = "Process Completed";

enum class CountBy { Records, Bytes };

struct ProgressMember {
    std::string name;                    // the procedure's name
    rt::DataFile* file = nullptr;        // the file read (and written back)
    rt::Key order;                       // the key it is read by; index -1: stored order
    std::string filter;                  // empty: every record
    const rt::Bindings* names = nullptr; // what the filter names besides the file's fields
    // The records the rule may change, as a filter over the file's fields that the database
    // runs (bound values only): the rule still decides for every record that passes, and the
    // others count as processed unread. For a member that walks the file in stored order
    // without `filter`; empty: every record is read.
    std::string candidates;
    CountBy countBy = CountBy::Records;
    // The amount to process when the member fixes it itself; empty: the file's records
    // (or bytes) when the run starts.
    std::function<std::int64_t()> amount;
    std::vector<rt::DataFile*> uses;     // opened under the use count; empty: the file read
    std::vector<rt::DataFile*> buffered; // put into buffered writes for the run
    bool flushAtEnd = true;              // false: the batch ends when the file closes
    // One transaction over the file read for the whole run (1 second wait, its outcome not
    // looked at), committed when the window has closed, after Cancel too.
    bool transaction = false;
    // The files one transaction over the whole run takes together, so that what the run
    // writes to them commits at once or not at all; empty: none. It must begin (else warning
    // 34 and the run does not start); a failed commit is told with warning 31, nothing of the
    // run stays written and the run counts as cancelled.
    std::vector<rt::DataFile*> transactionFiles;
    std::string status;           // the status line
    std::string title;            // the window's title; empty: "Processing Records"
    std::string readErrorSubject; // warning 35 names it; empty: the file's label

    // Asked before anything else; false ends the procedure at once (no window, the calling
    // protocol untouched). Empty: no question.
    std::function<bool()> confirm;
    // Once the window has opened and the walk is set, before the first record is read.
    std::function<void()> begin;
    // Applied to the current record (in the file's buffer); true: write it back.
    std::function<bool()> rule;
    // Asked after each rule: true when the rule met a failure it has told (a line that could
    // not be written or added); the run then ends as cancelled.
    std::function<bool()> stopped;
    // A walk of the member's own in place of the file's records (the lines of a text file):
    // reads the next item and returns what it counts for in the percentage (> 0), 0 at the
    // end, -1 after a failure it has told. With it `file` may be null: nothing is written
    // back, and `amount` gives the amount to process.
    std::function<std::int64_t()> next;
    // After the window has closed and the files are flushed, before they are released
    // (the file-number padding runs its album pass here).
    std::function<void()> end;
};

// Runs the member as a procedure (the calling protocol included) and returns its response:
// ResponseCompleted, or ResponseCancelled (also when the confirmation was declined).
rt::Long RunProgressProcess(const ProgressMember& member);

// The percentage of a run: the amount processed against the amount to process, cut to a
// whole number and held at 100; Add() tells when the shown percentage has to change.
class ProgressCounter {
public:
    explicit ProgressCounter(std::int64_t total = 0) : total_(total) {}
    // Counts `amount` more; true when the percentage differs from the one last shown (it is
    // then the one shown).
    bool Add(std::int64_t amount);
    int Percent() const { return shown_; }
    std::int64_t Processed() const { return processed_; }
    std::int64_t Total() const { return total_; }
    // "  7% Completed": the percentage right-aligned in three characters.
    static std::string Text(int percent);

private:
    std::int64_t total_ = 0;
    std::int64_t processed_ = 0;
    int percent_ = 0;
    int shown_ = 0;
};

// The size a record of the file counts for when a process counts by bytes: its declared
// fixed layout (text by its width, BYTE 1, LONG 4, DECIMAL packed); memos live apart.
std::int64_t RecordBytes(const rt::DataFile& file);

// How long one tick works (about 10 ms); tests and the bench may change it. Returns the
// previous value.
std::chrono::microseconds SetProgressSlice(std::chrono::microseconds slice);

// How much a buffered file's batch may change (its BatchBytes) before it commits between two
// slices (10 MB); tests may change it. Returns the previous value.
std::int64_t SetProgressBatchCommit(std::int64_t bytes);

// Called after each record a run has handled (its rule applied, written when asked), with
// the number handled so far; for tests and the bench. Returns the previous probe.
using ProgressProbe = std::function<void(std::int64_t handled)>;
ProgressProbe SetProgressProbe(ProgressProbe probe);

} // namespace tdp
