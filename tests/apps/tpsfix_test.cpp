// The repair program: salvage of files damaged by hand (an index dropped, a page of records
// overwritten with garbage, a truncated file, a memo's page overwritten, pointers out of
// order, a repeated unique key, a lost table list, a WAL or hot journal left beside), refusal
// while another process holds the file, the names it makes, and the program run as TDPI runs
// it.
#include "apps/tpsfix/salvage.h"
#include "runtime/data/datafile.h"
#include "runtime/upgrader/make_tpe.h"
#include "tests/support/file_holder.h"
#include "tests/support/sql.h"

#include <QProcess>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The buffer a DataFile works through: the tests set fields here before Add or Get and read them
// here afterwards. Notes is stored as a memo, the field that can outgrow a page.
struct Rec {
    rt::FixedText<40> Artist;
    rt::FixedText<40> Title;
    rt::Long ID = 0;
    std::string Notes;
    bool operator==(const Rec&) const = default;
};

// `idKey`: the flags of the unique key on ID; the song file's leaves zero IDs out of it.
rt::FileDecl Decl(const std::string& path, unsigned idKey = rt::Unique | rt::Primary) {
    return rt::Declare<Rec>("Songs", "SNG")
        .Name(path)
        .Version(2)
        .Field("Artist", &Rec::Artist)
        .Field("Title", &Rec::Title)
        .Field("ID", &Rec::ID)
        .Memo("Notes", &Rec::Notes, 10000)
        .Key("ByArtist", {"Artist", "Title"}, rt::Duplicates)
        .Key("KeyID", {"ID"}, idKey)
        .Build();
}

// The files' page size. Page numbers start at 1, so page n begins at byte (n - 1) * kPage, page 3
// at 8192. The offsets worked out below are right only while this matches the files.
constexpr int kPage = 4096;

// Every record as stored, by record pointer: all columns joined.
std::map<std::int64_t, std::string> Rows(const std::string& path) {
    std::map<std::int64_t, std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM records ORDER BY _pointer", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            // NULL becomes "<null>" so that it differs from an empty text, and \x1f after each
            // value keeps "ab", "c" apart from "a", "bc".
            const auto* t = sqlite3_column_text(st, i);
            row += std::string(t ? reinterpret_cast<const char*>(t) : "<null>") + "\x1f";
        }
        rows[sqlite3_column_int64(st, 0)] = row;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Asks SQLite's dbstat table for the pages of the records table, leaving out those of its indexes;
// the callers ask for "leaf", "internal" or "overflow". The order is by place in the file, not by
// record pointer. dbstat walks the table from its root, so it depends on the table list being
// readable.
std::vector<int> Pages(const std::string& path, const std::string& type) {
    std::vector<int> pages;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pageno FROM dbstat WHERE name = 'records' AND pagetype = ? "
                       "ORDER BY pageno",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, type.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return pages;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads one SQLite varint and moves p past it: seven bits a byte, highest first, going on while
// the top bit is set. 0x81 0x02 gives 1 * 128 + 2 = 130.
std::uint64_t Varint(const unsigned char*& p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        const unsigned char b = *p++;
        // A ninth byte gives all its eight bits and has no flag, which is how 8 * 7 + 8 = 64 bits
        // fit.
        if (i == 8)
            return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            break;
    }
    return v;
}

// The record pointers of the cells on a table leaf page, read from the page itself.
std::set<std::int64_t> PointersOnLeaf(const std::string& path, int page) {
    const std::string file = Bytes(path);
    const auto* base = reinterpret_cast<const unsigned char*>(file.data()) +
                       static_cast<std::size_t>(page - 1) * kPage;
    std::set<std::int64_t> out;
    // 0x0d marks a table leaf. Index pages and inner pages lay out their cells differently, so
    // reading one of them here would give false pointers.
    EXPECT_EQ(base[0], 0x0d) << "page " << page << " is no table leaf";
    const int cells = base[3] << 8 | base[4];
    for (int c = 0; c < cells; ++c) {
        // A leaf's header takes 8 bytes, so entry c of the cell pointer array sits at 8 + 2 * c.
        // Its value is two bytes, high byte first, and counts from the start of the page.
        const int at = base[8 + 2 * c] << 8 | base[9 + 2 * c];
        const unsigned char* p = base + at;
        Varint(p); // payload size
        out.insert(static_cast<std::int64_t>(Varint(p)));
    }
    return out;
}

void Garble(const std::string& path, int page) {
    // Seeded with the page number, so each run writes the same garbage. Callers that need the
    // pointers on the page read them before this call, as nothing of it is left afterwards.
    std::mt19937 random(page);
    std::string junk(kPage, '\0');
    for (char& c : junk)
        c = static_cast<char>(random());
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(page - 1) * kPage);
    f.write(junk.data(), kPage);
}

// The pointers a read by record pointer still gets from the file, each with its record.
std::map<std::int64_t, std::string> ReadableByPointer(const std::string& path, std::int64_t top) {
    // One lookup per pointer, each going down the table's tree on its own, so damage that stops
    // one leaves the rest to be tried; a single scan, as in Rows, would end there. A pointer that
    // is missing and one on an unreadable page are treated alike and left out.
    std::map<std::int64_t, std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM records WHERE _pointer = ?", -1, &st, nullptr);
    for (std::int64_t p = 1; st && p <= top; ++p) {
        // A statement still holding a row cannot take a new value, so it is reset first; this also
        // clears the error of a failed step.
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, p);
        if (sqlite3_step(st) != SQLITE_ROW)
            continue;
        std::string row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto* t = sqlite3_column_text(st, i);
            row += std::string(t ? reinterpret_cast<const char*>(t) : "<null>") + "\x1f";
        }
        rows[p] = row;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// A table leaf's cells as stored: where each cell's pointer entry and rowid sit in the file.
struct Cell {
    std::size_t entry; // the two bytes of the cell pointer array
    std::size_t rowid; // the rowid's varint
    std::int64_t pointer;
};
std::vector<Cell> CellsOnLeaf(const std::string& path, int page) {
    const std::string file = Bytes(path);
    const std::size_t base = static_cast<std::size_t>(page - 1) * kPage;
    const auto* b = reinterpret_cast<const unsigned char*>(file.data()) + base;
    std::vector<Cell> cells;
    const int count = b[3] << 8 | b[4];
    for (int c = 0; c < count; ++c) {
        const int at = b[8 + 2 * c] << 8 | b[9 + 2 * c];
        const unsigned char* p = b + at;
        Varint(p);
        // Taken before the second Varint call moves p on, so it is the place of the rowid's first
        // byte in the file, the offset Poke needs.
        const std::size_t rowid = base + static_cast<std::size_t>(p - b);
        cells.push_back({base + 8 + 2 * c, rowid, static_cast<std::int64_t>(Varint(p))});
    }
    return cells;
}

// Writes over bytes in place, so the new text must be as long as the one it replaces for whatever
// follows to keep its position.
void Poke(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test works in a folder of its own. Use() picks the file, Fill() writes it and its example
// file, the test damages it, and Repair() runs on it; path_, file_ and rec_ go with the file
// chosen last.
class Tpsfix : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tpsfix-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        Use(dir_ + "/tdpdata.tps");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Use(const std::string& path, unsigned idKey = rt::Unique | rt::Primary) {
        path_ = path;
        file_ = std::make_unique<rt::DataFile>(Decl(path_, idKey), &rec_);
    }

    // `count` records; record `longNote` (when > 0) has a memo too long for its page.
    void Fill(int count, int longNote = 0) {
        ASSERT_EQ(file_->Create(), 0);
        ASSERT_EQ(file_->Open(), 0);
        ASSERT_EQ(file_->Stream(), 0);
        // A new file gives pointers from 1, so record i has both ID i and pointer i, and the tests
        // use one for the other. The songs share 37 artists, so ByArtist holds repeated ones.
        for (int i = 1; i <= count; ++i) {
            file_->Clear();
            rec_.Artist = "Artist " + std::to_string(i % 37);
            rec_.Title = "Title " + std::to_string(i);
            rec_.ID = i;
            // 60 bytes of memo stay on the record's leaf page. 9000 are more than a page of 4096,
            // so they run on into overflow pages, and still fit the memo's limit of 10000.
            rec_.Notes = std::string(i == longNote ? 9000 : 60, static_cast<char>('a' + i % 26));
            ASSERT_EQ(file_->Add(), 0) << rt::ErrorText();
        }
        ASSERT_EQ(file_->Flush(), 0);
        // Some records deleted, so pointers have gaps as in a file in use.
        for (int id : {5, 6, 90}) {
            if (id > count)
                continue;
            rec_.ID = id;
            ASSERT_EQ(file_->Get(file_->KeyNamed("KeyID")), 0);
            ASSERT_EQ(file_->Delete(), 0);
        }
        ASSERT_EQ(file_->Close(), 0);
        // "0" means success. The example file made here carries the layout that Repair() is given,
        // and a repair without it fails.
        ASSERT_EQ(rt::ds_MakeTPE(*file_), "0");
    }

    tpsfix::Outcome Repair() { return tpsfix::Repair(path_, rt::ExampleFileName(path_)); }

    // The repaired file opens whole through the data layer and holds exactly `expected`.
    void ExpectRepaired(const std::map<std::int64_t, std::string>& expected,
                        const std::string& damagedBytes, const tpsfix::Outcome& o) {
        ASSERT_EQ(o.status, tpsfix::Outcome::Status::Repaired) << o.error;
        EXPECT_EQ(Rows(path_), expected);
        ASSERT_EQ(file_->Open(), 0) << rt::ErrorText();
        EXPECT_EQ(file_->Records(), static_cast<std::int64_t>(expected.size()));
        // Pointers are never given twice, even those of records lost at the end.
        file_->Clear();
        // An ID above any in use, so that KeyID does not refuse the record. Its pointer has to
        // pass 300, the highest Fill() gave, so this check suits files filled with 300 records.
        rec_.ID = 100000;
        ASSERT_EQ(file_->Add(), 0);
        EXPECT_GT(file_->Pointer(), 300);
        file_->Close();
        EXPECT_EQ(o.names.kept, fs::path(dir_) / "tdpdata.damaged.tps");
        EXPECT_EQ(Bytes(o.names.kept.string()), damagedBytes);
        EXPECT_FALSE(fs::exists(o.names.fresh));
    }

    std::string dir_, path_;
    Rec rec_;
    std::unique_ptr<rt::DataFile> file_;
};

TEST_F(Tpsfix, EveryReadableRecordIsSalvaged) {
    struct Damage {
        const char* what;
        // Damages the file; returns the pointers it destroyed.
        std::function<std::set<std::int64_t>(const std::string& path)> apply;
        bool complete; // the report says every record was read
    };
    const Damage damages[] = {
        {"an index dropped",
         [](const std::string& path) {
             // The index goes and the table's pages stay whole, so no pointer is lost and the
             // report may say that every record was read.
             fixture::SqlValue(path, "DROP INDEX k_ByArtist");
             return std::set<std::int64_t>{};
         },
         true},
        {"a page of records overwritten with garbage",
         [](const std::string& path) {
             const auto leaves = Pages(path, "leaf");
             const int page = leaves[leaves.size() / 2];
             auto lost = PointersOnLeaf(path, page);
             Garble(path, page);
             return lost;
         },
         false},
        {"the file truncated",
         [](const std::string& path) {
             const auto leaves = Pages(path, "leaf");
             // Pages 1 to keep stay, so the records on leaves with a higher number are lost. Their
             // pointers are read while the file is still whole.
             const int keep = leaves[leaves.size() / 2];
             std::set<std::int64_t> lost;
             for (int page : leaves)
                 if (page > keep)
                     for (auto p : PointersOnLeaf(path, page))
                         lost.insert(p);
             fs::resize_file(path, static_cast<std::uintmax_t>(keep) * kPage);
             return lost;
         },
         false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // &d - damages is the case's index, so each case gets a folder named 0, 1 or 2 and no file
        // of an earlier one is in the way.
        const std::string folder = dir_ + "/" + std::to_string(&d - damages);
        fs::create_directory(folder);
        Use(folder + "/tdpdata.tps");
        Fill(300);
        auto expected = Rows(path_);
        const auto lost = d.apply(path_);
        for (auto p : lost)
            expected.erase(p);
        ASSERT_GT(expected.size(), 100u);
        const std::string damaged = Bytes(path_);
        const auto o = Repair();
        const std::string saved = dir_;
        // ExpectRepaired looks for the kept file in dir_. A failed ASSERT inside it returns from
        // that function alone, so dir_ is set back even then and TearDown removes the whole tree.
        dir_ = folder;
        ExpectRepaired(expected, damaged, o);
        dir_ = saved;
        EXPECT_EQ(o.unreadable.empty(), d.complete);
        EXPECT_EQ(o.kept, static_cast<std::int64_t>(expected.size()));
        // 300 records less the 3 that Fill() deleted. The damage does not change this number, so
        // the report can say how many of them were saved.
        EXPECT_EQ(o.expected, 297);
        const std::string report = tpsfix::Report(path_, o);
        EXPECT_NE(report.find("Records salvaged: " + std::to_string(expected.size()) + " of 297"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find("Every record was read") != std::string::npos, d.complete) << report;
    }
}

TEST_F(Tpsfix, ARecordWhoseMemoPageIsGarbageKeepsItsOtherFields) {
    // Record 17 alone has a memo of 9000 bytes, so the overflow pages are all its own.
    Fill(40, 17);
    auto expected = Rows(path_);
    const auto overflow = Pages(path_, "overflow");
    ASSERT_FALSE(overflow.empty());
    // An overflow page begins with the number of the next one, so with the first overwritten the
    // rest of the chain cannot be followed. The start of the record, with its short fields, lies
    // on the leaf and stays readable.
    Garble(path_, overflow.front());
    const std::string damaged = Bytes(path_);
    const auto o = Repair();
    ASSERT_EQ(o.status, tpsfix::Outcome::Status::Repaired) << o.error;
    EXPECT_EQ(o.partial, 1);
    ASSERT_EQ(o.notes.size(), 1u);
    EXPECT_EQ(o.notes[0], "Record 17: could not read Notes");
    // Record 17 as it was, but for its memo.
    ASSERT_EQ(file_->Open(), 0) << rt::ErrorText();
    rec_.ID = 17;
    ASSERT_EQ(file_->Get(file_->KeyNamed("KeyID")), 0);
    EXPECT_EQ(rec_.Title.str(), "Title 17");
    EXPECT_EQ(rec_.Notes, "");
    // The artist key finds it through the shadow made again.
    rec_.Artist = "ARTIST 17";
    rec_.Title = "title 17";
    EXPECT_EQ(file_->Get(file_->KeyNamed("ByArtist")), 0);
    file_->Close();
    // Record 17 has changed, so it is taken from both sides; the other 37 records have to be equal
    // in every column.
    expected.erase(17);
    auto rows = Rows(path_);
    rows.erase(17);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(Bytes(o.names.kept.string()), damaged);
}

// A child process holds the file open as a program of the suite does.
fixture::FileHolder Holder(const std::string& path) {
    return fixture::FileHolder([&path] {
        // Never freed: the child keeps the file open until it is killed.
        auto* rec = new Rec;
        return (new rt::DataFile(Decl(path), rec))->Open() == 0;
    });
}

TEST_F(Tpsfix, RefusedWhileAnotherProcessHoldsTheFile) {
    Fill(50);
    const std::string before = Bytes(path_);
    const auto listing = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.insert(e.path().filename().string());
        return names;
    };
    const auto files = listing();
    auto holder = Holder(path_);
    const auto refused = Repair();
    EXPECT_EQ(refused.status, tpsfix::Outcome::Status::InUse);
    EXPECT_NE(tpsfix::Report(path_, refused).find("Nothing was repaired: another program"),
              std::string::npos);
    EXPECT_EQ(listing(), files);
    EXPECT_EQ(Bytes(path_), before);

    // With the holder gone the same call succeeds, which shows that the refusal came from the open
    // file and not from its content.
    holder.Stop();
    EXPECT_EQ(Repair().status, tpsfix::Outcome::Status::Repaired);
}

TEST(TpsfixNames, AreMadeFromTheLastPathComponentAndNeverCut) {
    const std::string dir =
        fs::temp_directory_path() / ("tpsfix-names-" + std::to_string(getpid()));
    fs::create_directories(dir + "/my.music");
    std::ofstream(dir + "/my.music/x.damaged.tps") << "taken";
    struct Case {
        std::string file, fresh, kept, report;
    };
    // The folder's name has a full stop and "songs" has none, so a search for the extension
    // through the whole path would cut in "my.music".
    const Case cases[] = {
        {"my.music/tdpdata.tps", "tdpdata.fixing.tps", "tdpdata.damaged.tps", "tdpdata.fix.txt"},
        {"my.music/songs", "songs.fixing", "songs.damaged", "songs.fix.txt"},
        {"my.music/x.tps", "x.fixing.tps", "x.damaged2.tps", "x.fix.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        const auto n = tpsfix::DeriveNames(dir + "/" + c.file, error);
        ASSERT_TRUE(n) << error;
        EXPECT_EQ(n->fresh, fs::path(dir) / "my.music" / c.fresh);
        EXPECT_EQ(n->kept, fs::path(dir) / "my.music" / c.kept);
        EXPECT_EQ(n->report, fs::path(dir) / "my.music" / c.report);
    }
    std::string error;
    // 248 letters and ".tps" make 252, which fits the usual limit of 255 for a file name, but with
    // ".fixing.tps" they would make 259.
    EXPECT_FALSE(tpsfix::DeriveNames(dir + "/" + std::string(248, 's') + ".tps", error));
    EXPECT_NE(error.find("longer than the folder allows"), std::string::npos);
    fs::remove_all(dir);

    // The command line TDPI gives.
    const auto a = tpsfix::ParseArguments(
        {"/a/my.music/tdpdata.tps?", "?", "/E:/a/my.music/tdpdata.tpe?", "/K", "/H"}, error);
    // The question mark that ends a name is taken off, and one standing alone is passed over. /E:
    // gives the example file; /K and /H are accepted beside it.
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->damaged, "/a/my.music/tdpdata.tps");
    EXPECT_EQ(a->example, "/a/my.music/tdpdata.tpe");
    // Three ways to go wrong: no file, two files, and a switch that is not known. The last
    // argument is printed with a failure, so the empty list is caught before back() is called on
    // it.
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{}, {"/a/x.tps?", "/a/y.tps?"}, {"/a/x.tps", "/Q"}})
        EXPECT_FALSE(tpsfix::ParseArguments(wrong, error)) << (wrong.empty() ? "" : wrong.back());
}

TEST_F(Tpsfix, TheExampleFileHasTheDeclaredLayoutOrSaysWhyNot) {
    struct Name {
        const char* file;
        const char* example;
    };
    // The extension is replaced by .tpe, or .tpe is added where the last component has none,
    // whatever full stops the folder has.
    for (const Name& n : {Name{"/a/my.music/tdpdata.tps", "/a/my.music/tdpdata.tpe"},
                          Name{"/a/my.music/songs", "/a/my.music/songs.tpe"}})
        EXPECT_EQ(rt::ExampleFileName(n.file), n.example);

    EXPECT_EQ(rt::ds_MakeTPE(*file_), "1"); // no file yet
    std::ofstream(path_) << "a text file, not a data file";
    EXPECT_EQ(rt::ds_MakeTPE(*file_), "2");
    fs::remove(path_);
    Fill(3);
    Rec rec;
    rt::DataFile example(Decl(rt::ExampleFileName(path_)), &rec);
    ASSERT_EQ(example.Open(), 0) << rt::ErrorText();
    EXPECT_EQ(example.Records(), 0);
    example.Close();
    // An example name longer than the folder allows is refused, not cut.
    const std::string longName = dir_ + "/" + std::string(252, 'x') + ".t";
    // 252 letters and ".t" make 254, a name the folder takes; with ".tpe" it would be 256, over
    // the usual limit of 255.
    fs::copy_file(path_, longName);
    Use(longName);
    EXPECT_EQ(rt::ds_MakeTPE(*file_), "3");
    EXPECT_EQ(rt::FileErrorText(), "File name too long");
}

int RunProgram(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(QStringLiteral(TPSFIX_PROGRAM), args);
    p.waitForFinished(60000);
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
}

TEST_F(Tpsfix, TheProgramRepairsAFileInAFolderWithAFullStop) {
    fs::create_directory(dir_ + "/my.music");
    Use(dir_ + "/my.music/tdpdata.tps");
    Fill(120);
    auto expected = Rows(path_);
    const auto leaves = Pages(path_, "leaf");
    for (auto p : PointersOnLeaf(path_, leaves[1]))
        expected.erase(p);
    Garble(path_, leaves[1]);
    const QString name = QString::fromStdString(path_);
    QString out;
    // The exit codes this test meets are 0 for repaired, 2 for arguments not understood and 3 for
    // a file in use.
    EXPECT_EQ(
        RunProgram({name + "?", "?",
                    "/E:" + QString::fromStdString(dir_) + "/my.music/tdpdata.tpe?", "/K", "/H"},
                   &out),
        0)
        << out.toStdString();
    EXPECT_EQ(Rows(path_), expected);
    EXPECT_TRUE(fs::exists(dir_ + "/my.music/tdpdata.damaged.tps"));
    const std::string report = Bytes(dir_ + "/my.music/tdpdata.fix.txt");
    EXPECT_EQ(report, out.toStdString());
    EXPECT_NE(report.find("Could not read the records with record pointers"), std::string::npos)
        << report;

    EXPECT_EQ(RunProgram({name + "?", "/X"}), 2);
    auto holder = Holder(path_);
    EXPECT_EQ(RunProgram({name + "?", "?", "/K", "/H"}), 3);
}

// Damage that puts a leaf's pointers out of order: the repair ends, takes every record a read
// by pointer gets and every record the damage did not touch.
TEST_F(Tpsfix, PointersOutOfOrderLeaveNoReadableRecordBehind) {
    struct Damage {
        const char* what;
        // Damages the file; returns the pointers whose records it changed.
        std::function<std::set<std::int64_t>(const std::string& path)> apply;
    };
    // A late leaf, where pointers take two bytes.
    const auto lateLeaf = [](const std::string& path) {
        // Pointers from 128 to 16383 take two varint bytes, so one can be written over another
        // without moving the rest of the cell. Three quarters of the way through 300 records they
        // are past 128.
        const auto leaves = Pages(path, "leaf");
        return leaves[leaves.size() * 3 / 4];
    };
    const Damage damages[] = {
        {"a leaf's cells in reverse order",
         [&](const std::string& path) {
             const auto cells = CellsOnLeaf(path, lateLeaf(path));
             // The entries come from one copy of the file read before the loop, so those written
             // first do not affect those taken later. Entry i gets the value of entry n - 1 - i;
             // the cells themselves stay where they are and no record changes.
             const std::string file = Bytes(path);
             for (std::size_t i = 0; i < cells.size(); ++i)
                 Poke(path, cells[i].entry, file.substr(cells[cells.size() - 1 - i].entry, 2));
             return std::set<std::int64_t>{};
         }},
        {"a pointer running backwards",
         [&](const std::string& path) {
             const auto cells = CellsOnLeaf(path, lateLeaf(path));
             const Cell& c = cells[cells.size() / 2];
             // A pointer under 128 has a single byte, and writing two would run into the record's
             // header.
             EXPECT_GE(c.pointer, 128);
             Poke(path, c.rowid, "\x81\x02"); // 130, a pointer met long before
             // Two pointers are given up: the record poked no longer has its own, and 130 now
             // stands for two records, so the test does not say which of them ends up under it.
             return std::set<std::int64_t>{c.pointer, 130};
         }},
        {"a pointer running backwards, then a page of garbage",
         [&](const std::string& path) {
             const auto cells = CellsOnLeaf(path, lateLeaf(path));
             const Cell& c = cells[cells.size() / 2];
             Poke(path, c.rowid, "\x81\x02");
             const int last = Pages(path, "leaf").back();
             auto touched = PointersOnLeaf(path, last);
             Garble(path, last);
             touched.insert({c.pointer, 130});
             return touched;
         }},
        {"the highest pointer given made huge",
         [&](const std::string& path) {
             // sqlite_sequence holds the highest pointer given. With 10^15 there, a repair that
             // tried each pointer up to it would not end in any useful time, while the records
             // themselves are untouched.
             fixture::SqlValue(path, "UPDATE sqlite_sequence SET seq = 1000000000000000");
             return std::set<std::int64_t>{};
         }},
        {"one huge pointer",
         [&](const std::string& path) {
             const auto leaves = Pages(path, "leaf");
             const auto cells = CellsOnLeaf(path, leaves[leaves.size() / 2]);
             const Cell& c = cells[cells.size() / 2];
             EXPECT_GE(c.pointer, 128);
             // Replaces the first of the two bytes and leaves the second: 150, stored as 0x81
             // 0x16, becomes 0xff 0x16, which is 127 * 128 + 22 = 16278.
             Poke(path, c.rowid, "\xff"); // past the highest pointer the file gave
             return std::set<std::int64_t>{c.pointer};
         }},
        {"one huge pointer, then a page of garbage",
         [&](const std::string& path) {
             const auto leaves = Pages(path, "leaf");
             const auto cells = CellsOnLeaf(path, leaves[leaves.size() / 2]);
             const Cell& c = cells[cells.size() / 2];
             Poke(path, c.rowid, "\xff");
             auto touched = PointersOnLeaf(path, lateLeaf(path));
             Garble(path, lateLeaf(path));
             touched.insert(c.pointer);
             return touched;
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const std::string folder = dir_ + "/" + std::to_string(&d - damages);
        fs::create_directory(folder);
        Use(folder + "/tdpdata.tps");
        Fill(300);
        const auto before = Rows(path_);
        const auto touched = d.apply(path_);
        // Taken after the damage and before the repair: what SQLite still finds by pointer is the
        // least the repair has to save.
        const auto readable = ReadableByPointer(path_, 300);
        const auto o = Repair();
        ASSERT_EQ(o.status, tpsfix::Outcome::Status::Repaired) << o.error;
        const auto after = Rows(path_);
        // Presence is enough here, as a record found under a changed pointer may differ from the
        // one that had it before. The records the damage left alone are compared in full below.
        for (const auto& [pointer, row] : readable)
            EXPECT_EQ(after.count(pointer), 1u) << "record " << pointer;
        for (const auto& [pointer, row] : before)
            if (!touched.count(pointer)) {
                ASSERT_EQ(after.count(pointer), 1u) << "record " << pointer;
                EXPECT_EQ(after.at(pointer), row) << "record " << pointer;
            }
        EXPECT_EQ(o.kept + o.partial, static_cast<std::int64_t>(after.size()))
            << tpsfix::Report(path_, o);
        ASSERT_EQ(file_->Open(), 0) << rt::ErrorText();
        EXPECT_EQ(file_->Records(), static_cast<std::int64_t>(after.size()));
        file_->Close();
    }
}

// Where field `column` of record `pointer` sits in the file (its serial type must be a
// two-byte integer).
std::size_t IntegerField(const std::string& path, std::int64_t pointer, int column) {
    for (int page : Pages(path, "leaf"))
        for (const Cell& c : CellsOnLeaf(path, page)) {
            if (c.pointer != pointer)
                continue;
            const std::string file = Bytes(path);
            const auto* base = reinterpret_cast<const unsigned char*>(file.data());
            const unsigned char* p = base + c.rowid;
            Varint(p);
            // After the rowid comes the record: a header that begins with its own size, then the
            // values one after another. That size counts from the header's first byte, so the
            // values start at header + headerSize.
            const unsigned char* header = p;
            const auto headerSize = Varint(p);
            std::size_t at = static_cast<std::size_t>(header - base) + headerSize;
            for (int i = 0; i <= column; ++i) {
                const auto type = Varint(p);
                // Bytes taken by serial types 0 to 9; NULL (0) and the constants 0 and 1 (8 and 9)
                // take none. From 12 on the type gives the length, even for a blob and odd for
                // text, so 25 is a text of (25 - 12 - 1) / 2 = 6 bytes.
                const std::size_t sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
                const std::size_t size = type < 10 ? sizes[type] : (type - 12 - type % 2) / 2;
                if (i == column) {
                    // SQLite stores 128 to 32767 in two bytes, so an ID such as 200 or 250
                    // qualifies and can be replaced in place by another of that range.
                    EXPECT_EQ(type, 2u);
                    return at;
                }
                at += size;
            }
        }
    ADD_FAILURE() << "no record " << pointer;
    return 0;
}

// Where the serial type of field `column` of record `pointer` sits in the file (the types
// before it must take one byte each).
std::size_t TypeByte(const std::string& path, std::int64_t pointer, int column) {
    for (int page : Pages(path, "leaf"))
        for (const Cell& c : CellsOnLeaf(path, page))
            if (c.pointer == pointer) {
                const std::string file = Bytes(path);
                const auto* base = reinterpret_cast<const unsigned char*>(file.data());
                const unsigned char* p = base + c.rowid;
                Varint(p);
                Varint(p); // the header's size
                // With one byte for each type, the type of column n lies n bytes after the
                // header's size. Column 0 is _pointer, so 1 is the column after it.
                return static_cast<std::size_t>(p - base) + static_cast<std::size_t>(column);
            }
    ADD_FAILURE() << "no record " << pointer;
    return 0;
}

// A damaged record that repeats another's unique key: both are kept, the intact one with its
// key, the damaged one with a free value past the highest the file holds (so no record met
// later is pushed on), reported by its pointer. The file's own key decides which is intact,
// whether or not it leaves zero out.
TEST_F(Tpsfix, ARecordRepeatingAUniqueKeyIsKeptWithAFreeValue) {
    struct Case {
        const char* what;
        std::int64_t damaged; // record whose ID is changed to record 210's
        unsigned idKey;
        bool lastLeafGarbled; // the table cannot be read whole
        bool versionNothing;  // the damaged record's version reads as nothing (NULL)
    };
    const unsigned plain = rt::Unique | rt::Primary, optional = plain | rt::Optional;
    // Records are met in order of pointer, so 200 comes before 210 and 250 after it. A repair that
    // let the first one met keep the value would pass with 250 and fail with 200.
    const Case cases[] = {
        {"met before the intact record", 200, plain, false, false},
        {"met after the intact record", 250, plain, false, false},
        {"met before the intact record, zero left out of the key", 200, optional, false, false},
        {"met after the intact record, zero left out of the key", 250, optional, false, false},
        {"met before the intact record, zero left out, the last page garbage", 200, optional, true,
         false},
        {"met before the intact record, the last page garbage", 200, plain, true, false},
        {"met before the intact record, its version read as nothing", 200, optional, false, true},
        {"met after the intact record, its version read as nothing", 250, optional, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir_ + "/" + std::to_string(&c - cases);
        fs::create_directory(folder);
        Use(folder + "/tdpdata.tps", c.idKey);
        Fill(300);
        auto before = Rows(path_);
        // The place of ID among the columns is asked of the file, as the stored record lists its
        // values in the same order.
        const int id = std::stoi(fixture::SqlValue(
            path_, "SELECT cid FROM pragma_table_info('records') WHERE name = 'ID'"));
        // The length is given because the text begins with a zero byte. The table's row changes
        // but the index of KeyID does not, so it still lists 210 under pointer 210; that entry
        // tells the intact record from the other.
        Poke(path_, IntegerField(path_, c.damaged, id), std::string("\x00\xd2", 2)); // 210
        if (c.versionNothing) {
            const std::size_t type = TypeByte(path_, c.damaged, 1);
            // Serial types 9 (the constant 1) and 0 (NULL) both take no room among the values, so
            // changing this one byte makes the version NULL and leaves the other columns where
            // they were.
            ASSERT_EQ(Bytes(path_)[type], '\x09'); // the constant 1
            Poke(path_, type, std::string(1, '\0'));
        }
        if (c.lastLeafGarbled) {
            const int last = Pages(path_, "leaf").back();
            for (auto p : PointersOnLeaf(path_, last))
                before.erase(p);
            Garble(path_, last);
        }
        const auto o = Repair();
        ASSERT_EQ(o.status, tpsfix::Outcome::Status::Repaired) << o.error;
        const auto after = Rows(path_);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(o.kept + o.partial, static_cast<std::int64_t>(after.size()));
        EXPECT_EQ(o.partial, c.versionNothing ? 1 : 0) << tpsfix::Report(path_, o);
        for (const auto& [pointer, row] : before)
            if (pointer != c.damaged) {
                ASSERT_EQ(after.count(pointer), 1u) << "record " << pointer;
                EXPECT_EQ(after.at(pointer), row) << "record " << pointer;
            }
        ASSERT_EQ(file_->Open(), 0) << rt::ErrorText();
        // Record 210 keeps its ID and its pointer, while the damaged one keeps its pointer and
        // takes ID 301, one past the highest that Fill() gave.
        rec_.ID = 210;
        ASSERT_EQ(file_->Get(file_->KeyNamed("KeyID")), 0);
        EXPECT_EQ(file_->Pointer(), 210);
        // Past every ID the damaged file's key still lists, the lost records' too.
        rec_.ID = 301;
        ASSERT_EQ(file_->Get(file_->KeyNamed("KeyID")), 0);
        EXPECT_EQ(file_->Pointer(), c.damaged);
        EXPECT_EQ(rec_.Title.str(), "Title " + std::to_string(c.damaged));
        file_->Close();
        const std::string report = tpsfix::Report(path_, o);
        EXPECT_NE(report.find("Record " + std::to_string(c.damaged) + ": it repeated"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find("left out"), std::string::npos) << report;
    }
}

// Two records under one record pointer: both are kept. The one the file's key lists under the
// pointer keeps it, the other takes a free pointer past the highest given and is reported.
TEST_F(Tpsfix, TwoRecordsWithOneRecordPointerAreBothKept) {
    struct Case {
        const char* what;
        int damagedCell; // the cell of the pair whose pointer is changed to the other's
    };
    const Case cases[] = {{"the second repeating the first's pointer", 1},
                          {"the first repeating the second's pointer", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir_ + "/" + std::to_string(&c - cases);
        fs::create_directory(folder);
        Use(folder + "/tdpdata.tps", rt::Unique | rt::Primary | rt::Optional);
        Fill(300);
        const auto before = Rows(path_);
        const auto leaves = Pages(path_, "leaf");
        const auto cells = CellsOnLeaf(path_, leaves[leaves.size() * 3 / 4]);
        const std::size_t first = cells.size() / 2;
        // The two are neighbours in the middle of the leaf. With damagedCell 1 the damaged one is
        // first + 1 and the intact one first; with 0 they change places.
        const Cell& damaged = cells[first + c.damagedCell];
        const Cell& intact = cells[first + 1 - c.damagedCell];
        ASSERT_GE(std::min(damaged.pointer, intact.pointer), 128);
        const std::string file = Bytes(path_);
        // Both pointers take two bytes, so the intact one's can be copied over the other's. The
        // indexes are not changed, and KeyID still lists each record's ID with the pointer it had.
        Poke(path_, damaged.rowid, file.substr(intact.rowid, 2));
        const auto o = Repair();
        ASSERT_EQ(o.status, tpsfix::Outcome::Status::Repaired) << o.error;
        const auto after = Rows(path_);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(o.kept, static_cast<std::int64_t>(before.size()));
        for (const auto& [pointer, row] : before)
            if (pointer != damaged.pointer) {
                ASSERT_EQ(after.count(pointer), 1u) << "record " << pointer;
                EXPECT_EQ(after.at(pointer), row) << "record " << pointer;
            }
        ASSERT_EQ(file_->Open(), 0) << rt::ErrorText();
        // Fill() gave each record its pointer as ID, so the old pointer finds the record under
        // KeyID. Its new pointer is 301, one past the 300 given so far.
        rec_.ID = static_cast<std::int32_t>(damaged.pointer);
        ASSERT_EQ(file_->Get(file_->KeyNamed("KeyID")), 0);
        EXPECT_EQ(rec_.Title.str(), "Title " + std::to_string(damaged.pointer));
        EXPECT_EQ(file_->Pointer(), 301);
        file_->Close();
        const std::string report = tpsfix::Report(path_, o);
        EXPECT_NE(report.find("Record " + std::to_string(intact.pointer) +
                              ": another record had the same record pointer, so that one is now "
                              "record 301"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find("no read found"), std::string::npos) << report;
    }
}

// A file left with committed changes in its WAL, or with a hot journal: the repair reads
// the file as its journal or WAL makes it, leaves both with the damaged file, and a repair
// that fails leaves all of them as they were.
TEST_F(Tpsfix, TheDamagedFileStaysWithItsJournalOrWal) {
    struct Case {
        const char* what;
        const char* journal; // suffix of the file left beside
        bool exampleThere;   // without it the repair fails
    };
    const Case cases[] = {
        {"committed changes in the WAL", "-wal", true},
        {"committed changes in the WAL, repair failing", "-wal", false},
        {"a hot journal", "-journal", true},
        {"a hot journal, repair failing", "-journal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir_ + "/" + std::to_string(&c - cases);
        fs::create_directory(folder);
        Use(folder + "/tdpdata.tps");
        Fill(100);
        std::map<std::int64_t, std::string> expected;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        if (std::string(c.journal) == "-wal") {
            // Closing the last connection would copy the WAL into the file and delete it; this
            // setting keeps it. Automatic checkpoints are turned off for the same reason, so the
            // changed titles stay in the WAL.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr,
                         nullptr, nullptr);
            ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET Title = 'Changed' WHERE ID < 20",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            expected = Rows(path_);
            sqlite3_close(db);
        } else {
            // The state before the change: a hot journal means the transaction did not finish, and
            // reading the file with it undoes what was written.
            expected = Rows(path_);
            // Changes written into the file, then the process gone before it commits.
            sqlite3_exec(db,
                         "PRAGMA cache_size = 1; BEGIN; UPDATE records SET Notes = "
                         "'half-written'",
                         nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA cache_spill = 1", nullptr, nullptr, nullptr);
            // Copied while the transaction is open, because closing the connection rolls it back
            // and deletes the journal. Put back under their own names afterwards, the two files
            // look as if the process had died midway.
            fs::copy_file(path_, path_ + ".hot");
            fs::copy_file(path_ + "-journal", path_ + "-journal.hot");
            sqlite3_close_v2(db);
            fs::rename(path_ + ".hot", path_);
            fs::rename(path_ + "-journal.hot", path_ + "-journal");
        }
        ASSERT_TRUE(fs::exists(path_ + c.journal));
        // Both are held in memory to show that the repair moved or left them without changing a
        // byte; opening the database in the usual way would roll the journal back into it.
        const std::string file = Bytes(path_), journal = Bytes(path_ + c.journal);
        if (!c.exampleThere)
            fs::remove(rt::ExampleFileName(path_));
        const auto o = Repair();
        if (!c.exampleThere) {
            EXPECT_EQ(o.status, tpsfix::Outcome::Status::Failed);
            EXPECT_EQ(Bytes(path_), file);
            EXPECT_EQ(Bytes(path_ + c.journal), journal);
            EXPECT_FALSE(fs::exists(folder + "/tdpdata.damaged.tps"));
            continue;
        }
        ASSERT_EQ(o.status, tpsfix::Outcome::Status::Repaired) << o.error;
        // A journal or WAL left under path_'s name would belong to the old file, and SQLite could
        // apply it to the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(path_ + suffix)) << suffix;
        EXPECT_EQ(Rows(path_), expected);
        EXPECT_EQ(Bytes(o.names.kept.string()), file);
        // The companion moves with the damaged file and takes its new name plus the suffix, where
        // SQLite looks for it. Without it the kept file would not give the same records.
        EXPECT_EQ(Bytes(o.names.kept.string() + c.journal), journal);
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".reading"), std::string::npos);
    }
}

// The table list unreadable while the record pages are whole: the records are found by their
// pages and written with the example file's layout; when nothing is found, the report names
// the cause.
TEST_F(Tpsfix, AFileWhoseTableListIsLostIsReadWithTheExampleLayout) {
    const auto garbleTableList = [](const std::string& path) {
        // Page 1 begins with the 100-byte file header, which stays, so the file is still taken for
        // a database; the table list that follows is lost. The text fills the page exactly: 100 +
        // 3996 = 4096.
        std::string junk(kPage - 100, '\x5a');
        Poke(path, 100, junk);
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> apply;
        const char* error; // "" when repaired with every record
    };
    const Case cases[] = {
        {"the table list overwritten", garbleTableList, ""},
        {"the table list overwritten and every record page too",
         [&](const std::string& path) {
             // Pages finds the record pages through the table list, so the list is overwritten
             // last.
             for (int page : Pages(path, "leaf"))
                 Garble(path, page);
             for (int page : Pages(path, "internal"))
                 Garble(path, page);
             garbleTableList(path);
         },
         "the layout of the file cannot be read (database disk image is malformed) and no "
         "records were found in it"},
        {"the file cut to its first two pages",
         [&](const std::string& path) {
             garbleTableList(path);
             fs::resize_file(path, 2 * kPage);
         },
         "the layout of the file cannot be read (the file is cut short: it holds 2 of its "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir_ + "/" + std::to_string(&c - cases);
        fs::create_directory(folder);
        Use(folder + "/tdpdata.tps");
        Fill(300);
        const auto before = Rows(path_);
        c.apply(path_);
        const std::string damaged = Bytes(path_);
        const auto o = Repair();
        if (*c.error) {
            EXPECT_EQ(o.status, tpsfix::Outcome::Status::Failed);
            EXPECT_EQ(o.error.substr(0, std::string(c.error).size()), c.error) << o.error;
            EXPECT_EQ(Bytes(path_), damaged);
            continue;
        }
        ASSERT_EQ(o.status, tpsfix::Outcome::Status::Repaired) << o.error;
        EXPECT_EQ(Rows(path_), before);
        EXPECT_EQ(o.kept, static_cast<std::int64_t>(before.size()));
        EXPECT_EQ(Bytes(o.names.kept.string()), damaged);
        const std::string report = tpsfix::Report(path_, o);
        EXPECT_NE(report.find("the example file's was taken"), std::string::npos) << report;
        ASSERT_EQ(file_->Open(), 0) << rt::ErrorText();
        rec_.ID = 250;
        EXPECT_EQ(file_->Get(file_->KeyNamed("KeyID")), 0);
        EXPECT_EQ(rec_.Title.str(), "Title 250");
        file_->Close();
    }
}

// A leaf that lost a cell from its count hides that record from every read: the report says
// so instead of saying that every record was read.
TEST_F(Tpsfix, ARecordHiddenByDamageIsNotReportedAsRead) {
    Fill(300);
    const auto leaves = Pages(path_, "leaf");
    const int page = leaves[leaves.size() / 2];
    const std::string file = Bytes(path_);
    const std::size_t count = static_cast<std::size_t>(page - 1) * kPage + 3;
    const int cells =
        static_cast<unsigned char>(file[count]) << 8 | static_cast<unsigned char>(file[count + 1]);
    // With one less in the count the last cell of the leaf is no longer seen, though its bytes are
    // still there, so a read of the table passes over it without an error. Of the 297 records 296
    // are left to read.
    Poke(path_, count,
         std::string{static_cast<char>((cells - 1) >> 8), static_cast<char>((cells - 1) & 0xff)});
    const auto o = Repair();
    ASSERT_EQ(o.status, tpsfix::Outcome::Status::Repaired) << o.error;
    EXPECT_EQ(o.kept, 296);
    const std::string report = tpsfix::Report(path_, o);
    EXPECT_EQ(report.find("Every record was read"), std::string::npos) << report;
    EXPECT_NE(report.find("Records the file counts but no read found: 1\n"), std::string::npos)
        << report;
}

} // namespace
