// The record form: one engine for every window that adds, changes or deletes one record of
// one data file.
//
// A form is called, never started: the caller leaves the record in the file's record buffer
// (a cleared one for an insert), sets CallRequest and calls the form on its own thread; the
// form runs its window while the caller waits and leaves CallResponse and the record as
// written. A member is a table (RecordFormMember) plus, where it departs from the family,
// two hooks: one run once its window is open, one that sees every event first.
//
// What the engine does for every member:
// - entry: takes over the request, opens the file (use count), takes the form's own
//   referential-integrity snapshot and the entry copy of the record;
// - an insert of a numbering member reserves its number at once: it adds a record with the
//   highest number + 1 (3 tries, then warning 25 with Retry or Cancel) and holds it while
//   the user types; OK writes over it, every other way out (Cancel, close box, close-down)
//   deletes it again. Members without a number add their record at OK;
// - a delete asks warning 32, then calls the file's delete function (warning 18 offers to
//   try again) and never opens the window;
// - OK runs the window's accept-all pass; the completion keeps the record in the member's
//   ditto store, then inserts (duplicates: warning 24 naming the first unique key the record
//   repeats; any other failure: warning 14 with the error text) or, when anything changed,
//   calls the file's update function (warning 16 offers to save again; result 2 shows the
//   other station's version and keeps the form open);
// - the ditto key on the member's field brings back that field from the ditto store, which
//   lives for the whole run of the program and is shared by every thread.
//
// The record buffer is one for the whole program, and other windows (browses of the same file
// on other threads) read into it while the form waits for its user. So the form keeps its own
// record between its events and takes it back, with the file's current record, whenever it
// resumes: only what its own controls gave it is new. The reserving record is likewise found
// again by its record pointer, never as "the file's current record".
#pragma once

#include "core/relations.h"
#include "runtime/base/value.h"
#include "runtime/data/datafile.h"
#include "runtime/ui/event.h"
#include "runtime/ui/resizer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Window;
}

namespace tdp {

class RecordForm;

// A unique key the completion looks at after a duplicate-key error, and the subject warning
// 24 names for it.
struct RecordFormKey {
    const rt::Key* key = nullptr;
    std::string subject;
};

// A control of the form bound to a field of the file's record.
struct RecordFormField {
    int control = 0;
    std::string field; // "CAT:Category"
};

struct RecordFormMember {
    std::string name; // the procedure, "UpdateCategories"; names its ditto store
    rt::DataFile* file = nullptr;

    // The window: designed title and size (dialog units), help keyword and icon; the member
    // declares its controls on it.
    std::string title;
    int width = 0, height = 0;
    std::string helpKeyword;
    std::string icon;
    std::function<void(rt::Window&)> controls;
    int firstField = 0; // takes the focus at open and after every failed write
    int okButton = 0;
    int cancelButton = 0;
    // Captions by request; any other request leaves the title empty.
    std::string insertTitle;
    std::string changeTitle;
    // Section of ".\POSITION.INI"; "" neither restores nor saves the window's position.
    std::string positionSection;
    // The controls that edit fields of the record.
    std::vector<RecordFormField> fields;

    // The ditto key (rt::key::CtrlQuoteLeft or CtrlApostrophe), alerted on `dittoControl`,
    // one of `fields`.
    int dittoKey = 0;
    int dittoControl = 0;

    // The record number made on insert: the first component of this key; null: the record
    // is added when the form completes.
    const rt::Key* numberKey = nullptr;
    // The number is never below the record pointer its reserving record got, and record
    // pointers are never given twice: so no number is given again, even after the record
    // that held the highest one was deleted.
    bool numberNotBelowPointer = false;
    std::vector<RecordFormKey> uniqueKeys;
    std::string readErrorSubject; // warning 35 while numbering; the file's label when empty

    // The file's referential-integrity functions.
    void (*snapshot)(RelationSnapshot&) = RelationSnapshotEmpty;
    rt::Long (*update)(const RelationSnapshot&, rt::Byte fromForm) = nullptr;
    rt::Long (*remove)() = nullptr;
    // What the update function is told about its caller (warning 38 for a form, 15 else).
    rt::Byte updateFromForm = 1;

    // Departures: run once the window is open and set up (before the first event), and
    // shown every event first (true: handled, the family does nothing more with it).
    std::function<void(RecordForm&, rt::Window&)> opened;
    std::function<bool(RecordForm&, rt::Window&, const rt::EventRecord&)> event;
    // Departures of an insert's numbering: `prime` fills the new record before it is
    // numbered, `reserving` sees it numbered just before it is added (every try). Either
    // returns false to end the form cancelled (it has told the user why).
    std::function<bool(RecordForm&)> prime;
    std::function<bool(RecordForm&)> reserving;
};

class RecordForm {
public:
    explicit RecordForm(const RecordFormMember& member);
    ~RecordForm();
    RecordForm(const RecordForm&) = delete;
    RecordForm& operator=(const RecordForm&) = delete;

    // The whole call: entry and set-up, the window and its event loop, closing. Returns
    // with CallResponse set.
    void Run();

    // ---- for members' departures ----
    rt::Long Request() const { return request_; }
    rt::Long EntryRequest() const { return entryRequest_; }
    rt::Long Response() const { return response_; }
    void SetResponse(rt::Long response) { response_ = response; }
    // The family's OK button: the accept-all pass for an insert or a change, else an
    // immediate completion.
    void PressOk();
    // The family's Cancel button: cancelled, the window closes.
    void PressCancel();
    const RecordFormMember& Member() const { return m_; }
    // Shows a message (or any window) that lets other threads run, and takes the form's
    // record back afterwards; returns what `show` returned.
    rt::Long Ask(const std::function<rt::Long()>& show);

    // The ditto store of a member, for tests: the value of one field as text.
    static std::string DittoValue(const std::string& member, const std::string& field);

private:
    bool SetUp();
    bool Number();
    void Delete();
    void OpenWindow(rt::Window& w);
    void Handle(const rt::EventRecord& ev);
    void Complete();
    void CompleteInsert();
    void CompleteChange();
    void Ditto();
    bool Duplicates(const rt::Key& key);
    int PutOverReserved();
    void DeleteReserved();
    void FirstField();
    void End();
    int FieldOf(int control) const;
    void Keep();
    void Resume(const rt::EventRecord& ev);

    const RecordFormMember& m_;
    rt::DataFile& file_;
    rt::Window* w_ = nullptr;
    std::shared_ptr<void> ditto_; // the member's ditto store (shared with later calls)
    std::shared_ptr<void> own_;   // the form's record while other threads run
    std::int64_t ownPointer_ = 0; // and the file's current record then
    rt::RecordCopy entry_;
    RelationSnapshot snapshot_;
    rt::WindowResizer resizer_;
    rt::Long request_ = 0;
    rt::Long entryRequest_ = 0;
    rt::Long response_ = 0;
    std::int64_t reserved_ = 0; // record pointer of the reserving record, 0 none
    bool refreshForced_ = false;
    struct Files;
    std::unique_ptr<Files> files_;
};

// Runs the member's form: the procedure body of every member.
void RunRecordForm(const RecordFormMember& member);

} // namespace tdp
