// The backup assistant's archive operations: the dialogs and runs of add, delete, extract and
// test, each with the progress window and the error box of the archive object, and the
// "Zip Preferences" window that edits the option fields they use.
#include "backup/lszip_archive.h"
#include "backup/progress_window.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/data/open_lock.h"
#include "runtime/ui/window.h"
#include "runtime/zip/kit.h"

#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tdp {

namespace {

// What a delete, extract or test works on: the marked entries, every entry, or a wildcard.
struct Scope {
    std::string choice; // "1" marked, "2" all, "3" wildcard
    std::string wildcard;
};

// Binds the controls to the caller's scope, which must therefore outlive the window. With nothing
// marked the first radio is disabled, so callers must then start with choice "2" or "3".
void ScopeControls(rt::Window& w, Scope& scope, bool anyMarked) {
    w.Option(LSZipArchive::kOpScope, "Files", rt::Bind(scope.choice), {4, 4, 232, 50});
    w.Radio(LSZipArchive::kOpSelected, LSZipArchive::kOpScope, "&Selected files", {10, 16, 120, 10})
        .Value("1")
        .Disable(!anyMarked);
    w.Radio(LSZipArchive::kOpAll, LSZipArchive::kOpScope, "All &files", {10, 27, 120, 10})
        .Value("2");
    w.Radio(LSZipArchive::kOpWildcard, LSZipArchive::kOpScope, "&Wildcard:", {10, 38, 50, 10})
        .Value("3");
    w.Entry(LSZipArchive::kOpWildcardText, rt::Bind(scope.wildcard), "@s254", {62, 38, 168, 10});
}

// Call it after the password entry has been added, since it looks the widget up by its id. If the
// widget is not a QLineEdit the cast gives null and the echo mode stays as it was.
void HidePassword(rt::Window& w) {
    if (auto* e = qobject_cast<QLineEdit*>(w.Widget(LSZipArchive::kOpPassword)))
        e->setEchoMode(QLineEdit::Password);
}

// OK has no letter of its own: it is the default button, and "O" belongs to the dialogs' own
// controls.
void OkCancel(rt::Window& w, int top) {
    w.Button(LSZipArchive::kOpOk, "OK", {128, top, 50, 14}).Default();
    w.Button(LSZipArchive::kOpCancel, "Cancel", {184, top, 50, 14});
}

// Runs the dialog until OK (true) or Cancel or close (false). `accepts`, when given, looks at
// what was typed before OK takes it; false keeps the window open.
bool RunDialog(rt::Window& w, int first, const std::function<bool()>& accepts = {}) {
    w.Open();
    bool ok = false;
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::OpenWindow) {
            w.Select(first);
            continue;
        }
        // Events other than Accepted are passed over, so closing the window by other means ends
        // the loop with ok still false, the same answer as Cancel.
        if (ev->event != rt::Event::Accepted)
            continue;
        if (ev->control == LSZipArchive::kOpOk) {
            // The check runs before Update, so it has to read the typed text from the controls and
            // not from the bound variables. A refusal leaves ok false and goes back to waiting.
            if (accepts && !accepts())
                continue;
            w.Update();
            ok = true;
            // Closing is posted, not done here: the loop runs on until Accept returns nothing, and
            // ok keeps the answer until then.
            w.Post(rt::Event::CloseWindow);
        } else if (ev->control == LSZipArchive::kOpCancel) {
            w.Post(rt::Event::CloseWindow);
        }
    }
    return ok;
}

// The mask list a scope stands for; empty when it names nothing.
std::string MasksOf(const Scope& scope, const std::string& marked) {
    if (scope.choice == "1")
        return marked;
    // Trailing blanks are dropped, so a wildcard of spaces alone becomes an empty mask list.
    if (scope.choice == "3")
        return std::string(rt::RTrim(scope.wildcard));
    return "*.*";
}

using Op = LSZipArchive;

// The three option groups the add dialog and the preferences share, their tops at `top`.
void AddOptionGroups(rt::Window& w, std::string& action, std::string& level, std::string& path,
                     int top) {
    // The radio values are the numbers the callers store in ACTION, as text, and do not follow the
    // order on screen: Update is "3" and Freshen, below it, is "2". Renumbering them by position
    // would change what saved settings mean.
    w.Option(Op::kOpAction, "Action", rt::Bind(action), {4, top, 92, 60});
    w.Radio(Op::kOpActionAdd, Op::kOpAction, "&Add", {10, top + 12, 80, 10}).Value("1");
    w.Radio(Op::kOpActionAdd + 1, Op::kOpAction, "&Update", {10, top + 23, 80, 10}).Value("3");
    w.Radio(Op::kOpActionAdd + 2, Op::kOpAction, "F&reshen", {10, top + 34, 80, 10}).Value("2");
    w.Option(Op::kOpLevel, "Compression", rt::Bind(level), {102, top, 92, 60});
    w.Radio(Op::kOpLevelFastest, Op::kOpLevel, "Fas&test", {108, top + 12, 80, 10}).Value("1");
    w.Radio(Op::kOpLevelFastest + 1, Op::kOpLevel, "&Normal", {108, top + 23, 80, 10}).Value("2");
    w.Radio(Op::kOpLevelFastest + 2, Op::kOpLevel, "&Maximum", {108, top + 34, 80, 10}).Value("3");
    w.Radio(Op::kOpLevelFastest + 3, Op::kOpLevel, "&Store only", {108, top + 45, 80, 10})
        .Value("4");
    // Two buttons for the values "1" and "3"; a stored 2 has no button here.
    w.Option(Op::kOpPath, "Path information", rt::Bind(path), {200, top, 94, 60});
    w.Radio(Op::kOpPathNone, Op::kOpPath, "N&one", {206, top + 12, 84, 10}).Value("1");
    w.Radio(Op::kOpPathNone + 1, Op::kOpPath, "Full &path", {206, top + 23, 84, 10}).Value("3");
}

} // namespace

// Builds the mask list in the list's current order, separated by blanks: a.txt and my file.txt,
// both marked, give a.txt "my file.txt". An empty result means nothing is marked, and the dialogs
// test for that when they choose their starting scope.
std::string LSZipArchive::MarkedNames() const {
    std::string out;
    if (LSZQ)
        for (const LSZEntry& e : *LSZQ)
            if (e.MARKED)
                // A name holding a separator is quoted, so it stays one name.
                out += (out.empty() ? "" : " ") +
                       (e.name.find_first_of(" ,;\t") == std::string::npos ? e.name
                                                                           : '"' + e.name + '"');
    return out;
}

// ---- add ----

bool LSZipArchive::AddItems() {
    // Without an archive name there is nothing to add to, and false tells the caller not to go on
    // to RunAdd.
    if (ZIPARCHIVENAME.empty())
        return false;
    std::string files(FILESPEC.empty() ? "*.*" : FILESPEC.str());
    // The radio groups bind to text, so the numeric options are turned into strings here and back
    // into numbers after OK. Cancel leaves these three fields untouched.
    std::string action = std::to_string(ACTION), level = std::to_string(COMPRESSIONLEVELSWITCH),
                path = std::to_string(PATHINFORMATIONSWITCH), password, comment;
    rt::Window w("Add to Archive", 300, 184);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    w.Prompt(kOpFolderPrompt, "&Files to add:", {4, 6, 60, 10});
    w.Entry(kOpWildcardText, rt::Bind(files), "@s254", {66, 4, 228, 12});
    AddOptionGroups(w, action, level, path, 22);
    w.Check(kOpSystem, "S&ystem and hidden files", SYSTEMANDHIDDEN, {4, 88, 140, 10});
    w.Check(kOpMove, "Mo&ve files", MOVEFILES, {4, 100, 140, 10});
    w.Check(kOpLatest, "Archive gets the &latest date", LATESTDATE, {150, 88, 144, 10});
    w.Check(kOpTempCheck, "Use the temporary fol&der", USETEMPDIR, {150, 100, 144, 10});
    w.Check(kOpCommentCheck, "File &comment:", ADDFILECOMMENT, {4, 116, 80, 10});
    w.Entry(kOpComment, rt::Bind(comment), "@s254", {86, 115, 208, 12});
    w.Check(kOpEncrypt, "&Encrypt, password:", ENCRYPTDATA, {4, 132, 80, 10});
    w.Entry(kOpPassword, rt::Bind(password), "@s64", {86, 131, 208, 12});
    HidePassword(w);
    OkCancel(w, 164);
    if (!RunDialog(w, kOpWildcardText))
        return false;
    FILESPEC = std::string(rt::RTrim(files));
    ACTION = static_cast<rt::Byte>(std::atoi(action.c_str()));
    COMPRESSIONLEVELSWITCH = static_cast<std::uint16_t>(std::atoi(level.c_str()));
    PATHINFORMATIONSWITCH = static_cast<rt::Byte>(std::atoi(path.c_str()));
    // The comment goes straight to the zip kit and is not kept in a field of the object. RunAdd
    // clears it at its end, so it serves the one run that follows this dialog.
    if (ADDFILECOMMENT)
        rt::LSZIP_SETFILECMT(comment);
    if (ENCRYPTDATA)
        ZIPPASSWORD = password;
    // Overwrites the local copy in place: the size stays the same, so the string keeps its buffer
    // and the typed characters are replaced by zeros.
    password.assign(password.size(), '\0');
    return true;
}

// Works from the fields AddItems or the preferences have filled. Returns 0 on success, -1 when the
// file specification is refused, Aborted when the user declines to go on with bad dates, and
// otherwise the kit's own code.
int LSZipArchive::RunAdd() {
    // The conditions run from left to right: the dates reach the kit when BEFOREDATE is set, and
    // the question appears when the kit answers 0. Any answer but Yes ends the run before the kit
    // is started.
    if (BEFOREDATE != 0 && rt::LSZIP_SETDATE(BEFOREDATE, AFTERDATE) == 0 &&
        rt::Message("Date specification error. Process anyway?", "Warning", rt::Icon::Question,
                    rt::ButtonYes + rt::ButtonNo) != rt::ButtonYes)
        return rt::zerr::Aborted;
    PROGRESSA.THERMOMETER = PROGRESSB.THERMOMETER = 0;
    ITEMSDONE = ITEMSTODO = 0;
    ZipOptions o = EncodeOptions();
    if (ADDFILECOMMENT)
        o.flags += rt::zflag::FileComment;
    if (ENCRYPTDATA && !ZIPPASSWORD.empty()) {
        o.flags += rt::zflag::Encrypt;
        rt::LSZIP_PASSWORD(ZIPPASSWORD.str());
    }
    // A moved data file that another program holds open is archived but kept.
    std::vector<std::string> kept;
    // The hook answers true to let the kit remove the source and false to keep it. It holds a
    // reference to the local list of kept files, so it must be taken out again before this method
    // returns.
    rt::SetZipMoveHook([&kept](const std::filesystem::path& source) {
        if (!rt::HeldOpenElsewhere(source))
            return true;
        kept.push_back(source.string());
        return false;
    });
    int result = 0;
    // The specification is checked before the progress window is made, so a bad one shows just the
    // error box.
    if (!rt::LSZIP_INCLUDE(FILESPEC.str())) {
        ReportFailure("Add Failed", "Error in Wildcard specification:  " + FILESPEC.str() + ".", 0);
        result = -1;
    } else {
        // The window lives until the end of this block: it is gone before the message about kept
        // files appears, but still open while a failure of the run is reported.
        ArchiveProgressWindow window(*this, "Archiving...");
        window.Window().SetText(kProgressFileText, PercentText(0));
        window.Window().SetText(kProgressOverallText, PercentText(0));
        window.Window().Display();
        result = rt::LSZIP_EXECUTE(ZIPARCHIVENAME.str(), o.method, o.level, o.flags);
        if (result != 0)
            ReportFailure("Add Failed", "Could not add to the archive.", result);
    }
    // Removed after success and failure alike, since the hook refers to a local variable that ends
    // with this call.
    rt::SetZipMoveHook(nullptr);
    if (!kept.empty()) {
        std::string names;
        for (const std::string& k : kept)
            names += "\r" + k;
        rt::Message("These files are open in another program; they were archived but not moved:" +
                        names,
                    "Move Files", rt::Icon::Exclamation, rt::ButtonOk);
    }
    // The pending comment is written now; a failed run keeps it for the next one.
    if (result == 0)
        ADDARCHIVECOMMENT = 0;
    // The file comment and the date range stay set in the kit between calls, so they are emptied
    // here to keep them out of the next run.
    rt::LSZIP_SETFILECMT("");
    rt::LSZIP_SETDATE(0, 0);
    ITEMSTODO = ITEMSDONE = 0;
    // Read again even after a failure, so the rows match what is now on disk. This also clears the
    // marks and kept positions, and it must come before listChanged so that the listener finds the
    // new rows.
    ListDirectory();
    if (listChanged)
        listChanged();
    return result;
}

// ---- delete ----

bool LSZipArchive::DeleteItems() {
    if (ZIPARCHIVENAME.empty())
        return false;
    const std::string marked = MarkedNames();
    // With nothing marked the dialog starts on the wildcard, not on all files, so deleting
    // everything takes a deliberate choice.
    Scope scope{marked.empty() ? "3" : "1", ZIPWILDCARD.str()};
    rt::Window w("Delete from Archive", 240, 80);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    ScopeControls(w, scope, !marked.empty());
    OkCancel(w, 60);
    if (!RunDialog(w, kOpScope))
        return false;
    // The chosen scope is reduced to one mask list here; ZIPWILDCARD carries it to RunDelete,
    // which knows nothing of the three choices.
    ZIPWILDCARD = MasksOf(scope, marked);
    return true;
}

// Run it after DeleteItems has returned true. Returns 0 on success, -1 when the masks are refused,
// or the kit's code.
int LSZipArchive::RunDelete() {
    const std::string masks(rt::RTrim(ZIPWILDCARD.str()));
    int result = 0;
    if (!rt::LSZIP_INCLUDE(masks)) {
        ReportFailure("Delete Failed", "Error in Wildcard specification:  " + masks + ".", 0);
        result = -1;
    } else {
        ArchiveProgressWindow window(*this, "Deleting...");
        window.Window().Display();
        // The same kit call as in RunAdd, but with fixed arguments: the options from EncodeOptions
        // play no part in a deletion.
        result = rt::LSZIP_EXECUTE(ZIPARCHIVENAME.str(), 1, 0, 0);
        if (result != 0)
            ReportFailure("Delete Failed", "Could not delete from the archive.", result);
    }
    // The masks were for this run alone. Left in place, they would show up as the wildcard in the
    // next dialog, which starts from this field.
    ZIPWILDCARD.Clear();
    // Deleting every member removes the archive itself: the list then reads empty.
    ListDirectory();
    if (listChanged)
        listChanged();
    return result;
}

// ---- extract and test ----

bool LSZipArchive::ExtractItems() {
    if (ZIPARCHIVENAME.empty())
        return false;
    const std::string marked = MarkedNames();
    // Unlike delete, extraction falls back to all files when nothing is marked.
    Scope scope{marked.empty() ? "2" : "1", ZIPWILDCARD.str()};
    // An empty destination is shown as ".", the current folder, and the password entry starts with
    // the one already held for this archive.
    std::string folder(ZIPDESTDIR.empty() ? "." : ZIPDESTDIR.str()), password(ZIPPASSWORD.str());
    rt::Window w("Extract from Archive", 240, 136);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    ScopeControls(w, scope, !marked.empty());
    w.Prompt(kOpFolderPrompt, "E&xtract to:", {4, 60, 50, 10});
    w.Entry(kOpFolder, rt::Bind(folder), "@s254", {56, 58, 180, 12});
    w.Check(kOpOverwrite, "&Overwrite existing files", OVERWRITEEXISTINGFILES, {4, 76, 150, 10});
    w.Check(kOpFolderNames, "&Use folder names", USEFOLDERNAMES, {4, 88, 150, 10});
    w.Prompt(kOpPasswordPrompt, "&Password:", {4, 102, 50, 10});
    w.Entry(kOpPassword, rt::Bind(password), "@s64", {56, 100, 180, 12});
    HidePassword(w);
    OkCancel(w, 118);
    if (!RunDialog(w, kOpFolder))
        return false;
    // UnzipOperation later reads these three fields, so they are set just after OK; Cancel leaves
    // them as they were.
    ZIPWILDCARD = MasksOf(scope, marked);
    ZIPDESTDIR = std::string(rt::RTrim(folder));
    ZIPPASSWORD = password;
    password.assign(password.size(), '\0');
    return true;
}

bool LSZipArchive::TestItems() {
    if (ZIPARCHIVENAME.empty())
        return false;
    const std::string marked = MarkedNames();
    // The list always marks its current row, so that mark alone is no choice of the user's: the
    // test then takes the whole archive, or a plain first member would let a wrong password
    // pass.
    Scope scope{marked.empty() || MULTISELECT == 0 ? "2" : "1", ZIPWILDCARD.str()};
    std::string password(ZIPPASSWORD.str());
    rt::Window w("Test Archive", 240, 94);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    // The marked choice stays available whenever a row is marked, even if the dialog started on
    // all files, so the user can still test the current row alone.
    ScopeControls(w, scope, !marked.empty());
    w.Prompt(kOpPasswordPrompt, "&Password:", {4, 60, 50, 10});
    w.Entry(kOpPassword, rt::Bind(password), "@s64", {56, 58, 180, 12});
    HidePassword(w);
    OkCancel(w, 76);
    if (!RunDialog(w, kOpScope))
        return false;
    ZIPWILDCARD = MasksOf(scope, marked);
    ZIPPASSWORD = password;
    password.assign(password.size(), '\0');
    return true;
}

int LSZipArchive::RunExtract() {
    return UnzipOperation(true);
}
int LSZipArchive::RunTest() {
    return UnzipOperation(false);
}

// Shared by extract and test. It takes its masks from ZIPWILDCARD, so the matching dialog must
// have run first. Returns 0 on success, -1 when the masks are refused, or else the kit's result,
// where a negative value is reported as a failure.
int LSZipArchive::UnzipOperation(bool extract) {
    const std::string caption = extract ? "Extract Failed" : "Test Failed";
    const std::string masks(rt::RTrim(ZIPWILDCARD.str()));
    // Cleared at once, after the copy, so that the early return for bad masks does not leave them
    // behind for the next dialog.
    ZIPWILDCARD.Clear();
    if (!rt::LSUZ_INCLUDE(masks)) {
        ReportFailure(caption, "Error in Wildcard specification:  " + masks + ".", 0);
        return -1;
    }
    PROGRESSA.THERMOMETER = PROGRESSB.THERMOMETER = 0;
    ITEMSDONE = 0;
    ITEMSTODO = LSZQ ? static_cast<rt::Long>(LSZQ->size()) : 0;
    int result = 0;
    {
        ArchiveProgressWindow window(*this, extract ? "Extracting..." : "Testing...");
        window.Window().SetText(kProgressOverallText, PercentText(0));
        window.Window().Display();
        // The archive is named afresh for each run, because both this method and ListDirectory end
        // their work with LSUZ_RESET.
        rt::LSUZ_ZIPNAME(ZIPARCHIVENAME.str());
        if (extract)
            rt::LSUZ_EXTRACTTO(ZIPDESTDIR.empty() ? "." : ZIPDESTDIR.str());
        // Flags are summed from separate options: with folder names off and overwriting on, an
        // extraction gets NoFolders + Overwrite, while a test with the same settings gets
        // NoFolders alone.
        int flags = USEFOLDERNAMES == 0 ? rt::uzop::NoFolders : 0;
        if (extract && OVERWRITEEXISTINGFILES)
            flags += rt::uzop::Overwrite;
        if (!ZIPPASSWORD.empty())
            rt::LSUZ_PASSWORD(ZIPPASSWORD.str());
        result = rt::LSUZ_EXECUTE(extract ? rt::uzop::Extract : rt::uzop::Test, flags);
    }
    // The progress window has closed by now, so these boxes stand alone. Success is announced for
    // a test; an extraction that returns 0 ends without a message.
    if (result < 0)
        ReportFailure(caption,
                      extract ? "Could not extract from the archive." : "Archive test failed.",
                      result);
    else if (result == 0 && !extract)
        rt::Message("Archive test passed.", "Information", rt::Icon::Information, rt::ButtonOk);
    // Reached after success and failure of the run. The list is not read again, since neither
    // operation changes the archive, and the marks therefore survive.
    rt::LSUZ_RESET();
    ITEMSTODO = ITEMSDONE = 0;
    return result;
}

// ---- preferences ----

void LSZipArchive::ZipPreferences() {
    std::string action = std::to_string(ACTION), level = std::to_string(COMPRESSIONLEVELSWITCH),
                path = std::to_string(PATHINFORMATIONSWITCH);
    std::string temp(TEMPDIR.str());
    // The dates are edited as copies, like the temporary folder and the radio texts, and reach the
    // fields after OK.
    rt::Long before = BEFOREDATE, after = AFTERDATE;
    rt::Window w("Zip Preferences", 300, 180);
    w.Dialog();
    w.SetFont("MS Sans Serif", 8);
    AddOptionGroups(w, action, level, path, 4);
    w.Check(kOpSystem, "S&ystem and hidden files", SYSTEMANDHIDDEN, {4, 68, 140, 10});
    w.Check(kOpMove, "Mo&ve files", MOVEFILES, {4, 80, 140, 10});
    w.Check(kOpLatest, "Archive gets the &latest date", LATESTDATE, {150, 68, 144, 10});
    w.Check(kOpOverwrite, "Over&write existing files", OVERWRITEEXISTINGFILES, {4, 92, 140, 10});
    w.Check(kOpSkipOlder, "S&kip older files", SKIPOLDERFILES, {150, 80, 144, 10});
    w.Check(kOpFolderNames, "Use fol&der names", USEFOLDERNAMES, {150, 92, 144, 10});
    w.Prompt(kOpAfterPrompt, "Files &from:", {4, 108, 50, 10});
    w.Entry(kOpAfter, rt::Bind(after), "@d17", {56, 106, 70, 12});
    // Both letters of "to" belong to the option groups; Tab reaches its date.
    w.Prompt(kOpBeforePrompt, "to:", {150, 108, 20, 10});
    w.Entry(kOpBefore, rt::Bind(before), "@d17", {172, 106, 70, 12});
    w.Check(kOpTempCheck, "T&emporary folder:", USETEMPDIR, {4, 124, 80, 10});
    w.Entry(kOpTemp, rt::Bind(temp), "@s254", {86, 122, 208, 12});
    OkCancel(w, 160);
    // The check boxes write the fields themselves: keep them until OK.
    const rt::Byte keep[] = {SYSTEMANDHIDDEN, MOVEFILES,      LATESTDATE, OVERWRITEEXISTINGFILES,
                             SKIPOLDERFILES,  USEFOLDERNAMES, USETEMPDIR};
    // A date that cannot be read would drop the limit without a word.
    auto datesRead = [&w] {
        // Goes through the dates in screen order and stops at the first bad one, so one message is
        // shown at a time. An empty entry passes and means no date.
        for (const int entry : {kOpAfter, kOpBefore}) {
            const std::string typed(rt::Trim(w.GetText(entry)));
            if (typed.empty() || rt::Deformat(typed, "@d17"))
                continue;
            // The example is formatted with the same picture the entries use, so what the message
            // shows is in a form the entry can take.
            const std::string example(
                rt::Trim(rt::Format(rt::Value(rt::DateFromYmd(2024, 1, 31)), "@d17")));
            rt::Message("The date \"" + typed + "\" cannot be read. Type a date such as " +
                            example + ", or leave it empty.",
                        "Zip Preferences", rt::Icon::Exclamation);
            // Puts the user back in the entry that was refused; returning false keeps RunDialog
            // waiting with everything typed still there.
            w.Select(entry);
            return false;
        }
        return true;
    };
    if (!RunDialog(w, kOpAction, datesRead)) {
        // The indexes follow the order in which keep was filled. A new check box needs its field
        // added in both places, or Cancel would leave its change in force.
        SYSTEMANDHIDDEN = keep[0];
        MOVEFILES = keep[1];
        LATESTDATE = keep[2];
        OVERWRITEEXISTINGFILES = keep[3];
        SKIPOLDERFILES = keep[4];
        USEFOLDERNAMES = keep[5];
        USETEMPDIR = keep[6];
        return;
    }
    // From here on OK has been given. The radio texts come from the fixed values in
    // AddOptionGroups, or from the stored number if no button was chosen, so atoi has plain digits
    // to read.
    ACTION = static_cast<rt::Byte>(std::atoi(action.c_str()));
    COMPRESSIONLEVELSWITCH = static_cast<std::uint16_t>(std::atoi(level.c_str()));
    PATHINFORMATIONSWITCH = static_cast<rt::Byte>(std::atoi(path.c_str()));
    BEFOREDATE = before;
    AFTERDATE = after;
    TEMPDIR = std::string(rt::RTrim(temp));
}

} // namespace tdp
