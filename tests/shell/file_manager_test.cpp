// The File Manager run through its window offscreen: rebuild, pack, repair and information
// on files damaged by hand, on files this program holds open, and on files another process
// holds.
#include "core/files.h"
#include "core/start.h"
#include "gap_probe.h"
#include "runtime/base/message.h"
#include "runtime/data/open_lock.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "shell/file_manager.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/file_holder.h"
#include "tests/support/sql.h"
#include "tests/support/window_fit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tdp;

namespace {

bool WaitFor(const std::function<bool()>& ready, const char* what) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (ready())
            return true;
        rt::Yield();
    }
    ADD_FAILURE() << "timed out waiting for " << what;
    return false;
}

// The File Manager window and, while a run goes on, its progress window share the title.
std::vector<rt::Window*> Managers() {
    std::vector<rt::Window*> out;
    for (const rt::WindowInfo& i : rt::OpenWindows())
        if (i.title == "File Manager")
            out.push_back(i.window);
    return out;
}

// Rows of the list, sorted by display name.
enum Row {
    kAddWizardRow,
    kAlbumRow,
    kImportAlbumsRow,
    kCategoriesRow,
    kFontsRow,
    kLabelsRow,
    kMediaRow,
    kPlaylistDetailsRow,
    kPlaylistMasterRow,
    kImportSongsRow,
    kSongsRow,
    kTipsRow,
};

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        old_ = fs::current_path();
        char pattern[] = "/tmp/file-manager-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        fs::create_directories(dir_ / "config");
        fs::current_path(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        if (const char* source = std::getenv("TDP_TEST_SOURCE_DIR"))
            rt::AddImageFolder(std::string(source) + "/art");
        ImportSongsName = "";
        ImportAlbumsName = "";
    }
    void TearDown() override {
        SetRepairRunner({});
        for (rt::DataFile* f : {&Tunedeck, &Categories, &Media, &Labels})
            if (f->IsOpen())
                f->Close();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // Runs the File Manager on the program's first thread, after `before`; `user` drives it
    // from a thread of its own and must end by pressing Done.
    void Run(std::function<void(rt::Window&)> user, std::function<void()> before = {}) {
        rt::Run([&] {
            if (before)
                before();
            rt::Start([&] {
                if (WaitFor([] { return Managers().size() == 1; }, "the File Manager"))
                    user(*Managers()[0]);
            });
            FileManager();
        });
    }

    static void Press(rt::Window& w, int button) { w.Post(rt::Event::Accepted, button); }

    // Presses an operation's button and waits until its run has ended; `whileRunning` is
    // called at each turn of the run.
    static void RunOperation(rt::Window& w, int button,
                             const std::function<void(rt::Window& progress)>& whileRunning = {}) {
        // Button 0: the run was started already; only its end is waited for.
        if (button != 0) {
            Press(w, button);
            WaitFor([] { return Managers().size() == 2; }, "the progress window");
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Managers().size() == 2) {
            if (whileRunning)
                whileRunning(*Managers()[1]);
            // A run left waiting on a file (a message, a missing file) is a failure here:
            // Cancel ends it so the test goes on.
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the run waits on a file";
                Press(*Managers()[1], kCancelRun);
                until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            }
            rt::Yield();
        }
    }

    static std::string Cell(rt::Window& w, int row, int column) {
        return w.Model(kFileList)->CellText(row, column).toStdString();
    }

    static void Fill(rt::DataFile& file, int count, const std::function<void(int)>& set) {
        if (!fs::exists(file.Path())) {
            ASSERT_EQ(file.Create(), 0);
        }
        ASSERT_EQ(file.Open(), 0) << rt::ErrorText();
        ASSERT_EQ(file.Stream(), 0);
        for (int i = 1; i <= count; ++i) {
            file.Clear();
            set(i);
            ASSERT_EQ(file.Add(), 0) << rt::ErrorText();
        }
        ASSERT_EQ(file.Close(), 0);
    }
    static void FillCategories(int count) {
        Fill(Categories, count, [](int i) {
            CAT.CategoryID = i;
            CAT.Category = "Category " + std::to_string(i);
        });
    }
    static void FillSongs(int count) {
        Fill(Tunedeck, count, [](int i) {
            TUN.ID = i;
            TUN.Artist = "Artist " + std::to_string(i % 17);
            TUN.Title = "Title " + std::to_string(i);
            TUN.Notes = std::string(300, 'n');
        });
    }
    static int OpenCode(rt::DataFile& file) {
        const int code = file.Open();
        if (code == 0)
            file.Close();
        return code;
    }

    fs::path old_, dir_;
};

TEST(FileManagerList, EntriesAndTheRepairCommand) {
    std::vector<std::string> shown;
    for (const FileManagerEntry& e : FileManagerEntries()) {
        shown.push_back(e.FILEDESC + "/" + e.FILENAME);
        EXPECT_EQ(e.FILERECORDS, "?");
        EXPECT_EQ(e.DISKNAME, "");
        EXPECT_EQ(FileManagerFile(e.FILENAME) != nullptr, true) << e.FILENAME;
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Add Wizard Temporary Files/AddWizard", "Albums/Album",
                                        "Albums/ImportAlbums", "Categories/Categories",
                                        "Fonts/Fonts", "Labels/Labels", "Media Tyes/Media",
                                        "Playlist Details (Songs)/PlaylistDetails",
                                        "Playlist Master (Descriptions)/PlaylistMaster",
                                        "Songs/ImportSongs", "Songs/Tunedeck", "Tips/TDPTips"}));

    struct Case {
        std::string name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"/home/u/tdpdata.tps",
         {"/home/u/tdpdata.tps?", "?", "/E:/home/u/tdpdata.tpe?", "/K", "/H"}},
        // Without extension the name gets ".tps"; the example takes the same name.
        {"/home/u/songs", {"/home/u/songs.tps?", "?", "/E:/home/u/songs.tpe?", "/K", "/H"}},
        // A full stop in a folder is no extension.
        {"/home/u/my.music/other songs.tps",
         {"/home/u/my.music/other songs.tps?", "?", "/E:/home/u/my.music/other songs.tpe?", "/K",
          "/H"}},
        {"/home/u/my.music/songs",
         {"/home/u/my.music/songs.tps?", "?", "/E:/home/u/my.music/songs.tpe?", "/K", "/H"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RepairArguments(c.name), c.arguments) << c.name;
}

TEST_F(FileManagerTest, BuildTakesTheHighlightedFileOrTheTaggedFilesInTurn) {
    FillCategories(30);
    Fill(Media, 5, [](int i) { MED.Media = "Media " + std::to_string(i); });
    Fill(Labels, 7, [](int i) { LAB.LabelID = i; });
    for (auto [file, index] : {std::pair{&Categories, "k_KeyCategory"},
                               {&Media, "k_KeyMedia"},
                               {&Labels, "k_KeyLabelID"}})
        fixture::SqlValue(file->Path(), std::string("DROP INDEX ") + index);
    ASSERT_EQ(OpenCode(Categories), rt::ErrBadKeys);

    rt::ScriptedMessages messages;
    std::vector<std::string> records;
    std::vector<std::string> filesLeft;
    windowfit::Faults faults;
    Run([&](rt::Window& w) {
        // Every file's name shows whole.
        uitest::WaitSettled(&w);
        windowfit::CheckWindow(&w, "FileManager", faults);
        // Nothing tagged: the highlighted file alone.
        w.SetChoice(kFileList, kCategoriesRow + 1);
        RunOperation(w, kBuildButton);
        records = {Cell(w, kCategoriesRow, 2), Cell(w, kMediaRow, 2)};
        EXPECT_EQ(OpenCode(Categories), 0);
        EXPECT_EQ(OpenCode(Media), rt::ErrBadKeys);

        // Three tagged (space on the highlighted row): done in list order, counting down.
        for (int row : {kMediaRow, kCategoriesRow, kLabelsRow}) {
            w.SetChoice(kFileList, row + 1);
            rt::EventRecord space;
            space.event = rt::Event::AlertKey;
            space.control = kFileList;
            space.keyCode = Qt::Key_Space;
            w.Post(space);
            rt::Yield();
        }
        WaitFor([&] { return Cell(w, kLabelsRow, 0) == "1"; }, "the tags");
        // A tagged file shows the tick, the others none.
        const auto tick = [&](int row) {
            rt::ListModel* m = w.Model(kFileList);
            return !m->data(m->index(row, 0), Qt::DecorationRole).value<QIcon>().isNull();
        };
        EXPECT_TRUE(tick(kLabelsRow));
        EXPECT_FALSE(tick(kFontsRow));
        RunOperation(w, kBuildButton, [&](rt::Window& p) {
            const std::string left = p.GetText(kFilesLeft);
            if (!left.empty() && (filesLeft.empty() || filesLeft.back() != left))
                filesLeft.push_back(left);
        });
        records.push_back(Cell(w, kMediaRow, 2));
        records.push_back(Cell(w, kLabelsRow, 2));
        Press(w, kDoneButton);
    });
    EXPECT_TRUE(messages.Asked().empty());
    EXPECT_EQ(faults, windowfit::Faults{});
    EXPECT_EQ(records, (std::vector<std::string>{"30", "?", "5", "7"}));
    EXPECT_EQ(filesLeft, (std::vector<std::string>{"3", "2", "1"}));
    for (rt::DataFile* f : {&Categories, &Media, &Labels})
        EXPECT_EQ(OpenCode(*f), 0) << f->Label();
}

TEST_F(FileManagerTest, BuildPackAndReleaseWorkOnAFileThisProgramHoldsOpen) {
    FillSongs(400);
    rt::ScriptedMessages messages;
    std::uintmax_t before = 0;
    Run(
        [&](rt::Window& w) {
            before = fs::file_size("tdpdata.tps");
            w.SetChoice(kFileList, kSongsRow + 1);
            RunOperation(w, kBuildButton);
            EXPECT_EQ(Cell(w, kSongsRow, 2), "100");
            RunOperation(w, kPackButton);
            EXPECT_EQ(Cell(w, kSongsRow, 2), "100");
            // Nothing is ever held in this store: Release reads every record and counts.
            RunOperation(w, kReleaseButton);
            EXPECT_EQ(Cell(w, kSongsRow, 2), "100");
            Press(w, kDoneButton);
        },
        [] {
            // The frame's hold; most songs deleted, so a pack has space to give back.
            ASSERT_EQ(Tunedeck.Open(), 0);
            ASSERT_EQ(Tunedeck.Stream(), 0);
            Tunedeck.Set();
            int n = 0;
            while (Tunedeck.Next() == 0)
                if (++n % 4 != 0) {
                    ASSERT_EQ(Tunedeck.Delete(), 0);
                }
            ASSERT_EQ(Tunedeck.Flush(), 0);
            fixture::SqlValue("tdpdata.tps", "DROP INDEX k_SongsByArtist");
        });
    EXPECT_TRUE(messages.Asked().empty()) << messages.Asked()[0].text;
    EXPECT_LT(fs::file_size("tdpdata.tps"), before / 2);
    // Still open here, and whole.
    ASSERT_TRUE(Tunedeck.IsOpen());
    EXPECT_EQ(Tunedeck.Records(), 100);
    Tunedeck.Set(TUN_SongsByArtist);
    EXPECT_EQ(Tunedeck.Next(), 0);
    Tunedeck.Close();
    EXPECT_EQ(OpenCode(Tunedeck), 0);
}

// Another program in the middle of a read or a write on a file: until Release, a pack or
// rebuild of the file has to wait for it at the lock.
class Holder {
public:
    Holder(const std::string& path, const char* begin) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, begin, nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "SELECT count(*) FROM records", nullptr, nullptr, nullptr);
    }
    ~Holder() { Release(); }
    void Release() {
        if (db_)
            sqlite3_close_v2(db_), db_ = nullptr; // the transaction ends with the connection
    }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(FileManagerTest, PackRunsBesideTheWindowsAndShowsItsFile) {
    FillSongs(2000);
    fixture::SqlValue("tdpdata.tps", "DELETE FROM records WHERE \"_pointer\" % 4 <> 0");
    const std::uintmax_t before = fs::file_size("tdpdata.tps");
    rt::ScriptedMessages messages;
    // The pack can start only once the reader lets go: until then this program goes on.
    Holder reader("tdpdata.tps", "BEGIN");
    int handled = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++handled; });
    std::vector<std::string> shown;
    Run([&](rt::Window& w) {
        w.SetChoice(kFileList, kSongsRow + 1);
        Press(w, kPackButton);
        ASSERT_TRUE(WaitFor([] { return Managers().size() == 2; }, "the progress window"));
        rt::Window& p = *Managers()[1];
        WaitFor([&] { return p.GetText(kOperationLine) == "Packing File"; }, "the pack");
        ticks.start(5);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        WaitFor([&] { return std::chrono::steady_clock::now() > until; }, "a while");
        EXPECT_GT(handled, 10);
        shown = {p.GetText(kCurrentFile), p.GetText(kFilesLeft), p.GetText(kOperationLine)};
        reader.Release();
        RunOperation(w, 0);
        EXPECT_EQ(Cell(w, kSongsRow, 2), "500");
        Press(w, kDoneButton);
    });
    EXPECT_TRUE(messages.Asked().empty()) << messages.Asked()[0].text;
    EXPECT_EQ(shown, (std::vector<std::string>{"Tunedeck", "1", "Packing File"}));
    EXPECT_LT(fs::file_size("tdpdata.tps"), before / 2);
    EXPECT_EQ(OpenCode(Tunedeck), 0);
}

// Release reads every record of its file: on a large file the windows stay live meanwhile,
// and Cancel ends the walk without a count.
TEST_F(FileManagerTest, ReleaseKeepsTheWindowsLiveAndStopsAtCancel) {
    FillSongs(200000); // enough for a walk that reads ahead to still take a while
    rt::ScriptedMessages messages;
    bench::GapProbe probe;
    double gapMs = 0;
    qint64 runMs = 0;
    std::string cancelled;
    Run([&](rt::Window& w) {
        w.SetChoice(kFileList, kSongsRow + 1);
        Press(w, kReleaseButton);
        ASSERT_TRUE(WaitFor([] { return Managers().size() == 2; }, "the progress window"));
        rt::Window& p = *Managers()[1];
        WaitFor([&] { return p.GetProgress(kOperationBar) > 0; }, "the walk");
        Press(p, kCancelRun);
        RunOperation(w, 0);
        cancelled = Cell(w, kSongsRow, 2);

        QElapsedTimer clock;
        clock.start();
        probe.Start();
        RunOperation(w, kReleaseButton);
        gapMs = probe.StopMs();
        runMs = clock.elapsed();
        EXPECT_EQ(Cell(w, kSongsRow, 2), "200000");
        Press(w, kDoneButton);
    });
    EXPECT_TRUE(messages.Asked().empty()) << messages.Asked()[0].text;
    EXPECT_EQ(cancelled, "?");
    // A walk this short could not show a freeze.
    ASSERT_GT(runMs, 300);
    EXPECT_LT(gapMs, 300); // 731 ms when the walk held the window thread
}

// The repair program is waited for beside the windows, and one that could not be started is
// still reported once the program has its file back.
TEST_F(FileManagerTest, TheRepairIsWaitedForWithTheWindowsLive) {
    FillSongs(20);
    std::atomic<int> handled{0};
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++handled; });
    std::vector<int> handledDuring;
    SetRepairRunner([&](const std::vector<std::string>&, bool wait) {
        EXPECT_TRUE(wait);
        const int before = handled;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        handledDuring.push_back(handled - before);
        return false;
    });
    rt::ScriptedMessages messages;
    Run(
        [&](rt::Window& w) {
            ticks.start(5);
            w.SetChoice(kFileList, kSongsRow + 1);
            RunOperation(w, kFixButton);
            Press(w, kDoneButton);
        },
        [] { ASSERT_EQ(Tunedeck.Open(), 0); });
    ASSERT_EQ(handledDuring.size(), 1u);
    EXPECT_GT(handledDuring[0], 10);
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].caption, "Error");
    EXPECT_EQ(messages.Asked()[0].text, "The repair program tpsfix could not be started.");
    ASSERT_TRUE(Tunedeck.IsOpen());
    EXPECT_EQ(Tunedeck.Records(), 20);
}

TEST_F(FileManagerTest, CancelStopsARebuildAndLeavesTheFileAsItWas) {
    FillSongs(300);
    fixture::SqlValue("tdpdata.tps", "DROP INDEX k_SongsByArtist");
    ASSERT_EQ(OpenCode(Tunedeck), rt::ErrBadKeys);
    rt::ScriptedMessages messages;
    // A writer holds the file, so the rebuild waits at its start until Cancel has come.
    Holder writer("tdpdata.tps", "BEGIN IMMEDIATE");
    Run([&](rt::Window& w) {
        w.SetChoice(kFileList, kSongsRow + 1);
        Press(w, kBuildButton);
        ASSERT_TRUE(WaitFor([] { return Managers().size() == 2; }, "the progress window"));
        rt::Window& p = *Managers()[1];
        WaitFor([&] { return p.GetText(kOperationLine) == "Building File"; }, "the rebuild");
        Press(p, kCancelRun);
        for (int i = 0; i < 20; ++i)
            rt::Yield();
        writer.Release();
        // Cancelled, the run goes on by itself: no message, nothing to wait for.
        RunOperation(w, 0);
        EXPECT_EQ(Cell(w, kSongsRow, 2), "?");
        Press(w, kDoneButton);
    });
    EXPECT_TRUE(messages.Asked().empty()) << messages.Asked()[0].text;
    EXPECT_EQ(OpenCode(Tunedeck), rt::ErrBadKeys);
    EXPECT_EQ(fixture::SqlValue("tdpdata.tps", "SELECT count(*) FROM records"), "300");
}

TEST_F(FileManagerTest, WhatAnotherProcessHoldsIsRefusedAndWaitsForCancel) {
    FillCategories(12);
    const std::string before = fixture::SqlValue("TDPCAT.tps", "SELECT count(*) FROM records");
    const auto listing = [&] {
        std::set<std::string> names;
        // The window keeps its list layout beside the files; only they matter here.
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename() != "POSITION.INI")
                names.insert(e.path().filename().string());
        return names;
    };
    const auto files = listing();
    fixture::FileHolder holder([] { return Categories.IsOpen() || Categories.Open() == 0; });
    rt::ScriptedMessages messages;
    int repairs = 0;
    SetRepairRunner([&](const std::vector<std::string>&, bool) { return ++repairs, true; });
    Run([&](rt::Window& w) {
        w.SetChoice(kFileList, kCategoriesRow + 1);
        for (int button : {kBuildButton, kPackButton, kFixButton}) {
            Press(w, button);
            WaitFor(
                [&] {
                    return messages.Asked().size() ==
                           static_cast<std::size_t>(button == kBuildButton  ? 1
                                                    : button == kPackButton ? 2
                                                                            : 3);
                },
                "the refusal");
            // The run waits on the file until Cancel.
            for (int i = 0; i < 20; ++i)
                rt::Yield();
            ASSERT_EQ(Managers().size(), 2u);
            Press(*Managers()[1], kCancelRun);
            WaitFor([] { return Managers().size() == 1; }, "the end of the run");
        }
        Press(w, kDoneButton);
    });
    ASSERT_EQ(messages.Asked().size(), 3u);
    for (const rt::MessageRequest& m : messages.Asked()) {
        EXPECT_EQ(m.caption, "File Access Error");
        EXPECT_EQ(m.text, "This option requires exclusive file access.|Please ensure no other "
                          "users are in the system. |An error occured trying to open the file : "
                          "Error File Is Already Locked");
    }
    EXPECT_EQ(repairs, 0);
    EXPECT_EQ(listing(), files);
    EXPECT_EQ(fixture::SqlValue("TDPCAT.tps", "SELECT count(*) FROM records"), before);
}

TEST_F(FileManagerTest, FixLetsGoOfTheProgramsOwnHandleAndRepairsTheFile) {
    FillSongs(200);
    // A page of songs overwritten with garbage.
    const std::string leaf = fixture::SqlValue(
        "tdpdata.tps",
        "SELECT pageno FROM dbstat WHERE name = 'records' AND pagetype = 'leaf' LIMIT 1 OFFSET 3");
    ASSERT_NE(leaf, "");
    {
        std::fstream f("tdpdata.tps", std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(std::stoi(leaf) - 1) * 4096);
        f.write(std::string(4096, '\x5a').data(), 4096);
    }
    const std::string path = (dir_ / "tdpdata.tps").string();
    std::vector<std::vector<std::string>> calls;
    std::vector<bool> waited;
    bool heldDuringRepair = true;
    SetRepairRunner([&](const std::vector<std::string>& args, bool wait) {
        calls.push_back(args);
        waited.push_back(wait);
        heldDuringRepair = Tunedeck.IsOpen() || rt::HeldOpen(path);
        QStringList list;
        for (const auto& a : args)
            list << QString::fromStdString(a);
        QProcess p;
        p.start(QStringLiteral(TPSFIX_PROGRAM), list);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    });
    rt::ScriptedMessages messages;
    Run(
        [&](rt::Window& w) {
            w.SetChoice(kFileList, kSongsRow + 1);
            RunOperation(w, kFixButton);
            Press(w, kDoneButton);
        },
        [] { ASSERT_EQ(Tunedeck.Open(), 0); });
    EXPECT_TRUE(messages.Asked().empty()) << messages.Asked()[0].text;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], RepairArguments(path));
    EXPECT_TRUE(waited[0]);
    EXPECT_FALSE(heldDuringRepair);
    // The repaired file is open again with what could be read.
    ASSERT_TRUE(Tunedeck.IsOpen());
    const std::int64_t kept = Tunedeck.Records();
    EXPECT_GT(kept, 150);
    EXPECT_LT(kept, 200);
    EXPECT_TRUE(fs::exists(dir_ / "tdpdata.damaged.tps"));
    EXPECT_TRUE(fs::exists(dir_ / "tdpdata.tpe"));
}

TEST_F(FileManagerTest, FixOnAFileNobodyHoldsStartsTheRepairWithoutWaiting) {
    FillCategories(3);
    std::vector<bool> waited;
    SetRepairRunner([&](const std::vector<std::string>&, bool wait) {
        waited.push_back(wait);
        return true;
    });
    rt::ScriptedMessages messages;
    Run([&](rt::Window& w) {
        w.SetChoice(kFileList, kCategoriesRow + 1);
        RunOperation(w, kFixButton);
        // A file that is not there has no example to make.
        w.SetChoice(kFileList, kFontsRow + 1);
        RunOperation(w, kFixButton);
        Press(w, kDoneButton);
    });
    EXPECT_EQ(waited, std::vector<bool>{false});
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].caption, "Error");
    EXPECT_EQ(messages.Asked()[0].text, "Unable to create TPE Example file.");
}

TEST_F(FileManagerTest, InfoTellsTheFilesApartByTheirDiskNames) {
    FillSongs(9);
    fs::create_directory(dir_ / "other.catalogue");
    ImportAlbumsName = (dir_ / "other.catalogue" / "tdpalbum").string();
    Fill(ImportAlbums, 4, [](int i) { IA.AlbumID = i; });
    rt::ScriptedMessages messages;
    std::vector<std::string> cells;
    Run(
        [&](rt::Window& w) {
            EXPECT_EQ(Cell(w, kSongsRow, 2), "?");
            EXPECT_EQ(Cell(w, kSongsRow, 3), "");
            Press(w, kTagAll);
            // The run waits on none of them: Info always finishes.
            RunOperation(w, kInfoButton);
            for (int row : {kSongsRow, kImportSongsRow, kImportAlbumsRow, kAlbumRow})
                for (int column : {2, 3})
                    cells.push_back(Cell(w, row, column));
            Press(w, kDoneButton);
        },
        [] { ASSERT_EQ(Tunedeck.Open(), 0); });
    EXPECT_TRUE(messages.Asked().empty());
    EXPECT_EQ(cells, (std::vector<std::string>{"9", (dir_ / "tdpdata.tps").string(), "?",
                                               "Error : File Not Found", "4",
                                               (dir_ / "other.catalogue" / "tdpalbum.tps").string(),
                                               "?", "Error : File Not Found"}));
}

} // namespace
