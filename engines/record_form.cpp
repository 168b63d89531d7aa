// The record form engine: add, change or delete one record.
#include "engines/record_form.h"

#include "core/calling.h"
#include "core/procedures.h"
#include "core/release_dates.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/warnings.h"
#include "runtime/base/message.h"
#include "runtime/ui/default_events.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <map>
#include <optional>
#include <string_view>

namespace tdp {

namespace {

constexpr int kNumberingTries = 3;

// The ditto stores: one record per member for the whole run, shared by every thread.
std::map<std::string, std::shared_ptr<void>>& DittoStores() {
    static std::map<std::string, std::shared_ptr<void>> stores;
    return stores;
}

// The file layer's error state, kept across the reads that look for the duplicated key so
// that the warning still tells the write's own failure.
struct ErrorState {
    int code = rt::ErrorCode();
    int driverCode = rt::FileErrorCode();
    std::string driverText = rt::FileErrorText();
    std::string label = rt::ErrorFileLabel();
    void Restore() const { rt::SetError(code, driverCode, driverText, label); }
};

bool BlankComponent(const rt::FieldDesc& f, const void* record) {
    if (f.IsText())
        return f.getText(record).find_first_not_of(' ') == std::string_view::npos;
    return f.getNumber(record) == 0;
}

} // namespace

struct RecordForm::Files {
    std::optional<ProcedureScope> scope; // the calling protocol's entry and exit
    FileUse use;
};

RecordForm::RecordForm(const RecordFormMember& member)
    : m_(member), file_(*member.file), files_(std::make_unique<Files>()) {}

RecordForm::~RecordForm() = default;

void RunRecordForm(const RecordFormMember& member) {
    RecordForm form(member);
    form.Run();
}

std::string RecordForm::DittoValue(const std::string& member, const std::string& field) {
    auto it = DittoStores().find(member);
    if (it == DittoStores().end())
        return {};
    const rt::BoundField bound = rt::FindBoundField(field);
    if (!bound.file)
        return {};
    const rt::FieldDesc& f = bound.file->Decl().fields[bound.field];
    return f.IsText() ? std::string(f.getText(it->second.get()))
                      : std::to_string(f.getNumber(it->second.get()));
}

void RecordForm::Run() {
    if (SetUp()) {
        rt::Window w(m_.title, m_.width, m_.height);
        w_ = &w;
        w.Resizable();
        if (!m_.helpKeyword.empty())
            w.SetHelp(m_.helpKeyword);
        if (!m_.icon.empty())
            w.SetWindowIcon(m_.icon);
        if (m_.controls)
            m_.controls(w);
        OpenWindow(w);
        Keep();
        while (auto ev = w.Accept()) {
            Resume(*ev);
            Handle(*ev);
            Keep();
        }
        if (!m_.positionSection.empty())
            rt::SaveWindowPosition(w, PositionFileName.str(), m_.positionSection);
        End();
        w.Close();
        w_ = nullptr;
        return;
    }
    End();
}

// ---- entry and set-up ------------------------------------------------------------------------

bool RecordForm::SetUp() {
    files_->scope.emplace();
    request_ = entryRequest_ = files_->scope->Request();
    response_ = ResponseCancelled;
    refreshForced_ = false;

    const rt::FileDecl& decl = file_.Decl();
    auto& store = DittoStores()[m_.name];
    if (!store)
        store = decl.make(); // a fresh record is a cleared one
    ditto_ = store;

    files_->use.Add(file_);
    files_->use.Open();

    m_.snapshot(snapshot_);
    entry_.Take(file_);

    if (request_ == InsertRequest && m_.numberKey) {
        response_ = ResponseCompleted;
        if (m_.prime) {
            if (!m_.prime(*this)) {
                response_ = ResponseCancelled;
                return false;
            }
            entry_.Take(file_);
        }
        if (!Number())
            return false;
        response_ = ResponseCancelled;
    }
    if (request_ == DeleteRequest) {
        Delete();
        return false;
    }
    return true;
}

// Reserves the next record number: highest + 1, added at once so that no other form takes
// it. Every try reads the highest number afresh, so a number another station took meanwhile
// is passed over at the next try.
bool RecordForm::Number() {
    const rt::Key& key = *m_.numberKey;
    const rt::FieldDesc& numberField =
        file_.Decl().fields[file_.Decl().keys[key.index].components[0]];
    entry_.Restore(file_);
    for (;;) {
        for (int tries = 0; tries < kNumberingTries; ++tries) {
            file_.Set(key);
            const int error = file_.Previous();
            std::int64_t number = 1;
            if (error == 0) {
                number = numberField.getNumber(file_.Buffer()) + 1;
            } else if (error != rt::ErrNoRecord) {
                ShowWarningFor(35,
                               m_.readErrorSubject.empty() ? file_.Label() : m_.readErrorSubject);
                entry_.Restore(file_);
                response_ = ResponseCancelled;
                return false;
            }
            entry_.Restore(file_);
            numberField.setNumber(file_.Buffer(), number);
            if (m_.reserving && !m_.reserving(*this)) {
                entry_.Restore(file_);
                response_ = ResponseCancelled;
                return false;
            }
            entry_.Take(file_);
            if (file_.Add() == 0) {
                reserved_ = file_.Pointer();
                if (!m_.numberNotBelowPointer || reserved_ <= number)
                    return true;
                numberField.setNumber(file_.Buffer(), reserved_);
                if (file_.Put() == 0) {
                    entry_.Take(file_);
                    return true;
                }
                // Another record holds that number (the file was numbered elsewhere): give
                // the record back and try afresh.
                file_.Delete();
                reserved_ = 0;
                entry_.Restore(file_);
            }
        }
        if (ShowWarningPlain(25) != rt::ButtonRetry) {
            response_ = ResponseCancelled;
            return false;
        }
    }
}

void RecordForm::Delete() {
    if (Ask([] { return ShowWarningPlain(32); }) != rt::ButtonOk)
        return;
    for (;;) {
        response_ = ResponseCancelled;
        rt::Long result;
        {
            rt::BusyCursor busy;
            result = m_.remove();
        }
        if (result == 0) {
            response_ = ResponseCompleted;
            return;
        }
        if (Ask([] { return ShowWarningPlain(18); }) != rt::ButtonYes)
            return;
    }
}

void RecordForm::OpenWindow(rt::Window& w) {
    w.SetMinimumSize(m_.width, m_.height);
    w.Open();
    rt::InitResizer(resizer_, w, 2);
    if (!m_.positionSection.empty()) {
        rt::RestoreWindowPosition(w, PositionFileName.str(), m_.positionSection);
        rt::ResizeControls(resizer_, w);
    }
    // Date entries show dates the way the user's setting says.
    if (!DateFormat.empty())
        for (int n : w.ControlNumbers()) {
            if (w.Type(n) != rt::ControlType::Entry)
                continue;
            std::string picture = w.GetPicture(n);
            if (!picture.empty() && picture[0] == '@')
                picture.erase(0, 1);
            if (!picture.empty() && (picture[0] == 'd' || picture[0] == 'D'))
                w.SetPicture(n, "@" + DateFormat.str());
        }
    // A release date holding a bare year shows and is typed as that year under any picture,
    // a day as its year under Year Only; left alone, the entry keeps the day.
    for (const RecordFormField& f : m_.fields)
        if (IsReleaseDateField(f.field) && w.Type(f.control) == rt::ControlType::Entry) {
            const rt::BoundField bound = rt::FindBoundField(f.field);
            if (!bound.file)
                continue;
            const std::string picture = w.GetPicture(f.control);
            w.SetValueTexts(f.control,
                            {[picture](const rt::Value& v) { return ReleaseDateText(v, picture); },
                             [picture, bound](std::string_view text) {
                                 return ReadReleaseDate(text, bound.file->GetField(bound.field),
                                                        picture);
                             }});
        }
    if (m_.dittoKey && m_.dittoControl)
        w.SetAlert(m_.dittoControl, m_.dittoKey);
    if (request_ == InsertRequest)
        w.SetTitle(m_.insertTitle);
    else if (request_ == ChangeRequest)
        w.SetTitle(m_.changeTitle);
    else
        w.SetTitle("");
    if (m_.opened)
        m_.opened(*this, w);
}

// ---- events ----------------------------------------------------------------------------------

void RecordForm::Handle(const rt::EventRecord& ev) {
    rt::Window& w = *w_;
    if (m_.event && m_.event(*this, w, ev))
        return;
    switch (ev.event) {
    case rt::Event::OpenWindow:
        w.Display();
        FirstField();
        break;
    case rt::Event::Accepted:
        if (ev.inAcceptAll)
            break;
        if (ev.control == m_.okButton)
            PressOk();
        else if (ev.control == m_.cancelButton)
            PressCancel();
        break;
    case rt::Event::Completed:
        Complete();
        break;
    case rt::Event::AlertKey:
        if (ev.control == m_.dittoControl && ev.keyCode == m_.dittoKey)
            Ditto();
        break;
    case rt::Event::GainFocus:
        // The refresh is forced, and waits while OK checks every field.
        refreshForced_ = true;
        if (!w.InAcceptAll())
            w.Display();
        break;
    case rt::Event::Sized:
        rt::ResizeControls(resizer_, w);
        if (!w.InAcceptAll())
            w.Display();
        break;
    case rt::Event::CloseWindow:
    case rt::Event::CloseDown:
        // An insert that did not complete gives its number back.
        if (entryRequest_ == InsertRequest && m_.numberKey && response_ == ResponseCancelled)
            DeleteReserved();
        if (ev.event == rt::Event::CloseDown)
            rt::FreeResizer(resizer_);
        break;
    default:
        rt::DefaultEvent(w, ev);
        break;
    }
}

void RecordForm::PressOk() {
    if (request_ == InsertRequest || request_ == ChangeRequest)
        w_->AcceptAll();
    else
        w_->Post(rt::Event::Completed);
}

void RecordForm::PressCancel() {
    response_ = ResponseCancelled;
    w_->Post(rt::Event::CloseWindow);
}

void RecordForm::FirstField() {
    if (m_.firstField)
        w_->Select(m_.firstField);
}

int RecordForm::FieldOf(int control) const {
    for (const RecordFormField& f : m_.fields)
        if (f.control == control)
            return file_.Decl().FieldIndex(f.field);
    return -1;
}

void RecordForm::Keep() {
    if (!own_)
        own_ = file_.Decl().make();
    file_.Decl().copy(own_.get(), file_.Buffer());
    ownPointer_ = file_.Pointer();
}

// Takes back the form's record after other threads ran. A field whose control just gave
// its value keeps it: an entry's on being completed, a spin's or a drop list's also on every
// new selection (an arrow clicked, a key typed), which the window takes at once.
void RecordForm::Resume(const rt::EventRecord& ev) {
    const rt::FileDecl& decl = file_.Decl();
    if (file_.Pointer() != ownPointer_) {
        // Another window moved the file: point it at this form's record again (unwatched:
        // the stored version is not known here).
        file_.SetCurrent(ownPointer_, 0, false);
    }
    if (decl.equal(own_.get(), file_.Buffer()))
        return;
    const bool gave = ev.event == rt::Event::Accepted || ev.event == rt::Event::NewSelection;
    const int given = gave ? FieldOf(ev.control) : -1;
    std::shared_ptr<void> now;
    if (given >= 0) {
        now = decl.make();
        decl.copy(now.get(), file_.Buffer());
    }
    decl.copy(file_.Buffer(), own_.get());
    if (given >= 0) {
        const rt::FieldDesc& f = decl.fields[given];
        if (f.IsText())
            f.setText(file_.Buffer(), std::string(f.getText(now.get())));
        else
            f.setNumber(file_.Buffer(), f.getNumber(now.get()));
    }
}

// A message box lets every other thread run until the user answers: the form's record is
// taken back afterwards.
rt::Long RecordForm::Ask(const std::function<rt::Long()>& show) {
    Keep();
    const rt::Long answer = show();
    Resume({});
    return answer;
}

void RecordForm::Ditto() {
    const int field = FieldOf(m_.dittoControl);
    if (field < 0)
        return;
    const rt::FieldDesc& f = file_.Decl().fields[field];
    if (f.IsText())
        f.setText(file_.Buffer(), std::string(f.getText(ditto_.get())));
    else
        f.setNumber(file_.Buffer(), f.getNumber(ditto_.get()));
    w_->Display();
}

// ---- completion ------------------------------------------------------------------------------

void RecordForm::Complete() {
    file_.Decl().copy(ditto_.get(), file_.Buffer());
    if (request_ == InsertRequest)
        CompleteInsert();
    else if (request_ == ChangeRequest)
        CompleteChange();
}

void RecordForm::CompleteInsert() {
    const int error = m_.numberKey ? PutOverReserved() : file_.Add();
    if (error == 0) {
        response_ = ResponseCompleted;
        w_->Post(rt::Event::CloseWindow);
        return;
    }
    const ErrorState failure;
    if (error == rt::ErrDuplicateKey)
        for (const RecordFormKey& k : m_.uniqueKeys)
            if (Duplicates(*k.key)) {
                Ask([&] { return ShowWarningFor(24, k.subject); });
                FirstField();
                return;
            }
    // Also a duplicate that none of the keys owns up to: the user must learn that nothing
    // was written.
    failure.Restore();
    Ask([] { return ShowWarningPlain(14); });
    FirstField();
}

void RecordForm::CompleteChange() {
    for (;;) {
        response_ = ResponseCancelled;
        rt::Long result = 0;
        {
            rt::BusyCursor busy;
            if (!entry_.SameAs(file_))
                result = m_.update(snapshot_, m_.updateFromForm);
        }
        if (result == 0) {
            response_ = ResponseCompleted;
            w_->Post(rt::Event::CloseWindow);
            return;
        }
        if (result == 1) {
            const rt::Long answer = Ask([] { return ShowWarningPlain(16); });
            if (answer == rt::ButtonYes)
                continue;
            if (answer == rt::ButtonNo) {
                w_->Post(rt::Event::CloseWindow);
                return;
            }
        }
        // Cancel at warning 16, or another station's version now in the buffer (result 2):
        // show it and stay; the ditto key brings back what the user had typed.
        w_->Display();
        FirstField();
        return;
    }
}

// Whether another record of the file holds the buffer's value of `key`. A key whose fields
// are all blank leaves the record out when it is optional, so it cannot be duplicated.
bool RecordForm::Duplicates(const rt::Key& key) {
    const rt::FileDecl& decl = file_.Decl();
    const rt::KeyDesc& k = decl.keys[key.index];
    if (k.optional()) {
        bool blank = true;
        for (int c : k.components)
            blank = blank && BlankComponent(decl.fields[c], file_.Buffer());
        if (blank)
            return false;
    }
    const rt::RecordCopy keep(file_);
    const bool found = file_.Get(key) == 0 && file_.Pointer() != reserved_;
    keep.Restore(file_);
    return found;
}

// Writes the buffer over the reserving record, found again by its pointer.
int RecordForm::PutOverReserved() {
    if (reserved_ == 0)
        return file_.Add();
    const rt::RecordCopy keep(file_);
    const int error = file_.GetPointer(reserved_);
    keep.Restore(file_);
    if (error != 0)
        return error;
    return file_.Put();
}

void RecordForm::DeleteReserved() {
    if (reserved_ == 0)
        return;
    const rt::RecordCopy keep(file_);
    if (file_.GetPointer(reserved_) == 0)
        file_.Delete();
    keep.Restore(file_);
    reserved_ = 0;
}

void RecordForm::End() {
    files_->use.Release();
    files_->scope->Respond(response_);
    files_->scope.reset();
}

} // namespace tdp
