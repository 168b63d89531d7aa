// The numbered standard warnings: captions, texts, buttons and answers.
#include "core/warnings.h"
#include "runtime/base/message.h"
#include "runtime/data/datafile.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Carries the stop text out of ShowWarning as an exception. The handler installed in SetUp throws
// it and Show catches it, so a test can see that a message would have ended the program while the
// test process itself goes on.
struct Stopped {
    std::string text;
};

// Every test starts with no kept error, a known current error and a stop that throws.
class WarningsTest : public ::testing::Test {
protected:
    // The handler, the kept error and the current error are shared state outside the fixture, so
    // they are set again before each test rather than relied on from the one before.
    void SetUp() override {
        // Throwing leaves ShowWarning at the point of the stop, so nothing after the handler call
        // runs there. The handler that was in place is saved for TearDown.
        previous_ = tdp::SetStopHandler([](const std::string& text) { throw Stopped{text}; });
        tdp::KeptErrorCode = tdp::KeptFileErrorCode = 0;
        tdp::KeptErrorText.clear();
        tdp::KeptFileErrorText.clear();
        // This is error 33, the number the expected texts below are built with. With nothing kept,
        // it is the error a message shows.
        rt::SetError(rt::ErrNoRecord);
    }
    void TearDown() override {
        // The throwing handler must not outlive the test: code that stopped later, outside Show,
        // would throw a Stopped that nothing there catches.
        tdp::SetStopHandler(previous_);
        rt::ClearError();
    }
    // Shows the message with scripted answers; returns the request, the result and the stop.
    struct Shown {
        rt::MessageRequest request;
        // Stays -1 when the handler throws, because the assignment from ShowWarning is then never
        // completed.
        int result = -1;
        // Empty means ShowWarning returned normally. A value is the exact text given to the stop
        // handler.
        std::optional<std::string> stop;
    };
    // Runs one warning from call to answer. With no answers given, the default button comes back
    // as the answer, which the table test below relies on. A stop is turned into data here, so
    // callers compare it like any other field.
    Shown Show(int n, std::string detail, std::string subject, std::vector<int> answers = {}) {
        // Has to exist before ShowWarning is called and live until Asked() has been read, since it
        // both supplies the answers and records the requests.
        rt::ScriptedMessages script(std::move(answers));
        Shown s;
        try {
            s.result = tdp::ShowWarning(n, detail, subject);
        } catch (const Stopped& stop) {
            s.stop = stop.text;
        }
        // One warning must ask exactly once. EXPECT is used because the ASSERT macros need a
        // function returning void, and this one returns Shown.
        EXPECT_EQ(script.Asked().size(), 1u) << "message " << n;
        // A failed EXPECT does not end the function, so the list can still be empty here, and
        // front() on an empty vector is undefined.
        if (!script.Asked().empty())
            s.request = script.Asked().front();
        return s;
    }
    tdp::StopHandler previous_;
};

// Runs each message with its default answer and compares the whole request. The rows also pin
// smaller rules: message 1 drops the trailing blanks of its subject, and message 31 tells "Put"
// from "put", the first giving the PUT texts and the second the DELETE texts.
TEST_F(WarningsTest, EveryMessageHasItsCaptionTextButtonsAndResult) {
    // The error as messages show it: its text, then its code in brackets. Texts that put it in
    // brackets of their own therefore end in two, as in "(33)) accessing".
    const std::string E = rt::ErrorTextFor(33) + " (33)";
    constexpr auto X = rt::Icon::Exclamation, Q = rt::Icon::Question;
    constexpr int Ok = rt::ButtonOk, Yes = rt::ButtonYes, No = rt::ButtonNo,
                  Retry = rt::ButtonRetry, Cancel = rt::ButtonCancel;
    struct Case {
        int n;
        const char* detail;
        const char* subject;
        const char* caption;
        // A std::string rather than a const char* because many rows are joined with E at run time.
        std::string text;
        rt::Icon icon;
        // The offered buttons combined as bit flags, so Yes | No must match as a whole set.
        int buttons;
        int defaultButton;
        const char* stop; // the stop text when the default answer ends the program
    } cases[] = {
        {1, "", "tdpdata.tps   ", "Invalid File",
         "Error: (" + E + ") accessing tdpdata.tps.  Press OK to end this application.", X, Ok, Ok,
         "Invalid File!"},
        {2, "", "tdpalbum.tps", "Invalid Key",
         "tdpalbum.tps key file is invalid.  Do you want to rebuild the key?", Q, Yes | No, Yes,
         nullptr},
        {3, "", "TDPCAT.tps", "Key Rebuild Error",
         "Error: (" + E + ") repairing key for TDPCAT.tps.  Press OK to end this application.", X,
         Ok, Ok, "Error Rebuilding Key!"},
        {4, "", "tdpmedia.tps", "File Creation Error",
         "Error: (" + E + ") creating tdpmedia.tps.  Press OK to end this application.", X, Ok, Ok,
         "File Creation Error!"},
        {5, "", "tdpfont.tps", "File Creation Error",
         "Error: (" + E + ") opening created file:tdpfont.tps.  Press OK to end this application.",
         X, Ok, Ok, "File Creation Error!"},
        {10, "0 and 99", "Track", "Range Error", "The value of Track must be between 0 and 99.", X,
         Ok, Ok, nullptr},
        {11, "Media", "Media", "Field Contents Error",
         "The value for Media must be found in the Media file.", X, Ok, Ok, nullptr},
        {12, "", "Album", "Referential Integrity Update Error",
         "This record is referenced from the file Album.  Linking field(s) have been restricted "
         "from change and have been reset to original values.",
         X, Ok, Ok, nullptr},
        {13, "", "PlaylistDetails", "Referential Integrity Delete Error",
         "This record is referenced from the file PlaylistDetails.  This record cannot be "
         "deleted while these references exist.",
         X, Ok, Ok, nullptr},
        {14, "", "", "Record Insert Error",
         "An error was experienced during the update of record.  Error: " + E + ".", X, Ok, Ok,
         nullptr},
        {15, "", "Tunedeck", "Update Operation Error",
         "An error (" + E +
             ") was experienced when attempting to update a record from the file.  Probable "
             "Cause: Tunedeck.",
         X, Ok, Ok, nullptr},
        {16, "", "", "Record Update Error",
         "An error was experienced changing this record.  Do you want to try to save again?", X,
         Yes | No | Cancel, Cancel, nullptr},
        {17, "", "Album", "Delete Operation Error",
         "An error (" + E +
             ") was experienced when attempting to delete a record from the file "
             "Album.",
         X, Ok, Ok, nullptr},
        {18, "", "", "Record Update Error",
         "An error was experienced deleting this record.  Do you want to try to save again?", X,
         Yes | No | Cancel, Cancel, nullptr},
        {20, "", "", "Invalid Request",
         "This procedure was called to change a record, however changes are not allowed for "
         "this procedure.  Press OK to return to the calling procedure",
         X, Ok, Ok, nullptr},
        {21, "", "", "Invalid Request",
         "This procedure was called to delete a record, however deletions are not allowed for "
         "this procedure.  Press OK to return to the calling procedure",
         X, Ok, Ok, nullptr},
        {23, "", "", "Update Cancelled", "Are you sure you want to cancel?", Q, Yes | No, No,
         nullptr},
        {24, "", "CAT:KeyCategoryID", "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key:CAT:KeyCategoryID", X, Ok, Ok,
         nullptr},
        {25, "", "", "Auto Increment Error",
         "Attempts to automatically number this record have failed.  Error: " + E + ".", X,
         Retry | Cancel, Cancel, nullptr},
        {30, "", "tdppldet.tps", "File Access Error",
         "File (tdppldet.tps) could not be opened.  Error: " + E + ".", X, Ok, Ok, nullptr},
        {31, "Process:View", "Put", "Process PUT Error",
         "An error was experienced when making changes to the Process:View file.  Error: " + E, X,
         Ok, Ok, nullptr},
        {31, "Process:View", "put", "Process DELETE Error",
         "An error was experienced when deleting a record from the Process:View file.  Error: " + E,
         X, Ok, Ok, nullptr},
        {32, "", "", "Confirm Delete",
         "You've selected to delete the highlighted record.  Press OK to confirm deletion of "
         "this record.",
         Q, Ok | Cancel, Cancel, nullptr},
        {34, "Album", "Delete", "Transaction Framing Error",
         "Error: (" + E +
             ") attempting to frame the delete transaction on Album.  Delete "
             "transaction cancelled.",
         X, Ok, Ok, nullptr},
        {35, "", "Categories", "Record Retrieval Error",
         "Error: (" + E +
             ") attempting to access a record from the Categories file.  Returning "
             "to previous window.",
         X, Ok, Ok, nullptr},
        {36, "", "", "View Open Error",
         "Error: (" + E +
             ") attempting to open the current VIEW. Filter and Range Limits "
             "ignored.",
         X, Ok, Ok, nullptr},
        {38, "", "", "Record Was Not Updated",
         "This record was changed by another station. Those changes will now be displayed. Use "
         "the Ditto Button or Ctrl+' to recall your changes.",
         X, Ok, Ok, nullptr},
    };
    for (const auto& c : cases) {
        // Set again for each row, so that the expected E holds whatever the previous message left
        // as the current error.
        rt::SetError(rt::ErrNoRecord);
        Shown s = Show(c.n, c.detail, c.subject);
        EXPECT_EQ(s.request.caption, c.caption) << c.n;
        EXPECT_EQ(s.request.text, c.text) << c.n;
        EXPECT_EQ(s.request.icon, c.icon) << c.n;
        EXPECT_EQ(s.request.buttons, c.buttons) << c.n;
        EXPECT_EQ(s.request.defaultButton, c.defaultButton) << c.n;
        if (c.stop) {
            // An empty optional never equals a text, so this also fails when the program was not
            // stopped at all.
            EXPECT_EQ(s.stop, c.stop) << c.n;
        } else {
            EXPECT_FALSE(s.stop) << c.n;
            EXPECT_EQ(s.result, c.defaultButton) << c.n; // the default answer comes back
        }
    }
    // 35 for a failed read at the end of the file reads exactly as the user sees it.
    EXPECT_EQ(Show(35, "", "Categories").request.text,
              "Error: (" + rt::ErrorTextFor(33) +
                  " (33)) attempting to access a record from the Categories file.  Returning "
                  "to previous window.");
}

// Covers answers other than the default ones. Message 2 shows the difference: Yes, its default,
// returns ButtonYes, while No stops the program with "Invalid Key!".
TEST_F(WarningsTest, TheAnswerDecidesWhetherTheProgramStops) {
    struct Case {
        int n;
        int answer;
        // Compared just in rows without a stop, since a stopped call returns no result.
        int result;
        const char* stop;
    } cases[] = {
        {2, rt::ButtonYes, rt::ButtonYes, nullptr},
        {2, rt::ButtonNo, 0, "Invalid Key!"},
        {16, rt::ButtonYes, rt::ButtonYes, nullptr},
        {16, rt::ButtonNo, rt::ButtonNo, nullptr},
        {18, rt::ButtonYes, rt::ButtonYes, nullptr},
        {23, rt::ButtonYes, rt::ButtonYes, nullptr},
        {25, rt::ButtonRetry, rt::ButtonRetry, nullptr},
        {32, rt::ButtonOk, rt::ButtonOk, nullptr},
    };
    for (const auto& c : cases) {
        Shown s = Show(c.n, "", "x", {c.answer});
        if (c.stop) {
            EXPECT_EQ(s.stop, c.stop) << c.n;
        } else {
            EXPECT_FALSE(s.stop) << c.n;
            EXPECT_EQ(s.result, c.result) << c.n;
        }
    }
}

// A kept error goes before the current one and is used up by the next message. The steps build on
// each other: each Show clears what was kept, so the order of the calls matters.
TEST_F(WarningsTest, AKeptErrorIsShownByExactlyOneMessage) {
    // Kept 40 while the current error is 33: the kept one shows, once, whatever the number.
    tdp::KeptErrorCode = 40;
    // The trailing blanks are deliberate: they must be gone before " (40)" is added.
    tdp::KeptErrorText = "Creates Duplicate Key   ";
    // The file code and text must not appear in the message, because the kept code is 40 and not
    // 90, yet they must be cleared along with it.
    tdp::KeptFileErrorCode = 2067;
    tdp::KeptFileErrorText = "UNIQUE constraint failed";
    EXPECT_EQ(tdp::WarningErrorText(), "Creates Duplicate Key (40)"); // looking keeps it
    EXPECT_EQ(Show(17, "", "Album").request.text,
              "An error (Creates Duplicate Key (40)) was experienced when attempting to delete "
              "a record from the file Album.");
    EXPECT_EQ(tdp::KeptErrorCode, 0);
    EXPECT_EQ(tdp::KeptFileErrorCode, 0);
    EXPECT_TRUE(tdp::KeptErrorText.empty());
    EXPECT_TRUE(tdp::KeptFileErrorText.empty());
    // The same call again now falls back to the current error 33, which shows that the first
    // message used up the kept error and left the current one alone.
    EXPECT_EQ(Show(17, "", "Album").request.text,
              "An error (" + rt::ErrorTextFor(33) +
                  " (33)) was experienced when attempting to delete a record from the file "
                  "Album.");

    // A message without E in its text consumes the kept error just the same.
    tdp::KeptErrorCode = 40;
    tdp::KeptErrorText = "Creates Duplicate Key";
    Show(13, "", "Tunedeck");
    EXPECT_EQ(tdp::KeptErrorCode, 0);

    // Code 90 shows the driver's own text and code, kept or current.
    tdp::KeptErrorCode = 90;
    // Must not show up: with code 90 the file error text and its code 11 take the place of this
    // text and of the 90.
    tdp::KeptErrorText = "runtime text";
    tdp::KeptFileErrorCode = 11;
    tdp::KeptFileErrorText = "database disk image is malformed  ";
    EXPECT_EQ(Show(14, "", "").request.text,
              "An error was experienced during the update of record.  Error: database disk image "
              "is malformed (11).");
    // Nothing is kept any more after the previous Show, so this tests the same rule through the
    // current error.
    rt::SetError(rt::ErrDriver, 13, "database or disk is full");
    EXPECT_EQ(Show(30, "", "tdpdata.tps").request.text,
              "File (tdpdata.tps) could not be opened.  Error: database or disk is full (13).");

    // E never exceeds 150 characters.
    rt::SetError(rt::ErrDriver, 1, std::string(300, 'x'));
    std::string text = Show(14, "", "").request.text;
    // The 300 characters plus " (1)" are cut to 150, so the code is lost too. The closing full
    // stop belongs to the message and is not counted in the limit.
    EXPECT_EQ(text, "An error was experienced during the update of record.  Error: " +
                        std::string(150, 'x') + ".");
}

// Message 15 picks its text by the error in force, not by its subject: the subject is the same in
// each row, yet access denied gives the long form. Having no error at all, 0 and 0, gives the
// short form as well.
TEST_F(WarningsTest, ChangedByAnotherStationHasItsOwnUpdateText) {
    const std::string changed = "This record was changed by another station.";
    struct Case {
        int keptCode;    // 0: none kept
        int currentCode; // the file layer's error
        // True when the short text is expected. In the last row a kept access denied hides a
        // current ErrChanged, so the long one is due.
        bool shortText;
    } cases[] = {
        {0, rt::ErrChanged, true},       {rt::ErrChanged, rt::ErrNoRecord, true},      {0, 0, true},
        {0, rt::ErrAccessDenied, false}, {rt::ErrAccessDenied, rt::ErrChanged, false},
    };
    for (const auto& c : cases) {
        rt::SetError(c.currentCode);
        // Has to be set for each row, because the message shown in the previous one cleared it.
        tdp::KeptErrorCode = c.keptCode;
        tdp::KeptErrorText = c.keptCode ? rt::ErrorTextFor(c.keptCode) : "";
        // Repeats the rule under test, kept before current, to name the error the long text must
        // show. For kept ErrAccessDenied over current ErrChanged it is ErrAccessDenied.
        const int used = c.keptCode ? c.keptCode : c.currentCode;
        std::string text = Show(15, "", "Record Changed by Another Station").request.text;
        if (c.shortText)
            EXPECT_EQ(text, changed) << c.keptCode << "/" << c.currentCode;
        else
            EXPECT_EQ(text, "An error (" + rt::ErrorTextFor(used) + " (" + std::to_string(used) +
                                ")) was experienced when attempting to update a record from the "
                                "file.  Probable Cause: Record Changed by Another Station.")
                << c.keptCode << "/" << c.currentCode;
    }
}

TEST_F(WarningsTest, InsertedTextsAreShownAsTyped) {
    // Braces in a subject are text, not places for other texts; trailing blanks go.
    EXPECT_EQ(Show(13, "", "{E}{D} Ünïcode   ").request.text,
              "This record is referenced from the file {E}{D} Ünïcode.  This record cannot be "
              "deleted while these references exist.");
    // The subject goes in twice, in lower case within the sentence and as typed where a sentence
    // starts. "ÜPDATE" becoming "üpdate" shows that letters outside ASCII are lowered too, and the
    // detail loses its trailing blanks.
    EXPECT_EQ(Show(34, "Ålbum  ", "ÜPDATE").request.text,
              "Error: (" + rt::ErrorTextFor(33) +
                  " (33)) attempting to frame the üpdate transaction on Ålbum.  ÜPDATE "
                  "transaction cancelled.");
}

} // namespace
