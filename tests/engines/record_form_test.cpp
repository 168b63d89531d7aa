// The record form's lifecycle over real data files in a folder of their own: reserving
// records, writes, deletes, failures and their warnings, the ditto key, and the tip of the
// day in both of its modes. The user is another cooperative thread that clicks and types.
#include "catalogue/lookups/lookups.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/warnings.h"
#include "engines/record_form.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Rows = std::vector<std::string>;
using uitest::Click;
using uitest::RunProgram;
using uitest::Type;
using uitest::WaitFor;
using uitest::WaitWindow;

using fixture::Stopped;

// Runs SQL on a data file as another program would; rows come back as "a|b|c".
Rows Sql(const std::string& path, const std::string& query) {
    sqlite3* db = nullptr;
    Rows rows;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {"cannot open " + path};
    }
    char* err = nullptr;
    sqlite3_exec(
        db, query.c_str(),
        [](void* out, int n, char** values, char**) {
            std::string row;
            for (int i = 0; i < n; ++i)
                row += (i ? "|" : "") + std::string(values[i] ? values[i] : "");
            static_cast<Rows*>(out)->push_back(row);
            return 0;
        },
        &rows, &err);
    if (err) {
        rows.push_back(std::string("error: ") + err);
        sqlite3_free(err);
    }
    sqlite3_close(db);
    return rows;
}

Rows CategoryRows() {
    return Sql(Categories.Path(),
               "SELECT CategoryID, Category, _version FROM records ORDER BY CategoryID");
}

// A fresh catalogue folder as the current directory for each test, every message answered
// from a script, the settings file inside the folder.
class FormTest : public fixture::CatalogueDir {
public:
    void SetUp() override {
        CatalogueDir::SetUp();
        tdp::SettingsFileName = ".\\DIDod98.INI";
        tdp::DbgMode = 0;
        tdp::ShowTips = 1;
    }

    // Captions of the messages shown, each with its text (kept, unlike the base's).
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& m : messages_->Asked())
            out.push_back(m.caption + ": " + m.text);
        return out;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const auto& m : messages_->Asked())
            out.push_back(m.caption);
        return out;
    }
    std::size_t AskedCount() const { return messages_->Asked().size(); }

    static void SeedCategories(const std::vector<std::pair<int, std::string>>& rows) {
        tdp::FileUse use{&Categories};
        use.Open();
        for (const auto& [id, name] : rows) {
            Categories.Clear();
            CAT.CategoryID.SetScaled(id);
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0) << name;
        }
    }
};

// ---- the categories form over its whole lifecycle ----------------------------------------------

struct LifecycleCase {
    const char* name;
    std::vector<std::pair<int, std::string>> before;
    rt::Long request;
    int record;           // change and delete: the category the caller read first
    std::string setupSql; // run on the file before the call
    std::vector<int> answers;
    // What the user does once the window is open; empty: no window may open.
    std::function<void(rt::Window*, FormTest*)> user;
    Rows whileOpen; // the file when the window has opened (empty: not looked at)
    rt::Long response;
    Rows after;
    std::vector<std::string> captions;  // messages shown, in order
    std::string mentioned;              // a text the last message must hold
    std::function<void()> prepare = {}; // further records before the call
};

void TypeOk(rt::Window* w, const std::string& text) {
    Type(w, tdp::kCategoryEntry, text);
    Click(w, tdp::kCategoryOk);
}

void SeedAlbumOfCategory(int category) {
    tdp::FileUse use{&Album};
    use.Open();
    Album.Clear();
    ALB.AlbumID = 1;
    ALB.Album = "Greatest Hits";
    ALB.CategoryID.SetScaled(category);
    ASSERT_EQ(Album.Add(), 0);
}

// The ditto key as the keyboard gives it: Ctrl with the key.
void PressDitto(rt::Window* w, int control, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(w->Widget(control), &press);
}

// What a browse of the same file on another thread does: it reads a record into the one
// record buffer and makes it the file's current record.
void ReadElsewhere(int category) {
    CAT.CategoryID.SetScaled(category);
    Categories.Get(CAT_KeyCategoryID);
}

class Lifecycle : public FormTest {
public:
    void Run(const LifecycleCase& c) {
        SeedCategories(c.before);
        Categories.Close();
        if (c.prepare)
            c.prepare();
        if (!c.setupSql.empty()) {
            ASSERT_EQ(Sql(Categories.Path(), c.setupSql), Rows{});
        }
        for (int a : c.answers)
            messages_->Push(a);
        Rows seen;
        bool opened = false;
        rt::Long response = 0;
        RunProgram([&] {
            tdp::FileUse use{&Categories};
            use.Open();
            Categories.Clear();
            if (c.record) {
                CAT.CategoryID.SetScaled(c.record);
                Categories.Watch();
                ASSERT_EQ(Categories.Get(CAT_KeyCategoryID), 0);
            }
            const rt::Long caller = rt::Thread();
            if (c.user)
                rt::Start([&, caller] {
                    rt::Window* w = nullptr;
                    WaitFor([&] { return (w = rt::TopWindow(caller)) != nullptr; }, "the form");
                    if (!w)
                        return;
                    opened = true;
                    seen = CategoryRows();
                    c.user(w, this);
                    // A form that stays open fails the case instead of hanging the test.
                    if (!WaitFor([&] { return rt::TopWindow(caller) != w; }, "the form to close"))
                        w->Root()->window()->close();
                });
            tdp::CallRequest = c.request;
            tdp::UpdateCategories();
            response = tdp::CallResponse;
        });
        EXPECT_EQ(opened, static_cast<bool>(c.user));
        if (!c.whileOpen.empty()) {
            EXPECT_EQ(seen, c.whileOpen);
        }
        EXPECT_EQ(response, c.response);
        EXPECT_EQ(CategoryRows(), c.after);
        EXPECT_EQ(Captions(), c.captions);
        if (!c.mentioned.empty() && !Shown().empty()) {
            EXPECT_NE(Shown().back().find(c.mentioned), std::string::npos) << Shown().back();
        }
        EXPECT_EQ(tdp::FileUseCount(Categories), 0);
    }
};

TEST_F(Lifecycle, CategoriesForm) {
    using namespace tdp;
    const std::vector<std::pair<int, std::string>> two{{3, "Pop"}, {7, "Rock"}};
    const Rows twoRows{"3|Pop|1", "7|Rock|1"};
    const auto cancel = [](rt::Window* w, FormTest*) { Click(w, kCategoryCancel); };
    // Types, presses OK, waits for the message the OK gives, then cancels the form. `sql`
    // runs on the file first, while the form has it open.
    const auto refusedThenCancel = [](std::string text, std::string sql = {}) {
        return [text, sql](rt::Window* w, FormTest* t) {
            if (!sql.empty()) {
                ASSERT_EQ(Sql(Categories.Path(), sql), Rows{});
            }
            const std::size_t before = static_cast<Lifecycle*>(t)->AskedCount();
            TypeOk(w, text);
            WaitFor([&] { return static_cast<Lifecycle*>(t)->AskedCount() > before; });
            const rt::Window* top = rt::TopWindow(w->OwnerThread());
            ASSERT_EQ(top, w) << "the form stays open";
            Click(w, kCategoryCancel);
        };
    };
    // clang-format off
    const std::vector<LifecycleCase> cases = {
        {"insert into an empty file takes number 1", {}, InsertRequest, 0, "", {},
         [](rt::Window* w, FormTest*) {
             EXPECT_EQ(w->Title(), "Add Category");
             TypeOk(w, "Rock");
         },
         {"1||1"}, ResponseCompleted, {"1|Rock|2"}, {}, ""},
        {"insert reserves highest + 1 at once and OK writes over it", two, InsertRequest, 0, "",
         {}, [](rt::Window* w, FormTest*) { TypeOk(w, "Jazz"); },
         {"3|Pop|1", "7|Rock|1", "8||1"}, ResponseCompleted,
         {"3|Pop|1", "7|Rock|1", "8|Jazz|2"}, {}, ""},
        {"cancel removes the reserving record", two, InsertRequest, 0, "", {}, cancel,
         {"3|Pop|1", "7|Rock|1", "8||1"}, ResponseCancelled, twoRows, {}, ""},
        {"the close box removes the reserving record", two, InsertRequest, 0, "", {},
         [](rt::Window* w, FormTest*) { w->Root()->window()->close(); },
         {"3|Pop|1", "7|Rock|1", "8||1"}, ResponseCancelled, twoRows, {}, ""},
        {"a name that differs in letter case only is a duplicate", two, InsertRequest, 0, "", {},
         refusedThenCancel("rOCK"), {}, ResponseCancelled, twoRows, {"Duplicate Key Error"},
         "CAT:KeyCategory"},
        {"a duplicate no key owns up to is still reported", two, InsertRequest, 0, "", {},
         refusedThenCancel("Jazz", "CREATE UNIQUE INDEX odd ON records(length(Category))"),
         {}, ResponseCancelled, twoRows, {"Record Insert Error"},
         "Error: " + rt::ErrorTextFor(rt::ErrDuplicateKey)},
        {"numbering that keeps failing ends at Cancel of warning 25", two, InsertRequest, 0,
         "CREATE TRIGGER never BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'no'); END",
         {rt::ButtonCancel}, {}, {}, ResponseCancelled, twoRows, {"Auto Increment Error"}, ""},
        {"change without a change writes nothing", two, ChangeRequest, 7, "", {},
         [](rt::Window* w, FormTest*) {
             EXPECT_EQ(w->Title(), "Change Category");
             Click(w, kCategoryOk);
         },
         twoRows, ResponseCompleted, twoRows, {}, ""},
        {"change writes the new name", two, ChangeRequest, 7, "", {},
         [](rt::Window* w, FormTest*) { TypeOk(w, "Blues"); }, twoRows, ResponseCompleted,
         {"3|Pop|1", "7|Blues|2"}, {}, ""},
        {"a failed change answered No at warning 16 closes cancelled", two, ChangeRequest, 7, "",
         {rt::ButtonOk, rt::ButtonNo}, [](rt::Window* w, FormTest*) { TypeOk(w, "pop"); },
         twoRows, ResponseCancelled, twoRows, {"Update Operation Error", "Record Update Error"},
         ""},
        {"another window reading the file meanwhile does not redirect a change", two,
         ChangeRequest, 7, "", {},
         [](rt::Window* w, FormTest*) {
             ReadElsewhere(3);
             TypeOk(w, "Blues");
         },
         twoRows, ResponseCompleted, {"3|Pop|1", "7|Blues|2"}, {}, ""},
        {"another window reading the file meanwhile does not renumber an insert", two,
         InsertRequest, 0, "", {},
         [](rt::Window* w, FormTest*) {
             ReadElsewhere(3);
             TypeOk(w, "Jazz");
         },
         {}, ResponseCompleted, {"3|Pop|1", "7|Rock|1", "8|Jazz|2"}, {}, ""},
        {"a record another station changed meanwhile is shown; the ditto key recalls the "
         "typed value and OK then writes it",
         two, ChangeRequest, 7, "", {},
         [](rt::Window* w, FormTest* t) {
             ASSERT_EQ(Sql(Categories.Path(), "UPDATE records SET Category = 'Punk', "
                                              "_f_Category = 'punk', _version = _version + 1 "
                                              "WHERE CategoryID = 7"),
                       Rows{});
             TypeOk(w, "Blues");
             WaitFor([&] { return static_cast<Lifecycle*>(t)->AskedCount() > 0; });
             WaitFor([&] { return w->GetText(kCategoryEntry) == "Punk"; }, "the stored version");
             PressDitto(w, kCategoryEntry, Qt::Key_QuoteLeft);
             WaitFor([&] { return w->GetText(kCategoryEntry) == "Blues"; }, "the typed value");
             Click(w, kCategoryOk);
         },
         twoRows, ResponseCompleted, {"3|Pop|1", "7|Blues|3"}, {"Record Was Not Updated"}, ""},
        {"delete confirmed", two, DeleteRequest, 3, "", {rt::ButtonOk}, {}, {},
         ResponseCompleted, {"7|Rock|1"}, {"Confirm Delete"}, ""},
        {"delete answered Cancel keeps the record", two, DeleteRequest, 3, "",
         {rt::ButtonCancel}, {}, {}, ResponseCancelled, twoRows, {"Confirm Delete"}, ""},
        {"a refused delete is tried again on Yes and ends cancelled on No", two, DeleteRequest, 3,
         "", {rt::ButtonOk, rt::ButtonOk, rt::ButtonYes, rt::ButtonOk, rt::ButtonNo}, {}, {},
         ResponseCancelled, twoRows,
         {"Confirm Delete", "Referential Integrity Delete Error", "Record Update Error",
          "Referential Integrity Delete Error", "Record Update Error"},
         "", [] { SeedAlbumOfCategory(3); }},
    };
    // clang-format on
    for (const LifecycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Run(c);
    }
}

// Numbering that fails is tried again after Retry at warning 25, and then succeeds.
TEST_F(FormTest, RetryAfterAutoIncrementWarning) {
    SeedCategories({{1, "Pop"}});
    Categories.Close();
    ASSERT_EQ(Sql(Categories.Path(),
                  "CREATE TRIGGER never BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'no'); "
                  "END"),
              Rows{});
    int warnings25 = 0;
    rt::MessageHandler previous = rt::SetMessageHandler([&](const rt::MessageRequest& r) {
        if (r.caption != "Auto Increment Error")
            return rt::DefaultAnswer(r);
        ++warnings25; // the obstacle goes away while the user reads the warning
        Sql(Categories.Path(), "DROP TRIGGER never");
        return static_cast<int>(rt::ButtonRetry);
    });
    rt::Long response = 0;
    RunProgram([&] {
        Categories.Clear();
        rt::Start([] {
            rt::Window* w = WaitWindow("Add Category");
            if (w)
                TypeOk(w, "Rock");
        });
        tdp::CallRequest = tdp::InsertRequest;
        tdp::UpdateCategories();
        response = tdp::CallResponse;
    });
    rt::SetMessageHandler(previous);
    EXPECT_EQ(warnings25, 1);
    EXPECT_EQ(response, tdp::ResponseCompleted);
    EXPECT_EQ(CategoryRows(), (Rows{"1|Pop|1", "2|Rock|2"}));
}

// The program closing down while an insert is open removes its reserving record too.
TEST_F(FormTest, CloseDownRemovesReservingRecord) {
    SeedCategories({{7, "Rock"}});
    Categories.Close();
    Rows seen;
    RunProgram([&] {
        rt::Start([] {
            Categories.Clear();
            tdp::CallRequest = tdp::InsertRequest;
            tdp::UpdateCategories();
        });
        WaitWindow("Add Category");
        seen = CategoryRows();
    }); // the main thread ends: every other thread is told to close down
    EXPECT_EQ(seen, (Rows{"7|Rock|1", "8||1"}));
    EXPECT_EQ(CategoryRows(), (Rows{"7|Rock|1"}));
}

// ---- the ditto key ------------------------------------------------------------------------------

// Each form's ditto key brings back, on a later call, the value its last completion wrote.
TEST_F(FormTest, DittoKeyBringsBackLastCompletedValue) {
    struct Case {
        const char* name;
        std::function<void()> seed;
        std::function<void()> form;
        std::function<void()> readSecond; // leaves the record to change in the buffer
        std::string insertTitle, changeTitle;
        int entry, ok, cancel;
        Qt::Key key;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"categories, Ctrl with the key left of 1",
         [] { SeedCategories({{1, "Pop"}}); }, tdp::UpdateCategories,
         [] {
             CAT.CategoryID.SetScaled(1);
             Categories.Get(CAT_KeyCategoryID);
         },
         "Add Category", "Change Category", tdp::kCategoryEntry, tdp::kCategoryOk,
         tdp::kCategoryCancel, Qt::Key_QuoteLeft},
        {"media, Ctrl with the quote key",
         [] {
             tdp::FileUse use{&Media};
             use.Open();
             MED.Media = "CD";
             Media.Add();
         },
         tdp::UpdateMedia,
         [] {
             MED.Media = "CD";
             Media.Get(MED_KeyMedia);
         },
         "Adding Media Format", "Changing Media Format", tdp::kMediaEntry, tdp::kMediaOk,
         tdp::kMediaCancel, Qt::Key_Apostrophe},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.seed();
        std::string shown;
        RunProgram([&] {
            tdp::FileUse use{&Categories, &Media};
            use.Open();
            rt::Start([&] {
                rt::Window* w = WaitWindow(c.insertTitle);
                Type(w, c.entry, "Alpha");
                Click(w, c.ok);
                w = WaitWindow(c.changeTitle);
                PressDitto(w, c.entry, c.key);
                WaitFor([&] { return w->GetText(c.entry) == "Alpha"; }, "the ditto value");
                shown = w->GetText(c.entry);
                Click(w, c.cancel);
            });
            Categories.Clear();
            Media.Clear();
            tdp::CallRequest = tdp::InsertRequest;
            c.form();
            c.readSecond();
            tdp::CallRequest = tdp::ChangeRequest;
            c.form();
        });
        EXPECT_EQ(shown, "Alpha");
    }
    EXPECT_EQ(tdp::RecordForm::DittoValue("UpdateMedia", "MED:Media"), "Alpha");
}

// ---- media --------------------------------------------------------------------------------------

// Renaming a media format renames it in the songs and in the albums, so that no album is left
// naming a format the media file no longer has; a name that differs in letter case only
// from another is refused.
// Media "CD" and "LP"; songs 1 LP, 2 CD, 3 LP; albums 1 LP, 2 lp, 3 CD.
void SeedMediaSongsAlbums() {
    {
        tdp::FileUse use{&Media, &Tunedeck, &Album};
        use.Open();
        for (const char* m : {"CD", "LP"}) {
            MED.Media = m;
            ASSERT_EQ(Media.Add(), 0);
        }
        const std::vector<std::pair<int, const char*>> songs{{1, "LP"}, {2, "CD"}, {3, "LP"}};
        for (const auto& [id, media] : songs) {
            Tunedeck.Clear();
            TUN.ID = id;
            TUN.Title = "Song " + std::to_string(id);
            TUN.Media = media;
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
        const std::vector<std::pair<int, const char*>> albums{{1, "LP"}, {2, "lp"}, {3, "CD"}};
        for (const auto& [id, media] : albums) {
            Album.Clear();
            ALB.AlbumID = id;
            ALB.Album = "Album " + std::to_string(id);
            ALB.Media = media;
            ASSERT_EQ(Album.Add(), 0);
        }
    }
}

// Reads media "LP" into the buffer as the browse leaves it, and calls the form to change it.
rt::Long ChangeMediaLp() {
    MED.Media = "LP";
    Media.Watch();
    Media.Get(MED_KeyMedia);
    tdp::CallRequest = tdp::ChangeRequest;
    tdp::UpdateMedia();
    return tdp::CallResponse;
}

TEST_F(FormTest, MediaRenameReachesSongsAndAlbums) {
    SeedMediaSongsAlbums();
    rt::Long renamed = 0, duplicate = 0;
    RunProgram([&] {
        tdp::FileUse use{&Media};
        use.Open();
        rt::Start([&] {
            rt::Window* w = WaitWindow("Changing Media Format");
            Type(w, tdp::kMediaEntry, "Vinyl");
            Click(w, tdp::kMediaOk);
            w = WaitWindow("Adding Media Format");
            Type(w, tdp::kMediaEntry, "cd");
            Click(w, tdp::kMediaOk);
            WaitFor([&] { return AskedCount() > 0; }, "the duplicate warning");
            Click(w, tdp::kMediaCancel);
        });
        renamed = ChangeMediaLp();
        Media.Clear();
        tdp::CallRequest = tdp::InsertRequest;
        tdp::UpdateMedia();
        duplicate = tdp::CallResponse;
    });
    EXPECT_EQ(renamed, tdp::ResponseCompleted);
    EXPECT_EQ(duplicate, tdp::ResponseCancelled);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("Duplicate Key Error"), std::string::npos);
    EXPECT_NE(Shown()[0].find("MED:KeyMedia"), std::string::npos);
    EXPECT_EQ(Sql(Media.Path(), "SELECT Media FROM records ORDER BY Media"), (Rows{"CD", "Vinyl"}));
    EXPECT_EQ(Sql(Tunedeck.Path(), "SELECT ID, Media FROM records ORDER BY ID"),
              (Rows{"1|Vinyl", "2|CD", "3|Vinyl"}));
    EXPECT_EQ(Sql(Album.Path(), "SELECT AlbumID, Media FROM records ORDER BY AlbumID"),
              (Rows{"1|Vinyl", "2|Vinyl", "3|CD"}));
}

// When the album file refuses the rename, the form reports it and, told not to try again,
// closes with nothing renamed anywhere: songs, albums and the media file are written together.
TEST_F(FormTest, MediaRenameTheAlbumsRefuseRenamesNothing) {
    SeedMediaSongsAlbums();
    ASSERT_EQ(Sql(Album.Path(), "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN "
                                "NEW.AlbumID = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              Rows{});
    messages_->Push(rt::ButtonOk); // the write error
    messages_->Push(rt::ButtonNo); // save again? no
    rt::Long response = 0;
    RunProgram([&] {
        tdp::FileUse use{&Media};
        use.Open();
        rt::Start([&] {
            rt::Window* w = WaitWindow("Changing Media Format");
            Type(w, tdp::kMediaEntry, "Vinyl");
            Click(w, tdp::kMediaOk);
        });
        response = ChangeMediaLp();
    });
    EXPECT_EQ(response, tdp::ResponseCancelled);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Update Operation Error", "Record Update Error"}));
    EXPECT_NE(Shown()[0].find("Album"), std::string::npos) << Shown()[0];
    EXPECT_EQ(Sql(Media.Path(), "SELECT Media FROM records ORDER BY Media"), (Rows{"CD", "LP"}));
    EXPECT_EQ(Sql(Tunedeck.Path(), "SELECT ID, Media FROM records ORDER BY ID"),
              (Rows{"1|LP", "2|CD", "3|LP"}));
    EXPECT_EQ(Sql(Album.Path(), "SELECT AlbumID, Media FROM records ORDER BY AlbumID"),
              (Rows{"1|LP", "2|lp", "3|CD"}));
}

// ---- the tip of the day ----------------------------------------------------------------------

rt::Window* TipWindow() {
    rt::Window* found = nullptr;
    WaitFor(
        [&] {
            for (const rt::WindowInfo& i : rt::OpenWindows())
                if (i.window->Help() == "UpdateTDPTips")
                    found = i.window;
            return found != nullptr;
        },
        "the tip window");
    return found;
}

// Counts the windows shown on the screen while it lives.
class ShownWindows : public QObject {
public:
    ShownWindows() { uitest::App().installEventFilter(this); }
    ~ShownWindows() override { uitest::App().removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            ++count;
        return false;
    }
};

void SeedTips(const std::vector<int>& numbers) {
    tdp::FileUse use{&TDPTips};
    use.Open();
    for (int n : numbers) {
        TDPTips.Clear();
        TIP.ID = n;
        TIP.TIP = "Tip " + std::to_string(n);
        ASSERT_EQ(TDPTips.Add(), 0);
    }
}

std::vector<int> Numbered(int count) {
    std::vector<int> v;
    for (int i = 1; i <= count; ++i)
        v.push_back(i);
    return v;
}

TEST_F(FormTest, TipOfTheDay) {
    struct Case {
        const char* name;
        std::vector<int> tips;
        std::string stored; // the Tip setting; "" none
        // Buttons pressed in turn ("Next", "Back", "Uncheck"), each with the tip shown after
        // it; the first entry is the tip shown at open.
        std::vector<std::pair<std::string, int>> steps;
        bool close; // leave with Close (writes the settings) rather than the close box
        std::string tipAfter, showTipsAfter;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"the tip after the stored one", Numbered(10), "3",
         {{"", 4}, {"Next", 5}, {"Back", 4}, {"Back", 3}}, true, "3", "1"},
        {"the last stored tip starts again at the first", Numbered(10), "10",
         {{"", 1}, {"Back", 10}}, true, "10", "1"},
        {"no stored tip", Numbered(10), "", {{"", 2}}, true, "2", "1"},
        {"numbers with gaps wrap by the count of tips", {1, 2, 5, 9}, "3",
         {{"", 5}, {"Next", 1}, {"Next", 2}}, true, "2", "1"},
        {"switching the tips off", Numbered(3), "1", {{"", 2}, {"Uncheck", 2}}, true, "2", "0"},
        {"the close box writes nothing", Numbered(3), "1", {{"", 2}, {"Next", 3}}, false, "1",
         ""},
        {"an empty file shows no window at all", {}, "4", {}, false, "4", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SeedTips(c.tips);
        if (!c.stored.empty())
            rt::PutIni(tdp::SettingsFileName.str(), "Settings", "Tip", c.stored);
        std::vector<int> shown;
        rt::Long response = 0;
        ShownWindows windows;
        RunProgram([&] {
            if (!c.steps.empty())
                rt::Start([&] {
                    rt::Window* w = TipWindow();
                    if (!w)
                        return;
                    for (const auto& [button, expected] : c.steps) {
                        if (button == "Next")
                            Click(w, tdp::kTipNext);
                        if (button == "Back")
                            Click(w, tdp::kTipBack);
                        if (button == "Uncheck")
                            Click(w, tdp::kTipShowAtStart);
                        const std::string want = "Tip " + std::to_string(expected);
                        WaitFor([&] { return w->GetText(tdp::kTipText) == want; }, want.c_str());
                        shown.push_back(expected);
                    }
                    if (c.close)
                        Click(w, tdp::kTipClose);
                    else
                        w->Root()->window()->close();
                });
            tdp::CallRequest = tdp::ChangeRequest;
            tdp::UpdateTDPTips();
            response = tdp::CallResponse;
        });
        EXPECT_EQ(shown.size(), c.steps.size());
        EXPECT_EQ(windows.count > 0, !c.tips.empty());
        EXPECT_EQ(response, tdp::ResponseCancelled);
        EXPECT_EQ(rt::GetIni(tdp::SettingsFileName.str(), "Settings", "Tip"), c.tipAfter);
        EXPECT_EQ(rt::GetIni(tdp::SettingsFileName.str(), "Settings", "ShowTips"), c.showTipsAfter);
        EXPECT_EQ(Shown(), std::vector<std::string>{});
    }
}

// In maintenance mode the window is the tips' record form: the caller's record is shown and
// editable, OK writes it; a new tip is numbered at once like every numbering form.
TEST_F(FormTest, TipsMaintenance) {
    struct Case {
        const char* name;
        rt::Long request;
        int record;       // the tip the browse left in the buffer; 0 a cleared one
        std::string text; // typed over the tip
        Rows whileOpen, after;
        std::vector<std::string> captions;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a new tip", tdp::InsertRequest, 0, "Use the ditto key.", {"1|Tip 1", "2|Tip 2", "3|"},
         {"1|Tip 1", "2|Tip 2", "3|Use the ditto key."}, {}},
        {"a tip that repeats another is refused and the reserving record goes",
         tdp::InsertRequest, 0, "TIP 2", {"1|Tip 1", "2|Tip 2", "3|"}, {"1|Tip 1", "2|Tip 2"},
         {"Duplicate Key Error"}},
        {"a changed tip", tdp::ChangeRequest, 2, "Tip two", {"1|Tip 1", "2|Tip 2"},
         {"1|Tip 1", "2|Tip two"}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        tdp::DbgMode = 1;
        SeedTips({1, 2});
        TDPTips.Close();
        Rows seen;
        bool hidden = false, shownOk = false;
        RunProgram([&] {
            tdp::FileUse use{&TDPTips};
            use.Open();
            TDPTips.Clear();
            if (c.record) {
                TIP.ID = c.record;
                TDPTips.Watch();
                TDPTips.Get(TIP_KEYID);
            }
            rt::Start([&] {
                rt::Window* w = TipWindow();
                if (!w)
                    return;
                seen = Sql(TDPTips.Path(), "SELECT ID, TIP FROM records ORDER BY ID");
                hidden = w->Hidden(tdp::kTipBack) && w->Hidden(tdp::kTipNext);
                shownOk = !w->Hidden(tdp::kTipOk);
                auto* text = qobject_cast<QPlainTextEdit*>(w->Widget(tdp::kTipText));
                ASSERT_NE(text, nullptr);
                EXPECT_FALSE(text->isReadOnly());
                text->setPlainText(QString::fromStdString(c.text));
                text->document()->setModified(true);
                Click(w, tdp::kTipOk);
                if (!c.captions.empty()) {
                    WaitFor([&] { return AskedCount() > 0; }, "the warning");
                    w->Root()->window()->close();
                }
            });
            tdp::CallRequest = c.request;
            tdp::UpdateTDPTips();
        });
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(shownOk);
        EXPECT_EQ(seen, c.whileOpen);
        EXPECT_EQ(Sql(TDPTips.Path(), "SELECT ID, TIP FROM records ORDER BY ID"), c.after);
        EXPECT_EQ(Captions(), c.captions);
        if (!c.captions.empty()) {
            EXPECT_NE(Shown()[0].find("Tips"), std::string::npos);
        }
    }
}

} // namespace
