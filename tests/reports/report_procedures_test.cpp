// The album lists and the query reports as the menu starts them: the category list, the
// criteria window and its noun, the hand-off to the brief twin, where the choice between
// preview and printer comes from, the query wizard, the notes when nothing prints, and the
// files' use counts back at 0 on every way out.
#include "core/procedures.h"
#include "reports/criteria.h"
#include "reports/display_strings.h"
#include "reports/report_frame.h"
#include "reports/report_procedures.h"
#include "runtime/base/picture.h"
#include "runtime/ini/ini.h"
#include "runtime/querywiz/wizard.h"
#include "runtime/ui/dialogs.h"
#include "tests/reports/report_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

namespace tdp {
namespace {

class ReportProceduresTest : public reporttest::ReportsFixture {
protected:
    void SetUp() override {
        reporttest::ReportsFixture::SetUp();
        // The custom fonts, the criteria's position: kept in the test's own folder.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        savedConfig_ = config ? std::optional<std::string>(config) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        AddCatalogue();
        // The procedures take their files themselves.
        for (rt::DataFile* f : {&Categories, &Album, &Tunedeck})
            f->Close();
        uitest::App();
        RegisterReportProcedures();
        tdp::RegisterProcedure(tdp::kBrowseCategories, [this] {
            tdp::ProcedureScope scope;
            ++categoryLists_;
            if (!pickCategory_)
                return;
            CAT.CategoryID = rt::Decimal<11>(2);
            CAT.Category = "Folk";
            scope.Respond(tdp::ResponseCompleted);
        });
        previous_ = SetPreviewHook([this](const rt::print::Pages& pages, const std::string& title,
                                          int&, const PrintAction&) {
            previewed_.push_back(title);
            firstPage_.reset();
            if (!pages.empty())
                firstPage_ = pages[0];
            return 2;
        });
        rt::querywiz::SetWizardRunner([this](rt::querywiz::WizardModel& m, std::string& f) {
            wizardFields_ = m.Queue().fields.size();
            f = query_;
            return !query_.empty();
        });
        tdp::ReportStyle = "Standard";
        tdp::ReportPreviewFlag = 1;
    }
    void TearDown() override {
        rt::querywiz::SetWizardRunner({});
        SetPreviewHook(previous_);
        if (savedConfig_)
            ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        reporttest::ReportsFixture::TearDown();
    }

    // Runs the procedure; the user answers the criteria window (when one opens) with
    // `criteria` and the messages from the script.
    void Run(ProcName name, int criteria = kCriteriaOk) {
        prompt_.clear();
        Messages().ClearAsked();
        uitest::RunProgram([&] {
            rt::Start([&] {
                for (int i = 0; i < 200 && !uitest::Titled("Report Criteria"); ++i)
                    rt::Yield();
                if (rt::Window* w = uitest::Titled("Report Criteria")) {
                    prompt_ = w->GetText(kCriteriaPrompt);
                    uitest::Click(w, criteria);
                }
            });
            tdp::CallProcedure(name);
        });
        for (rt::DataFile* f : {&Categories, &Album, &Tunedeck}) {
            EXPECT_EQ(tdp::FileUseCount(*f), 0) << f->Label();
            EXPECT_FALSE(f->IsOpen()) << f->Label();
        }
    }
    // The texts of the messages with this caption shown since the run started.
    std::vector<std::string> Asked(const std::string& caption) {
        std::vector<std::string> out;
        for (const auto& m : Messages().Asked())
            if (m.caption == caption)
                out.push_back(m.text);
        return out;
    }
    std::vector<std::string> Questions() { return Asked("Preview"); }

    bool pickCategory_ = true;
    int categoryLists_ = 0;
    std::vector<std::string> previewed_;
    std::optional<rt::print::Page> firstPage_;
    std::string query_;
    size_t wizardFields_ = 0;
    std::string prompt_;
    PreviewHook previous_;
    std::optional<std::string> savedConfig_;
};

// Each album list: its noun, whether it asks, what it previews; Brief hands over to the
// twin, and the briefs by artist and by category ask again.
TEST_F(ReportProceduresTest, AlbumListsFromTheMenu) {
    struct Case {
        ProcName name;
        const char* style;
        std::vector<int> answers; // to the preview question
        const char* prompt;
        bool asks;
        std::vector<std::string> previewed;
        bool briefLayout;
    };
    const Case cases[] = {
        {kReportAlbumsByArtist,
         "Standard",
         {},
         "Select artist that start with:",
         false,
         {"Albums by Artist"},
         false},
        {kReportAlbumsByArtist,
         "Brief",
         {rt::ButtonYes},
         "Select artist that start with:",
         true,
         {"Albums by Artist"},
         true},
        {kReportAlbumsByArtist,
         "Brief",
         {rt::ButtonCancel},
         "Select artist that start with:",
         true,
         {},
         false},
        {kReportAlbumsByAlbum,
         "Brief",
         {},
         "Select albums that start with:",
         false,
         {"Albums by Album"},
         true},
        {kReportAlbumsByFileNumber,
         "Brief",
         {},
         "Select file numbers that start with:",
         false,
         {"Albums by File Number"},
         true},
        {kReportAlbumsByFileNumber,
         "Standard",
         {},
         "Select file numbers that start with:",
         false,
         {"Albums by File Number"},
         false},
        {kReportAlbumsByCategory,
         "Standard",
         {},
         "Select artists that start with:",
         false,
         {"Folk Albums"},
         false},
        {kReportAlbumsByCategory,
         "Brief",
         {rt::ButtonYes},
         "Select artists that start with:",
         true,
         {"Folk Albums"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.Text()) + " " + c.style);
        previewed_.clear();
        firstPage_.reset();
        for (int a : c.answers)
            Messages().Push(a);
        tdp::ReportStyle = c.style;
        Run(c.name);
        EXPECT_EQ(prompt_, c.prompt);
        EXPECT_EQ(Questions().size(), c.asks ? 1u : 0u);
        EXPECT_EQ(previewed_, c.previewed);
        if (firstPage_) {
            EXPECT_TRUE(firstPage_->FindText(c.previewed[0]));
            // Only the brief layouts print the run date.
            EXPECT_EQ(firstPage_->FindText(rt::Format(rt::Value(rt::Today()), "d4")) != nullptr,
                      c.briefLayout);
        }
    }
}

// Every way out before a page: the category list, the criteria or the question
// cancelled. Nothing opens, nothing prints, no note follows.
TEST_F(ReportProceduresTest, CancelledBeforeAnyPage) {
    struct Case {
        const char* what;
        ProcName name;
        bool pick;
        int criteria;
        std::vector<int> answers;
        int categoryLists;
    };
    const Case cases[] = {
        {"category list", kReportAlbumsByCategory, false, kCriteriaOk, {}, 1},
        {"criteria", kReportAlbumsByCategory, true, kCriteriaCancel, {}, 1},
        {"criteria", kReportAlbumsByArtist, true, kCriteriaCancel, {}, 0},
        {"question", kReportSongsOfAlbum, true, kCriteriaOk, {rt::ButtonCancel}, 0},
        {"question", kReportDJLog, true, kCriteriaOk, {rt::ButtonCancel}, 0},
        {"question", kReportPaperSaverByArtist, true, kCriteriaOk, {rt::ButtonCancel}, 0},
        {"question", kReportPaperSaverByTitle, true, kCriteriaOk, {rt::ButtonCancel}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.Text()) + ": " + c.what);
        previewed_.clear();
        categoryLists_ = 0;
        wizardFields_ = 0;
        pickCategory_ = c.pick;
        for (int a : c.answers)
            Messages().Push(a);
        Run(c.name, c.criteria);
        EXPECT_EQ(categoryLists_, c.categoryLists);
        if (!c.pick) {
            EXPECT_EQ(prompt_, "") << "no criteria window after a cancelled category list";
        }
        EXPECT_TRUE(previewed_.empty());
        EXPECT_EQ(wizardFields_, 0u) << "the wizard is not shown";
        EXPECT_EQ(tdp::CallResponse, tdp::ResponseCancelled);
        EXPECT_EQ(Messages().Asked().size(), c.answers.size()) << "only the question";
    }
}

// The query reports run the wizard over their own fields; the albums with songs take the
// criteria's preview choice instead of asking.
TEST_F(ReportProceduresTest, QueryReportsFromTheMenu) {
    struct Case {
        ProcName name;
        std::vector<int> answers;
        rt::Byte flag;
        const char* query;
        size_t fields;
        std::vector<std::string> previewed;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {kReportDJLog, {rt::ButtonYes}, 0, "", 31, {"DJ LOG"}, {}},
        {kReportPaperSaverByArtist, {rt::ButtonYes}, 0, "", 30, {"Songs by Artist"}, {}},
        {kReportPaperSaverByTitle,
         {rt::ButtonYes},
         0,
         "TUN:Title = 'Optimist'",
         30,
         {"Songs by Title"},
         {}},
        {kReportAlbumsWithSongs, {}, 1, "", 45, {"Albums and Songs by File Number"}, {}},
        {kReportAlbumsWithSongs, {}, 1, "TUN:Title = 'None such'", 45, {}, {"Nothing to Preview."}},
        {kReportAlbumsWithSongs, {}, 0, "TUN:Title = 'None such'", 45, {}, {"Nothing to Print."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.Text()) + " " + c.query);
        previewed_.clear();
        tdp::ReportPreviewFlag = c.flag;
        query_ = c.query;
        for (int a : c.answers)
            Messages().Push(a);
        Run(c.name);
        EXPECT_EQ(Questions().size(), c.answers.size());
        EXPECT_EQ(wizardFields_, c.fields);
        EXPECT_EQ(previewed_, c.previewed);
        EXPECT_EQ(Asked("NOTE..."), c.notes);
    }
}

TEST_F(ReportProceduresTest, SongsOfTheHighlightedAlbum) {
    struct Case {
        rt::Long album;
        int answer;
        std::vector<std::string> previewed;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {1, rt::ButtonYes, {"Songs by Album"}, {}},
        {7, rt::ButtonYes, {}, {"Nothing to Preview."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.album);
        previewed_.clear();
        ALB.AlbumID = c.album;
        Messages().Push(c.answer);
        Run(kReportSongsOfAlbum);
        EXPECT_EQ(Questions().size(), 1u);
        EXPECT_EQ(previewed_, c.previewed);
        EXPECT_EQ(Asked("NOTE..."), c.notes);
        EXPECT_EQ(ALB.AlbumID, c.album) << "the album buffer is left as it was";
    }
}

// The reports with a custom font ask for it when the criteria's "Use Custom Font" is set,
// each under its own keys; the DJ log and the album lists never ask.
TEST_F(ReportProceduresTest, CustomFontsUnderTheirOwnKeys) {
    struct Case {
        ProcName name;
        std::vector<int> answers;
        const char* key; // "" when no font is asked for
    };
    const Case cases[] = {
        {kReportAlbumsWithSongs, {}, "PrintByFileNumber"},
        {kReportPaperSaverByArtist, {rt::ButtonYes}, "PrintPaperSaver"},
        {kReportPaperSaverByTitle, {rt::ButtonYes}, "PrintPaperSaverTitle"},
        {kReportDJLog, {rt::ButtonYes}, ""},
        {kReportAlbumsByArtist, {}, ""},
    };
    ReportCustomFont = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.Text());
        rt::ScriptedDialogs dialogs;
        dialogs.Push({true, "DejaVu Serif", 11});
        for (int a : c.answers)
            Messages().Push(a);
        Run(c.name);
        EXPECT_EQ(dialogs.Asked().size(), *c.key ? 1u : 0u);
        if (*c.key) {
            EXPECT_EQ(rt::GetIni("DIDod98.INI", "Fonts", std::string("FontName") + c.key),
                      "DejaVu Serif");
            ASSERT_TRUE(firstPage_);
            for (const rt::print::Item* it : firstPage_->Texts())
                EXPECT_EQ(it->font->face, "DejaVu Serif") << it->text;
        }
    }
}

} // namespace
} // namespace tdp
