// Generating a playlist over a small catalogue with a seeded (or scripted) generator: the
// draws, their range, category and weighting tests, and what happens when something is
// missing or a write is refused.
#include "catalogue/playlists/generate_playlist.h"
#include "catalogue/playlists/playlists.h"
#include "core/calling.h"
#include "core/files.h"
#include "core/settings.h"
#include "core/start.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QComboBox>
#include <QLineEdit>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tdp;

const rt::Date kToday = rt::DateFromYmd(2026, 6, 15);

class GenerateTest : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        use_ = std::make_unique<FileUse>(std::initializer_list<rt::DataFile*>{
            &Categories, &Tunedeck, &PlaylistDetails, &PlaylistMaster});
        use_->Open();
        for (const auto& [id, name] :
             std::vector<std::pair<int, std::string>>{{1, "Rock"}, {2, "Pop"}, {3, "Jazz"}}) {
            Categories.Clear();
            CAT.CategoryID = id;
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0);
        }
    }
    void TearDown() override {
        use_.reset();
        CatalogueDir::TearDown();
    }

    // Song `id` under the next record number.
    static void AddSong(rt::Long id, rt::Long released, rt::Long category) {
        Tunedeck.Clear();
        TUN.ID = id;
        TUN.Title = "Song " + std::to_string(id);
        TUN.ReleaseDate = released;
        TUN.CategoryID = category;
        ASSERT_EQ(Tunedeck.Add(), 0) << rt::ErrorText();
    }
    // `count` songs numbered from 1: odd ones Rock, even ones Pop; the first half released
    // long ago, the second half last month.
    static void AddSongs(int count) {
        for (int i = 1; i <= count; ++i)
            AddSong(i, i <= count / 2 ? rt::DateFromYmd(1990, 1, 1) : kToday - 30, 2 - i % 2);
    }
    struct Entry {
        rt::Long playlist;
        std::int64_t seq;
        rt::Long song;
    };
    static std::vector<Entry> Entries() {
        std::vector<Entry> out;
        PlaylistDetails.Set(PLA_KeyPlaylistID);
        while (PlaylistDetails.Next() == 0)
            out.push_back(
                {PLA.PlaylistID, PLA.PlaylistSeq.Scaled(), static_cast<rt::Long>(PLA.ID.Scaled())});
        return out;
    }
    static std::vector<std::string> Playlists() {
        std::vector<std::string> out;
        PlaylistMaster.Set(PLD_KeyPlaylistID);
        while (PlaylistMaster.Next() == 0)
            out.push_back(std::to_string(PLD.PlaylistID) + ":" + PLD.PlaylistDescription.str());
        return out;
    }
    static GenerateResult Generate(int size, Weighting w = Weighting::None,
                                   std::string category = "", rt::Long from = 0, rt::Long to = 0,
                                   std::uint32_t seed = 7) {
        GenerateRequest q;
        q.size = size;
        q.weighting = w;
        q.category = std::move(category);
        q.fromDate = from;
        q.toDate = to;
        q.today = kToday;
        return GeneratePlaylistEntries(q, UniformRandom(seed));
    }
    // Refuses new records of a file from now on (when `when` holds for them).
    static void RefuseAdds(rt::DataFile& f, const std::string& when) {
        ASSERT_EQ(ExecSql(f.OpenedPath(), "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN " +
                                              when + " BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  "");
    }

    std::unique_ptr<FileUse> use_;
};

// The limits hold for every entry, whatever the seed drew.
TEST_F(GenerateTest, EveryEntryMeetsTheRangeAndTheCategory) {
    AddSongs(40);
    AddSong(41, 1995, 1); // a bare year: below any starting day, never above an ending day
    struct Case {
        const char* name;
        std::string category;
        rt::Long from, to;
        std::function<bool(rt::Long song)> allowed;
    };
    const rt::Long lastYear = kToday - 365;
    const std::vector<Case> cases = {
        {"no limit", "", 0, 0, [](rt::Long s) { return s >= 1 && s <= 41; }},
        {"from last year", "", lastYear, 0, [](rt::Long s) { return s > 20 && s <= 40; }},
        {"up to last year", "", 0, lastYear, [](rt::Long s) { return s <= 20 || s == 41; }},
        {"rock", "rock", 0, 0, [](rt::Long s) { return s % 2 == 1; }},
        {"rock from last year", "Rock", lastYear, 0,
         [](rt::Long s) { return s > 20 && s <= 40 && s % 2 == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GenerateResult r = Generate(20, Weighting::None, c.category, c.from, c.to);
        ASSERT_EQ(r.outcome, GenerateOutcome::Created);
        EXPECT_EQ(r.entries, 20);
        std::int64_t seq = 0;
        for (const Entry& e : Entries()) {
            if (e.playlist != r.playlistId)
                continue;
            EXPECT_EQ(e.seq, ++seq);
            EXPECT_TRUE(c.allowed(e.song)) << e.song;
        }
        EXPECT_EQ(seq, 20);
    }
    EXPECT_TRUE(Shown().empty());
}

// Each weighting leans its half of the draws its way: a weighted run takes about three
// quarters of its songs from its side, an unweighted one about half.
TEST_F(GenerateTest, WeightingsLeanTowardsTheirSide) {
    AddSongs(200); // the upper half of the record numbers is also the recently released half
    struct Case {
        Weighting weighting;
        bool upperHalf; // the side the weighting favours
    };
    for (const Case c : {Case{Weighting::RecentAddition, true},
                         {Weighting::OlderAddition, false},
                         {Weighting::RecentRelease, true},
                         {Weighting::OlderRelease, false}}) {
        SCOPED_TRACE(static_cast<int>(c.weighting));
        int favoured = 0, unweighted = 0;
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            const GenerateResult weighted = Generate(99, c.weighting, "", 0, 0, seed);
            const GenerateResult plain = Generate(99, Weighting::None, "", 0, 0, seed);
            ASSERT_EQ(weighted.entries, 99);
            for (const Entry& e : Entries()) {
                const bool upper = e.song > 100;
                if (e.playlist == weighted.playlistId && upper == c.upperHalf)
                    ++favoured;
                if (e.playlist == plain.playlistId && upper == c.upperHalf)
                    ++unweighted;
            }
        }
        EXPECT_GT(favoured, 3 * 99 * 60 / 100);
        EXPECT_LT(unweighted, 3 * 99 * 60 / 100);
    }
}

// Draws are scripted here: each value is the next number the generator gives.
RandomNumber Scripted(std::deque<std::int64_t>& values,
                      std::vector<std::pair<std::int64_t, std::int64_t>>& asked) {
    return [&values, &asked](std::int64_t low, std::int64_t high) {
        asked.emplace_back(low, high);
        EXPECT_LE(low, high);
        EXPECT_FALSE(values.empty());
        if (values.empty())
            return low;
        const std::int64_t v = values.front();
        values.pop_front();
        EXPECT_TRUE(v >= low && v <= high) << v << " drawn from " << low << " to " << high;
        return v;
    };
}

// A number under which no song is stored (a deleted song's) adds nothing: the song of the
// draw before it is not tested, nor added, again.
TEST_F(GenerateTest, ADrawThatFindsNoSongAddsNothing) {
    for (int id = 1; id <= 4; ++id)
        AddSong(10 + id, 0, 1);
    Tunedeck.Clear();
    TUN.ID = 12;
    ASSERT_EQ(Tunedeck.Get(TUN_KEYID), 0);
    ASSERT_EQ(Tunedeck.Delete(), 0); // record 2 is free; the file counts 3 records
    std::deque<std::int64_t> values = {1, 2, 2, 3};
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    GenerateRequest q;
    q.size = 2;
    q.today = kToday;
    const GenerateResult r = GeneratePlaylistEntries(q, Scripted(values, asked));
    EXPECT_EQ(r.draws, 4);
    std::vector<rt::Long> songs;
    for (const Entry& e : Entries())
        songs.push_back(e.song);
    EXPECT_EQ(songs, (std::vector<rt::Long>{11, 13}));
}

// With one song the lower half of the record numbers is empty (1 to 0): such a draw is
// skipped, and the upper half never reaches record 0.
TEST_F(GenerateTest, AOneSongCatalogueNeverDrawsFromAnEmptyRange) {
    AddSong(5, 0, 1);
    struct Case {
        Weighting weighting;
        std::deque<std::int64_t> values; // per draw: the record, the coin, the half's record
        int draws;
    };
    const std::vector<Case> cases = {
        // heads: nothing to draw from, skipped; tails: record 1; heads; tails
        {Weighting::OlderAddition, {1, 1, 1, 2, 1, 1, 1, 2}, 4},
        // heads: the upper half is record 1 to 1; tails: record 1
        {Weighting::RecentAddition, {1, 1, 1, 1, 2}, 2},
    };
    for (Case c : cases) {
        SCOPED_TRACE(static_cast<int>(c.weighting));
        std::vector<std::pair<std::int64_t, std::int64_t>> asked;
        GenerateRequest q;
        q.size = 2;
        q.weighting = c.weighting;
        q.today = kToday;
        const GenerateResult r = GeneratePlaylistEntries(q, Scripted(c.values, asked));
        EXPECT_EQ(r.draws, c.draws);
        EXPECT_EQ(r.entries, 2);
        EXPECT_TRUE(c.values.empty());
        for (const auto& [low, high] : asked)
            EXPECT_GE(low, 1);
    }
}

TEST_F(GenerateTest, NothingToDrawFromWritesNothingOrAnEmptyPlaylist) {
    // An empty song file: the message, no playlist.
    EXPECT_EQ(Generate(5).outcome, GenerateOutcome::NoSongs);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Error: There are no songs to select from"}));
    EXPECT_TRUE(Playlists().empty());

    AddSongs(10);
    // A category nobody has: stopped before anything is written.
    EXPECT_EQ(Generate(5, Weighting::None, "Polka").outcome, GenerateOutcome::UnknownCategory);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(Playlists().empty());

    // A category without songs: 1001 draws, an empty playlist.
    const GenerateResult jazz = Generate(5, Weighting::None, "Jazz");
    EXPECT_EQ(jazz.outcome, GenerateOutcome::Created);
    EXPECT_EQ(jazz.draws, 1001);
    EXPECT_EQ(jazz.entries, 0);
    // Size 0: an empty playlist at once.
    const GenerateResult none = Generate(0);
    EXPECT_EQ(none.draws, 0);
    EXPECT_EQ(Playlists(), (std::vector<std::string>{"1:Play List #1", "2:Play List #2"}));
    EXPECT_TRUE(Entries().empty());
}

// A description already taken raises the id until both are free.
TEST_F(GenerateTest, TheNewPlaylistTakesTheNextFreeIdAndDescription) {
    AddSongs(4);
    PlaylistMaster.Clear();
    PLD.PlaylistID = 1;
    PLD.PlaylistDescription = "Play List #2";
    ASSERT_EQ(PlaylistMaster.Add(), 0);
    EXPECT_EQ(Generate(1).playlistId, 3);
    EXPECT_EQ(Generate(1).playlistId, 4);
    EXPECT_EQ(PLD.PlaylistID, 4); // the new playlist stays in the buffer
    EXPECT_EQ(Playlists(),
              (std::vector<std::string>{"1:Play List #2", "3:Play List #3", "4:Play List #4"}));
}

TEST_F(GenerateTest, RefusedWritesStopOrSkipAsTheyMust) {
    AddSongs(10);
    // The playlist itself refused: the message, and no entry under its number.
    RefuseAdds(PlaylistMaster, "1");
    EXPECT_EQ(Generate(3).outcome, GenerateOutcome::MasterFailed);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error: There was an error (90 - ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find(") adding to the Play List Master file"), std::string::npos);
    EXPECT_TRUE(Entries().empty());
    ASSERT_EQ(ExecSql(PlaylistMaster.OpenedPath(), "DROP TRIGGER refuse"), "");

    // One entry refused: its message, and its number is not used again. While the message
    // waits, another program can write the file (no batch holds it).
    RefuseAdds(PlaylistDetails, "NEW.PlaylistSeq = 2");
    std::string otherWrite = "not tried";
    const rt::MessageHandler previous = rt::SetMessageHandler([&](const rt::MessageRequest&) {
        otherWrite = ExecSql(PlaylistDetails.OpenedPath(),
                             "UPDATE records SET PlaylistNotes = 'x' WHERE PlaylistID = 0");
        return rt::ButtonOk;
    });
    const GenerateResult r = Generate(4);
    rt::SetMessageHandler(previous);
    EXPECT_EQ(r.entries, 3);
    EXPECT_EQ(otherWrite, "");
    std::vector<std::int64_t> numbers;
    for (const Entry& e : Entries())
        numbers.push_back(e.seq);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 3, 4}));
}

// Types into the category box's entry as a user would, then leaves it.
void TypeCategory(rt::Window* w, const std::string& text) {
    auto* box = qobject_cast<QComboBox*>(w->Widget(kGenerateCategory));
    ASSERT_TRUE(box && box->lineEdit());
    box->lineEdit()->setText(QString::fromStdString(text));
    box->lineEdit()->setModified(true);
    emit box->lineEdit()->editingFinished();
}

// The window: what the user typed and chose reaches the generator; a category that is not
// in the list keeps the window open; Cancel creates nothing.
TEST_F(GenerateTest, TheWindowHandsOverWhatTheUserChose) {
    AddSongs(10);
    use_.reset(); // the window opens its files itself
    auto run = [](const std::function<void(rt::Window*)>& user) {
        rt::Long response = 0;
        uitest::RunProgram([&] {
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow("Generate Play List");
                ASSERT_NE(w, nullptr);
                user(w);
                if (!uitest::WaitFor([] { return uitest::Titled("Generate Play List") == nullptr; },
                                     "the window to close"))
                    w->Post(rt::Event::CloseWindow);
            });
            GeneratePlaylist();
            response = CallResponse;
        });
        return response;
    };
    EXPECT_EQ(run([](rt::Window* w) { uitest::Click(w, kGenerateCancel); }), ResponseCancelled);
    const rt::Long made = run([](rt::Window* w) {
        uitest::Type(w, kGenerateSize, "4");
        TypeCategory(w, "Polka");
        uitest::Click(w, kGenerateOk);
        rt::Yield();
        EXPECT_TRUE(w->IsOpen()) << "an unknown category keeps the window";
        EXPECT_EQ(w->Focus(), kGenerateCategory);
        TypeCategory(w, "pop");
        uitest::Click(w, kGenerateOlderAddition);
        uitest::Click(w, kGenerateOk);
    });
    EXPECT_EQ(made, ResponseCompleted);
    use_ = std::make_unique<FileUse>(
        std::initializer_list<rt::DataFile*>{&Tunedeck, &PlaylistDetails, &PlaylistMaster});
    use_->Open();
    EXPECT_EQ(Playlists(), (std::vector<std::string>{"1:Play List #1"}));
    const auto entries = Entries();
    EXPECT_EQ(entries.size(), 4u);
    for (const Entry& e : entries)
        EXPECT_EQ(e.song % 2, 0) << e.song; // Pop songs only
}

// Typed release-date bounds take a song's release date as the list shows it: a bare year as
// its year, a day as its day, or as its year when the bound is a year. Under Year Only the
// bounds are years; under a date setting they are dates or bare years.
TEST_F(GenerateTest, TypedReleaseBoundsMatchTheDatesAsShown) {
    AddSong(1, 1985, 1);
    AddSong(2, rt::DateFromYmd(1985, 6, 10), 1);
    AddSong(3, 1995, 1);
    AddSong(4, rt::DateFromYmd(1995, 6, 10), 1);
    AddSong(5, 0, 1); // no release date: before every date, as the list orders it
    use_.reset();
    struct Case {
        const char* setting;
        const char* from;
        const char* to;
        std::set<rt::Long> songs; // the songs that may be drawn (all of them are, in 1001 draws)
    };
    const std::vector<Case> cases = {
        {"n4b", "1980", "1989", {1, 2}},            // the 1985 day shows as 1985
        {"n4b", "1990", "", {3, 4}},                // none is before the bound
        {"n4b", "", "1985", {1, 2, 5}},             // ...and so within an upper one
        {"d6", "01/01/1980", "31/12/1989", {1, 2}}, // the bare 1985 is within the dates
        {"d6", "1980", "1989", {1, 2}},             // years typed under a date setting
        {"d6", "1985", "", {1, 2, 3, 4}},
        {"d6", "15/06/1985", "", {1, 3, 4}}, // the bare 1985 meets the bound's year
        {"d6", "", "01/06/1985", {1, 5}},    // the bare 1995 is after it
        {"d6", "", "1994", {1, 2, 5}},
    };
    struct Setting {
        explicit Setting(const char* s) { tdp::DateFormat = s; }
        ~Setting() { tdp::DateFormat = ""; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.from + " to " + c.to);
        const Setting setting(c.setting);
        uitest::RunProgram([&] {
            rt::Start([&] {
                rt::Window* w = uitest::WaitWindow("Generate Play List");
                ASSERT_NE(w, nullptr);
                uitest::Type(w, kGenerateSize, "99");
                uitest::Type(w, kGenerateFrom, c.from);
                uitest::Type(w, kGenerateTo, c.to);
                uitest::Click(w, kGenerateOk);
                if (!uitest::WaitFor([] { return uitest::Titled("Generate Play List") == nullptr; },
                                     "the window to close"))
                    w->Post(rt::Event::CloseWindow);
            });
            GeneratePlaylist();
        });
        use_ = std::make_unique<FileUse>(
            std::initializer_list<rt::DataFile*>{&PlaylistDetails, &PlaylistMaster});
        use_->Open();
        PlaylistMaster.Set(PLD_KeyPlaylistID);
        ASSERT_EQ(PlaylistMaster.Previous(), 0);
        std::set<rt::Long> drawn;
        for (const Entry& e : Entries())
            if (e.playlist == PLD.PlaylistID)
                drawn.insert(e.song);
        EXPECT_EQ(drawn, c.songs);
        use_.reset();
    }
}

} // namespace
