// Opening the data files at start: recovery, upgrade, creation, and the warnings that stop the
// program.
#include "start_fixture.h"
#include "tests/support/unprivileged.h"

#include <fstream>
#include <optional>

namespace {

using fixture::Stopped;

// Shortcuts on top of the temporary folder, scripted messages and throwing stop handler of
// CatalogueDir. The members are public because the case table's lambdas call them through a
// StartTest reference, which protected access would not allow from the derived test class.
class StartTest : public fixture::CatalogueDir {
public:
    // Opens the file through OpenDataFile; the stop text when the program stopped.
    std::optional<std::string> Open(rt::DataFile& f, bool creationAllowed = true,
                                    bool suppress = false) {
        // The fixture's stop handler throws Stopped out of OpenDataFile, so a stop becomes a
        // return value here. nullopt says that the call came back normally.
        try {
            tdp::OpenDataFile(f, rt::OpenShared, creationAllowed, suppress, true);
        } catch (const Stopped& s) {
            return s.text;
        }
        return std::nullopt;
    }
    // Leaves a closed TDPCAT.tps with one record for each id. It returns void because the ASSERT
    // macros need that; a failed one ends this helper, not the calling test.
    void MakeCategories(std::initializer_list<int> ids) {
        ASSERT_EQ(Categories.Create(), 0);
        ASSERT_EQ(Categories.Open(), 0);
        for (int id : ids) {
            // CAT is the shared record buffer that Add writes from, so it is emptied first to keep
            // fields of the previous record out of the next.
            Categories.Clear();
            CAT.CategoryID = id;
            CAT.Category = "Category " + std::to_string(id);
            ASSERT_EQ(Categories.Add(), 0);
        }
        // Closed so that a test can alter the file with ExecSql and then see OpenDataFile do the
        // opening.
        Categories.Close();
    }
    // -1 tells a file that is not open from an open one without records.
    std::int64_t Count(rt::DataFile& f) { return f.IsOpen() ? f.Records() : -1; }
};

TEST_F(StartTest, OpenDataFileRecoversWhatCanBeRecoveredAndStopsOtherwise) {
    const std::string E36 = rt::ErrorTextFor(rt::ErrInvalidFile);
    // Each case prepares the file, opens it once and states the outcome. The captions must match
    // in order and number, so an extra message fails the case too.
    struct Case {
        const char* what;
        std::function<void(StartTest&)> prepare; // leaves TDPCAT.tps in some state
        std::vector<int> answers;
        bool creationAllowed, suppress;
        const char* stop;     // nullptr: the file ends up open
        std::int64_t records; // when open
        std::vector<std::string> captions;
        int upgrades; // calls of the upgrader
    } cases[] = {
        {"missing: created empty", [](StartTest&) {}, {}, true, false, nullptr, 0, {}, 1},
        {"missing, creation not allowed",
         [](StartTest&) {},
         {},
         false,
         false,
         "File Creation Error!",
         0,
         {"File Creation Error"},
         1},
        {"missing, creation suppressed",
         [](StartTest&) {},
         {},
         true,
         true,
         "Disk Error",
         0,
         {"File Access Error"},
         1},
        {"healthy",
         [](StartTest& t) {
             t.MakeCategories({1, 2});
         },
         {},
         true,
         false,
         nullptr,
         2,
         {},
         0},
        {"damaged keys, rebuilt on Yes",
         [](StartTest& t) {
             t.MakeCategories({1, 2, 3});
             // Dropping the index damages a key but leaves the table rows, which is why the
             // rebuild after Yes still finds three records.
             ExecSql("TDPCAT.tps", "DROP INDEX k_KeyCategory");
         },
         {rt::ButtonYes},
         true,
         false,
         nullptr,
         3,
         {"Invalid Key"},
         0},
        {"damaged keys, No stops",
         [](StartTest& t) {
             t.MakeCategories({1});
             ExecSql("TDPCAT.tps", "DROP INDEX k_KeyCategory");
         },
         {rt::ButtonNo},
         true,
         false,
         "Invalid Key!",
         0,
         {"Invalid Key"},
         0},
        {"older layout the upgrader cannot convert",
         [](StartTest& t) {
             t.MakeCategories({1});
             // user_version holds the structure version of the file, so 0 makes it look older than
             // the declared one. The counting upgrader below converts nothing, and the file is
             // still old when it is opened again.
             ExecSql("TDPCAT.tps", "PRAGMA user_version = 0");
         },
         {},
         true,
         false,
         "Invalid File!",
         0,
         {"Invalid File"},
         1},
        {"not a data file",
         [](StartTest&) { std::ofstream("TDPCAT.tps") << std::string(2000, 'x'); },
         {},
         true,
         false,
         "Disk Error",
         0,
         {"File Access Error"},
         1},
        {"cut to nothing",
         [](StartTest&) { std::ofstream("TDPCAT.tps"); },
         {},
         true,
         false,
         "Disk Error",
         0,
         {"File Access Error"},
         1},
        {"database of another program",
         [](StartTest&) { ExecSql("TDPCAT.tps", "CREATE TABLE notes (id INTEGER)"); },
         {},
         true,
         false,
         "Disk Error",
         0,
         {"File Access Error"},
         1},
    };
    // The counter outlives the loop: the upgrader stays installed after it.
    int upgrades = 0;
    tdp::DataFileUpgrader counting;
    // Counts calls without touching the file. The table expects one call for missing, older and
    // foreign files, and none for a healthy file or one with only damaged keys.
    counting.upgradeFile = [&](rt::DataFile& f) {
        EXPECT_EQ(&f, &Categories);
        ++upgrades;
    };
    tdp::SetDataFileUpgrader(counting);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that succeeded leaves the file open. Removing it in that state would leave the
        // old handle in use, so the close comes first.
        Categories.Close();
        std::filesystem::remove("TDPCAT.tps");
        c.prepare(*this);
        upgrades = 0;
        // Only the Invalid Key question needs a scripted button; the cases that end in a plain
        // warning push none.
        for (int a : c.answers)
            Messages().Push(a);
        // Drops the messages of the case before, so the captions gathered below belong to this
        // one.
        Messages().ClearAsked();
        auto stop = Open(Categories, c.creationAllowed, c.suppress);
        // The null pointer is turned into nullopt by hand, since building a std::string from a
        // null pointer is undefined.
        EXPECT_EQ(stop, c.stop ? std::optional<std::string>(c.stop) : std::nullopt);
        EXPECT_EQ(Categories.IsOpen(), c.stop == nullptr);
        if (!c.stop) {
            EXPECT_EQ(Count(Categories), c.records);
        }
        std::vector<std::string> captions;
        for (const auto& m : Messages().Asked())
            captions.push_back(m.caption);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(upgrades, c.upgrades);
    }

    // The texts name the file as it is opened, with the error that was left.
    Categories.Close();
    std::filesystem::remove("TDPCAT.tps");
    std::ofstream("TDPCAT.tps") << std::string(2000, 'x');
    Messages().ClearAsked();
    Open(Categories);
    ASSERT_EQ(Messages().Asked().size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so this tests the prefix
    // and leaves the error text after it open.
    EXPECT_EQ(
        Messages().Asked()[0].text.rfind("File (TDPCAT.tps) could not be opened.  Error: ", 0), 0u)
        << Messages().Asked()[0].text;

    // An upgrader that can convert the file lets it open without a word.
    Categories.Close();
    std::filesystem::remove("TDPCAT.tps");
    MakeCategories({1, 2});
    ExecSql("TDPCAT.tps", "PRAGMA user_version = 0");
    tdp::DataFileUpgrader converting;
    // The records already have the current layout, so writing the declared version into
    // user_version is all the conversion this file needs.
    converting.upgradeFile = [](rt::DataFile& f) {
        ExecSql(f.Path(), "PRAGMA user_version = " + std::to_string(f.Decl().version));
    };
    tdp::SetDataFileUpgrader(converting);
    Messages().ClearAsked();
    EXPECT_EQ(Open(Categories), std::nullopt);
    EXPECT_EQ(Count(Categories), 2);
    EXPECT_TRUE(Messages().Asked().empty());
    // Already open in this process counts as opened.
    EXPECT_EQ(Open(Categories), std::nullopt);
    EXPECT_TRUE(Categories.IsOpen());
}

TEST_F(StartTest, AnOlderFileIsConvertedByTheUpgraderWithEveryRecord) {
    // SetUp put an empty upgrader in place and kept the earlier one in upgrader_, which is
    // installed again here.
    tdp::SetDataFileUpgrader(upgrader_); // the runtime's own
    // Zero makes CatalogueStart register the files with the upgrader; once the flag is 1 it skips
    // that. The upgrader must be installed before the call.
    tdp::UpgraderRegistered = 0;
    tdp::CatalogueStart();
    // A categories file of an older structure: a version behind and one field short.
    MakeCategories({1, 2, 3});
    ExecSql("TDPCAT.tps", "PRAGMA user_version = 0");
    EXPECT_EQ(Open(Categories), std::nullopt);
    EXPECT_TRUE(Messages().Asked().empty());
    EXPECT_EQ(Count(Categories), 3);
    // The buffer still holds record 3 from MakeCategories. After clearing it and setting the key
    // alone, the text checked below can come only from the converted file.
    Categories.Clear();
    CAT.CategoryID = 2;
    ASSERT_EQ(Categories.Get(CAT_KeyCategoryID), 0);
    EXPECT_EQ(CAT.Category.str(), "Category 2");
}

TEST_F(StartTest, WhatIsNoCatalogueFileStopsTheProgramAndStaysAsItWas) {
    tdp::SetDataFileUpgrader(upgrader_); // the runtime's own
    tdp::UpgraderRegistered = 0;
    tdp::CatalogueStart();
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"cut to nothing", [] { std::ofstream("tdpdata.tps"); }},
        {"text",
         [] { std::ofstream("tdpdata.tps") << "Abba;Waterloo\n"
                                           << std::string(200, '-'); }},
        {"database of another program",
         [] {
             ExecSql("tdpdata.tps", "CREATE TABLE notes (id INTEGER); INSERT INTO notes "
                                    "VALUES (1)");
         }},
    };
    // SQLite takes an empty file for a valid empty database, so the first case also shows that no
    // tables are written into such a file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tunedeck.Close();
        std::filesystem::remove("tdpdata.tps");
        c.make();
        // Measured after the file is made and before it is opened, for the comparison at the end
        // of the loop.
        const auto size = std::filesystem::file_size("tdpdata.tps");
        EXPECT_EQ(Open(Tunedeck), std::optional<std::string>("Disk Error"));
        // Shown() also forgets the messages, so the next case starts with an empty list.
        EXPECT_EQ(Shown(), (std::vector<std::string>{
                               "File Access Error: File (tdpdata.tps) could not be opened.  "
                               "Error: Invalid Data File (36)."}));
        EXPECT_FALSE(Tunedeck.IsOpen());
        EXPECT_EQ(std::filesystem::file_size("tdpdata.tps"), size);
    }
}

TEST_F(StartTest, AFileLockedDuringItsUpgradeStaysOldAndTheWarningSays32) {
    tdp::UpgraderRegistered = 0;
    tdp::SetDataFileUpgrader(upgrader_);
    tdp::CatalogueStart();
    MakeCategories({1, 2});
    ExecSql("TDPCAT.tps", "PRAGMA user_version = 0");
    // Another station takes the file for itself just as the upgrade starts, and keeps it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("TDPCAT.tps", &other), SQLITE_OK);
    // A copy of the runtime's upgrader with one hook replaced, so the rest of it works as usual.
    tdp::DataFileUpgrader locking = upgrader_;
    locking.upgradeFile = [&](rt::DataFile& f) {
        // BEGIN EXCLUSIVE takes the lock, and the DELETE with WHERE 0 removes no row. The
        // transaction stays open when the lambda returns, so the file is still locked for whatever
        // OpenDataFile does next.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM _meta WHERE 0", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // Calls the saved upgrader and not the installed one, which is this lambda and would call
        // itself without end.
        upgrader_.upgradeFile(f);
        EXPECT_EQ(rt::ErrorCode(), rt::ErrLocked);
        EXPECT_EQ(rt::ErrorFileLabel(), "Categories");
    };
    tdp::SetDataFileUpgrader(locking);
    // Set on the shared file object, so it would outlast this test if it were not set back below.
    Categories.Send("Recover=1");
    EXPECT_EQ(Open(Categories), std::optional<std::string>("Invalid File!"));
    Categories.Send("Recover=5"); // the usual wait again for the tests after this one
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Invalid File: Error: (File Is Already Locked (32)) accessing "
                           "TDPCAT.tps.  Press OK to end this application."}));
    // Ends the exclusive transaction; without it the second open would meet the same lock.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The next start converts it with its records.
    tdp::SetDataFileUpgrader(upgrader_);
    EXPECT_EQ(Open(Categories), std::nullopt);
    EXPECT_EQ(Count(Categories), 2);
}

TEST_F(StartTest, AFileAReadOnlyFolderRefusesStopsTheProgramSayingAccessDenied) {
    // mkdtemp creates the folder for its owner alone (mode 0700), so another user could not get
    // through it to the folder below.
    fixture::MakeReachable(dir_);
    const std::string ro = dir_ + "/read-only";
    std::filesystem::create_directory(ro);
    // 0555 lets everyone list and enter the folder but not create files in it. It stays empty, so
    // TearDown can still remove it: that needs write permission on the parent.
    ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
    // ImportSongs takes its path from this global, so it has to be set before the open.
    ImportSongsName = ro + "/tdpdata.tps";
    // Root is not held back by permission bits, so the open has to run without privileges. Stop
    // text and messages are joined into the one string that comes back.
    const std::string shown = fixture::RunUnprivileged([&] {
        std::string stop = Open(ImportSongs).value_or("(open)");
        for (const auto& m : Shown())
            stop += "\n" + m;
        return stop;
    });
    EXPECT_EQ(shown, "File Creation Error!\nFile Creation Error: Error: (Access Denied (5)) "
                     "creating " +
                         ro + "/tdpdata.tps.  Press OK to end this application.");
}

TEST_F(StartTest, AFileThatCannotBeCreatedStopsTheProgramNamingItsPath) {
    // Creating a file does not create its parent folder, so this fails whoever runs the test.
    ImportSongsName = dir_ + "/no such folder/tdpdata.tps";
    EXPECT_EQ(Open(ImportSongs), std::optional<std::string>("File Creation Error!"));
    ASSERT_EQ(Messages().Asked().size(), 1u);
    const std::string& text = Messages().Asked()[0].text;
    // The start and end of the text are checked apart, which leaves the error between them free.
    EXPECT_EQ(text.rfind("Error: (", 0), 0u) << text;
    EXPECT_NE(text.find(") creating " + dir_ +
                        "/no such folder/tdpdata.tps.  Press OK to end "
                        "this application."),
              std::string::npos)
        << text;
}

TEST_F(StartTest, UseCountsKeepAFileOpenWhileAnyProcedureUsesIt) {
    {
        // Listing the files neither opens nor counts them; Open() does both, and the end of the
        // block gives them back.
        tdp::FileUse browse{&Album, &Tunedeck};
        tdp::FileUse release; // never opened: releasing it does nothing
        release.Add(Album);
        release.Release();
        browse.Open();
        EXPECT_TRUE(Album.IsOpen() && Tunedeck.IsOpen());
        EXPECT_EQ(tdp::FileUseCount(Album), 1);
        {
            // Album is shared with the outer use, so its count goes from 1 to 2 and back to 1 and
            // it stays open. Categories goes from 0 to 1 and back to 0, which closes it.
            tdp::FileUse form{&Album, &Categories};
            form.Open();
            EXPECT_EQ(tdp::FileUseCount(Album), 2);
            EXPECT_EQ(tdp::FileUseCount(Categories), 1);
        }
        EXPECT_TRUE(Album.IsOpen());
        EXPECT_FALSE(Categories.IsOpen());
        EXPECT_EQ(tdp::FileUseCount(Album), 1);
        EXPECT_EQ(tdp::FileUseCount(Categories), 0);
    }
    EXPECT_FALSE(Album.IsOpen() || Tunedeck.IsOpen());
    EXPECT_EQ(tdp::FileUseCount(Album), 0);

    // A stop while opening the second file leaves the first counted, so the unwinding close
    // routine gives back exactly what it took.
    std::ofstream("tdpdata.tps") << std::string(2000, 'x');
    {
        tdp::FileUse use{&Album, &Tunedeck};
        // Album is opened first and counted; the stop comes from Tunedeck, whose file is now plain
        // text, before its count is raised.
        EXPECT_THROW(use.Open(), Stopped);
        EXPECT_EQ(tdp::FileUseCount(Album), 1);
        EXPECT_EQ(tdp::FileUseCount(Tunedeck), 0);
    }
    // A release of both files, counted or not, would have taken Tunedeck below zero; Album is back
    // at 0 and therefore closed.
    EXPECT_EQ(tdp::FileUseCount(Album), 0);
    EXPECT_FALSE(Album.IsOpen());
}

TEST_F(StartTest, CatalogueStartRegistersOnceAndRunsTheFrameLast) {
    std::vector<std::string> calls;
    tdp::DataFileUpgrader recording;
    // The hooks receive string views, so the text is copied into strings that last until the
    // comparison.
    recording.addDriver = [&](std::string_view d) { calls.push_back("driver " + std::string(d)); };
    recording.ignoreDriver = [&](std::string_view w, int on) {
        calls.push_back("ignore " + std::string(w) + " " + std::to_string(on));
    };
    recording.usingFile = [&](rt::DataFile&, std::string_view label, std::string_view prefix,
                              int version) {
        calls.push_back(std::string(label) + " " + std::string(prefix) + " " +
                        std::to_string(version));
    };
    tdp::SetDataFileUpgrader(recording);
    tdp::UpgraderRegistered = 0;
    int frames = 0;
    // The frame hook checks the names itself, which proves that they are set before it runs and
    // not merely by the time CatalogueStart returns.
    tdp::SetMainHook([&] {
        ++frames;
        EXPECT_EQ(tdp::HelpFileName, "TDP.HLP");
        EXPECT_EQ(tdp::QueryWizardFileName.str(), "TPDQUERY");
        EXPECT_EQ(tdp::ReportWizardFileName, "RptWiz.tps");
    });
    tdp::CatalogueStart();
    tdp::CatalogueStart(); // a second start in the same process registers nothing
    // The hook refers to the local frames, so it must be removed before this test ends.
    tdp::SetMainHook({});
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(tdp::UpgraderRegistered, 1);
    // The order counts as well: driver and ignore rule first, then each file as label, prefix and
    // version.
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "driver Tps", "ignore AllFiles 1", "AddWizard AW 2", "Album ALB 4",
                  "Categories CAT 1", "Configuration CF 1", "Fonts FON 1", "ImportAlbums IA 4",
                  "ImportSongs IS 8", "Labels LAB 2", "TDPTips TIP 0", "Media MED 1",
                  "Tunedeck TUN 8", "PlaylistDetails PLA 2", "PlaylistMaster PLD 1"}));
}

TEST_F(StartTest, InitGlobalDataClearsBuffersAndNamesAndRunsTheHooks) {
    // Static because the hook outlasts the test: TearDown and later tests call InitGlobalData
    // again, and the hook still appends to this vector.
    static std::vector<bool> hookCalls; // hooks stay for the whole test program
    hookCalls.clear();
    tdp::AddGlobalDataHook([](bool ending) { hookCalls.push_back(ending); });
    TUN.Artist = "Abba";
    TUN.ID = 7;
    ALB.CategoryID = 3;
    PLA.ID = 5;
    EVL.LOGLABEL = "x";
    ImportSongsName = "/x/tdpdata.tps";
    CsvFileName = "a.csv";
    tdp::KeptErrorCode = 40;
    tdp::KeptErrorText = "Creates Duplicate Key";
    // Everything filled above must be empty after the two calls; the argument reaches the hooks as
    // the ending flag.
    tdp::InitGlobalData(false);
    tdp::InitGlobalData(true);
    // A freshly built record has its fields at their defaults, so one comparison covers the whole
    // buffer.
    EXPECT_TRUE(TUN == TunedeckRecord{});
    EXPECT_TRUE(ALB == AlbumRecord{});
    EXPECT_TRUE(PLA == PlaylistDetailsRecord{});
    EXPECT_TRUE(EVL == EventLogRecord{});
    EXPECT_TRUE(ImportSongsName.empty() && CsvFileName.empty());
    EXPECT_EQ(tdp::KeptErrorCode, 0);
    EXPECT_TRUE(tdp::KeptErrorText.empty());
    // One entry for each call, in call order. The call in TearDown comes after this check.
    EXPECT_EQ(hookCalls, (std::vector<bool>{false, true}));
}

} // namespace
