// The designed-report procedure from the menu command to its end: the query question, the
// preview question, the album or playlist, the report type, the design, the pages.
#include "core/calling.h"
#include "core/procedures.h"
#include "designed_fixture.h"
#include "designer/designed_report.h"
#include "designer/designer_procedures.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "runtime/querywiz/preaction.h"
#include "runtime/querywiz/wizard.h"
#include "tests/runtime/ui/ui_harness.h"

#include <fstream>

namespace tdp::designedtest {
namespace {

// Runs designed reports as the menu does, with answers queued for the message boxes and hooks in
// place of the preview, the query wizard and the choice windows. SetUp saves one small design for
// each type used, gives its own files back and installs the hooks; TearDown restores the earlier
// ones. A test sets the members the hooks answer from, pushes button answers in the order the
// questions come, and calls Run. It then compares the response, the messages, the lines of the
// previewed pages and the counters.
class DesignedReportTest : public DesignedFixture {
protected:
    void SetUp() override {
        uitest::App();
        DesignedFixture::SetUp();
        // Designs are found by type and name together, so "Titles" can exist for both Songs and
        // Covers. The playlist design prints at detail level 2, the others at level 1.
        Design("Songs", "Titles", {{7, 1, {{"TUN:TITLE"}}}});
        Design("Albums", "Albums", {{7, 1, {{"ALB:ALBUM"}}}});
        Design("Covers", "Titles", {{7, 1, {{"TUN:TITLE"}}}});
        Design("Playlist", "Entries", {{7, 2, {{"TUN:TITLE"}}}});
        // The runs take their files themselves.
        use_.reset();
        // The preview's answer 2 comes back as the response of a run that reached it. The lines
        // are taken here, while the pages are at hand.
        previous_ = SetPreviewHook(
            [this](const rt::print::Pages& pages, const std::string&, int&, const PrintAction&) {
                ++previews_;
                lines_ = Lines(pages);
                return 2;
            });
        // Stands in for the wizard window: it accepts at once and hands back wizardFilter_ as the
        // query.
        wizard_ = rt::querywiz::SetWizardRunner([this](rt::querywiz::WizardModel&, std::string& f) {
            ++wizards_;
            f = wizardFilter_;
            return true;
        });
        // The three choices go in the order design, playlist, album. The latter two write into the
        // record buffers, as choosing a record would.
        choices_ = SetDesignedChoices({[this] { ChooseDesign(); },
                                       [this] { Choose(&PLD.PlaylistID, playlist_); },
                                       [this] { Choose(&ALB.AlbumID, album_); }});
    }
    // The hooks hold this fixture's pointer, so they must be replaced before the object goes, or a
    // later run would call into a dead one.
    void TearDown() override {
        SetDesignedChoices(choices_);
        rt::querywiz::SetWizardRunner(wizard_);
        SetPreviewHook(previous_);
        DesignedFixture::TearDown();
    }

    // Answers as the design list would, through R_D.DesignName and CallResponse. An empty design_
    // stands for a cancelled list. Whether the report's files are open is noted first, so it is
    // known for a cancelled choice too.
    void ChooseDesign() {
        ++designsAsked_;
        filesOpenAtDesign_ = Tunedeck.IsOpen() || Album.IsOpen();
        if (design_.empty()) {
            CallResponse = ResponseCancelled;
            return;
        }
        R_D.DesignName = design_;
        CallResponse = ResponseCompleted;
    }
    // A value of 0 stands for a cancelled choice and leaves the record's id untouched.
    void Choose(rt::Long* id, rt::Long value) {
        ++picks_;
        if (value == 0) {
            CallResponse = ResponseCancelled;
            return;
        }
        *id = value;
        CallResponse = ResponseCompleted;
    }

    // Runs the member as the frame does; CallResponse at its end.
    rt::Long Run(const char* member) {
        // The start value of -1 marks a run in which the procedure never came back, so it cannot
        // pass for a real response.
        rt::Long response = -1;
        // Drops messages left from before, so that Shown() after the run holds only what this run
        // said.
        Shown();
        uitest::RunProgram([&] {
            CallProcedure(ProcName(std::string(member)));
            response = CallResponse;
        });
        return response;
    }

    // A test that changes none of these runs with design "Titles", playlist 1 and album 1.
    std::string design_ = "Titles";
    rt::Long playlist_ = 1, album_ = 1;
    std::string wizardFilter_;
    int previews_ = 0, wizards_ = 0, designsAsked_ = 0, picks_ = 0;
    bool filesOpenAtDesign_ = false;
    std::vector<std::string> lines_;
    PreviewHook previous_;
    rt::querywiz::WizardRunner wizard_;
    DesignedChoices choices_;
};

// Messages are recorded as caption, colon and text, and these two are compared in that form.
const std::string kPreview = "Preview: Do you wish to PREVIEW this Report?";
const std::string kPreAction =
    std::string(rt::querywiz::kPreActionCaption) + ": " + std::string(rt::querywiz::kPreActionText);

TEST_F(DesignedReportTest, SongsByTitlePrintThroughTheChosenDesign) {
    RegisterDesignerProcedures();
    // The answers are used up in the order the questions come: the query question first, then the
    // preview question.
    Messages().Push(rt::querywiz::PreActionNone);
    Messages().Push(rt::ButtonYes);
    EXPECT_EQ(Run("DesignedSongsByTitle"), 2); // the preview closed without printing
    EXPECT_EQ(Shown(), (std::vector<std::string>{kPreAction, kPreview}));
    EXPECT_EQ(designsAsked_, 1);
    EXPECT_TRUE(filesOpenAtDesign_);
    // The lines follow the title order. The empty first line is song 6, which has no title, and
    // "Jóga" comes twice because songs 3 and 4 share it.
    EXPECT_EQ(lines_,
              (std::vector<std::string>{"", "Green Grass", "Jóga", "Jóga", "Legions", "Optimist"}));
    // Every file taken is given back.
    EXPECT_FALSE(Tunedeck.IsOpen());
    // This holds only because SetUp gave back the fixture's own uses; otherwise the files would
    // still be open after the run.
    EXPECT_FALSE(R_Design.IsOpen());
}

TEST_F(DesignedReportTest, CancelAtThePreviewQuestionOpensNothing) {
    RegisterDesignerProcedures();
    Messages().Push(rt::querywiz::PreActionNone);
    Messages().Push(rt::ButtonCancel);
    EXPECT_EQ(Run("DesignedSongsByArtist"), ResponseCancelled);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kPreAction, kPreview}));
    EXPECT_EQ(designsAsked_, 0);
    EXPECT_EQ(previews_, 0);
    // A count of 0 shows that cancelling leaves no use of the file behind.
    EXPECT_EQ(FileUseCount(Tunedeck), 0);
}

// The query pre-action: the wizard, the wizard for a saved query, or no query at all.
TEST_F(DesignedReportTest, QueryPreActionAnswers) {
    RegisterDesignerProcedures();
    // Only song 4, "Jóga", has this artist. The filter stays set for the last case too, where the
    // wizard is not called and all six songs print.
    wizardFilter_ = "TUN:Artist = 'Björk'";
    struct Case {
        int answer;
        int wizards;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {rt::querywiz::PreActionWizard, 1, {"Jóga"}},
        {rt::querywiz::PreActionSaved, 1, {"Jóga"}},
        {rt::querywiz::PreActionNone,
         0,
         {"", "Green Grass", "Jóga", "Jóga", "Legions", "Optimist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The counter is set back for each case; lines_ needs no reset, as every preview replaces
        // it.
        wizards_ = 0;
        Messages().Push(c.answer);
        Messages().Push(rt::ButtonYes);
        Run("DesignedSongsByTitle");
        EXPECT_EQ(wizards_, c.wizards);
        EXPECT_EQ(lines_, c.lines);
    }
}

TEST_F(DesignedReportTest, RefusedFilterWarnsAndPrintsNothing) {
    RegisterDesignerProcedures();
    wizardFilter_ = "TUN:ID > 0"; // not a field the report offers
    Messages().Push(rt::querywiz::PreActionWizard);
    Messages().Push(rt::ButtonYes);
    EXPECT_EQ(Run("DesignedSongsByTitle"), ResponseCancelled);
    const auto shown = Shown();
    // Two questions, then the error from the refused filter, then the note that there is nothing
    // to preview.
    ASSERT_EQ(shown.size(), 4u);
    // Only the first 15 characters, the length of "View Open Error", are compared; the rest of the
    // message is left open.
    EXPECT_EQ(shown[2].substr(0, 15), "View Open Error");
    EXPECT_EQ(shown[3], "NOTE...: Nothing to Preview.");
    EXPECT_EQ(previews_, 0);
}

TEST_F(DesignedReportTest, MissingTypeOrDesignEndsTheRun) {
    RegisterDesignerProcedures();
    struct Case {
        const char* member;
        bool dropType;
        std::vector<std::string> last; // the messages after the preview question
        int designsAsked;
    };
    // A cancelled design is reported by some members and passed over silently by others, so both
    // kinds are listed. A missing report type is always said here, and it ends the run before the
    // design is asked for.
    const Case cases[] = {
        {"DesignedSongsByTitle", false, {": Layout not found/selected"}, 1},
        {"DesignedAlbumsByFileNumber", false, {": Layout not found/selected"}, 1},
        {"DesignedAlbumsByArtist", false, {}, 1},
        {"DesignedAlbumsByAlbum", false, {}, 1},
        {"DesignedCDCovers", true, {": Report type not found"}, 0},
    };
    // An empty name makes ChooseDesign answer as cancelled in every case.
    design_.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        if (c.dropType) {
            // The fixture no longer holds R_Types, so it is opened for the delete and closed again
            // before the run takes it. Only the covers use this type, so the other cases are not
            // touched.
            ASSERT_EQ(R_Types.Open(), 0);
            R_T.TypeName = "Covers";
            ASSERT_EQ(R_Types.Get(R_T_TypeNameKey), 0);
            ASSERT_EQ(R_Types.Delete(), 0);
            R_Types.Close();
        }
        designsAsked_ = 0;
        Messages().Push(rt::querywiz::PreActionNone);
        Messages().Push(rt::ButtonNo);
        EXPECT_EQ(Run(c.member), ResponseCancelled);
        auto shown = Shown();
        ASSERT_GE(shown.size(), 2u);
        // The first two messages are the query and preview questions; what is left is what the
        // member itself said. The assertion above keeps the erase within the list.
        shown.erase(shown.begin(), shown.begin() + 2);
        EXPECT_EQ(shown, c.last);
        EXPECT_EQ(designsAsked_, c.designsAsked);
        EXPECT_EQ(previews_, 0);
    }
}

TEST_F(DesignedReportTest, AnUnreadableLayoutFileIsNamedAndNothingPrints) {
    // The design was chosen from r_design.tps; its layout cannot be read.
    RegisterDesignerProcedures();
    const std::pair<const char*, std::string> cases[] = {
        {"not a data file", std::string(3000, 'x')},
        {"empty", ""},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        // Saving the designs in SetUp used this file, so it is closed before its content is
        // replaced on disk.
        R_Layout.Close();
        // Truncating drops the saved layouts, while r_design.tps still offers the design. Both
        // 3000 bytes of "x" and an empty file must end in the same error 36.
        std::ofstream("r_layout.tps", std::ios::binary | std::ios::trunc) << content;
        previews_ = 0;
        Messages().Push(rt::querywiz::PreActionNone);
        Messages().Push(rt::ButtonYes);
        EXPECT_EQ(Run("DesignedSongsByTitle"), ResponseCancelled);
        EXPECT_EQ(Shown(), (std::vector<std::string>{kPreAction, kPreview,
                                                     "File Access Error: File (r_layout.tps) "
                                                     "could not be opened.  Error: Invalid Data "
                                                     "File (36)."}));
        EXPECT_EQ(previews_, 0);
        // The files taken before the failed open must be given back as well.
        EXPECT_EQ(FileUseCount(Tunedeck), 0);
        EXPECT_FALSE(R_Layout.IsOpen());
    }
}

// The playlist details ask neither a query nor the preview question and always preview; a
// cancelled playlist (or covers album) choice ends the run silently, before any design.
TEST_F(DesignedReportTest, PlaylistAndAlbumChoices) {
    RegisterDesignerProcedures();
    design_ = "Entries";
    EXPECT_EQ(Run("DesignedPlaylistDetails"), 2);
    EXPECT_TRUE(Shown().empty());
    // Entries print by their sequence: 1 is song 1, "Optimist", and 2 is song 3, "Jóga". Entry 3
    // names song 77, which does not exist, so its line is empty.
    EXPECT_EQ(lines_, (std::vector<std::string>{"Optimist", "Jóga", ""}));

    playlist_ = 0;
    album_ = 0;
    designsAsked_ = 0;
    EXPECT_EQ(Run("DesignedPlaylistDetails"), ResponseCancelled);
    EXPECT_TRUE(Shown().empty());
    // Unlike the playlist details, the covers ask both questions before the album choice, so two
    // answers are needed even though the run is then cancelled.
    Messages().Push(rt::querywiz::PreActionNone);
    Messages().Push(rt::ButtonYes);
    EXPECT_EQ(Run("DesignedCDCovers"), ResponseCancelled);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kPreAction, kPreview}));
    EXPECT_EQ(designsAsked_, 0);

    // Album 2 has one song, number 3, so a single line shows that the choice limits the report.
    album_ = 2;
    design_ = "Titles";
    Messages().Push(rt::querywiz::PreActionNone);
    Messages().Push(rt::ButtonYes);
    Run("DesignedCDCovers");
    EXPECT_EQ(lines_, (std::vector<std::string>{"Jóga"}));
}

// The descriptions report asks its own question instead of the pre-action.
TEST_F(DesignedReportTest, PlaylistsAskTheirOwnQueryQuestion) {
    RegisterDesignerProcedures();
    // Same report type as the playlist entries but printed at level 1, the detail level this
    // member reads.
    Design("Playlist", "Descriptions", {{7, 1, {{"PLD:PLAYLISTDESCRIPTION"}}}});
    design_ = "Descriptions";
    wizardFilter_ = "PLD:PlaylistDescription = 'Öl'";
    for (int answer : {rt::ButtonYes, rt::ButtonNo}) {
        Messages().Push(answer);
        Messages().Push(rt::ButtonYes);
        Run("DesignedPlaylists");
        EXPECT_EQ(Shown(),
                  (std::vector<std::string>{
                      "Query Wizard: Would you like to apply a query to this report?", kPreview}));
        // Playlist 4 has no description and appears in neither list. Yes runs the wizard, whose
        // filter leaves only "Öl"; No prints the three described playlists in order.
        const std::vector<std::string> all = {"Empty", "Ærø hits", "Öl"}, one = {"Öl"};
        EXPECT_EQ(lines_, answer == rt::ButtonYes ? one : all);
    }
}

// A field list the wizard refuses is said once; the run goes on and prints.
TEST_F(DesignedReportTest, QuerySetUpErrorIsShownAndTheRunGoesOn) {
    // A copy is broken, so the member table itself stays whole for other tests. The report is then
    // run directly, since a call by name would find the table's own member.
    DesignedMember broken = Member("DesignedSongsByTitle");
    broken.descriptor = "not a descriptor";
    // The first answer closes the error box, which comes before the two usual questions.
    Messages().Push(rt::ButtonOk);
    Messages().Push(rt::querywiz::PreActionNone);
    Messages().Push(rt::ButtonYes);
    Shown();
    uitest::RunProgram([&] { RunDesignedReport(broken); });
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Query Wizard Error# 1: An error has prevented the Query Wizard from "
                           "initializing.",
                           kPreAction, kPreview}));
    // All six songs print: without a usable field list the run simply goes on with no query.
    EXPECT_EQ(lines_.size(), 6u);
}

// An answer of 0, as from a box closed without a choice, counts as 3, so the function returns only
// 1, 2 or 3 for these answers.
TEST(QueryPreActionTest, AnswersOneTwoOrThree) {
    rt::ScriptedMessages messages({1, 2, 3, 0});
    for (int expected : {1, 2, 3, 3})
        EXPECT_EQ(rt::querywiz::TC_QWPREACTION(), expected);
    ASSERT_EQ(messages.Asked().size(), 4u);
    EXPECT_EQ(messages.Asked()[0].custom, rt::querywiz::kPreActionButtons);
    EXPECT_EQ(messages.Asked()[0].icon, rt::Icon::Question);
}

} // namespace
} // namespace tdp::designedtest
