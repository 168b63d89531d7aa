// Window positions and list formats kept in the position file.
#include "runtime/ini/ini.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/positions.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Rect = rt::WindowPlacement;

// Checks that window places and list layouts survive a trip through a real INI file. One fake
// window is saved, then a second one, still at its default place, is restored, so any difference
// shows what the file supplied. List formats travel as plain strings, with the design stored
// beside the user's layout so that a changed design can be noticed. Save and restore share nothing
// but the file, so the fixture gives each test its own directory and the table loops delete the
// file between cases.
constexpr const char* kIni = ".\\POSITION.INI";

// The setters only store what they are given, and neither touches the other's field, so a test
// reads back exactly what the restore applied.
class FakeWindow : public rt::WindowGeometry {
public:
    // Plays the part of the designed place. Expected values below repeat these numbers, so change
    // them together.
    Rect normal{100, 80, 400, 300};
    bool maximized = false;
    bool minimized = false;
    bool resizable = true;

    Rect NormalGeometry() const override { return normal; }
    void SetNormalGeometry(const Rect& r) override { normal = r; }
    bool IsMaximized() const override { return maximized; }
    void SetMaximized(bool on) override { maximized = on; }
    bool IsMinimized() const override { return minimized; }
    bool IsResizable() const override { return resizable; }
};

// Each test runs in a fresh current directory, where ".\POSITION.INI" lives.
class Positions : public ::testing::Test {
protected:
    // The old directory is read before the switch so TearDown can return to it. The process id
    // keeps parallel test processes apart, and remove_all clears what an earlier run with the same
    // id may have left.
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("tdp-positions-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    // Leaves the directory before deleting it, so the process is never left in one that no longer
    // exists.
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static void Put(const char* key, const char* value) {
        rt::PutIni(kIni, "UpdateSong", key, value);
    }

    fs::path old_, dir_;
};

TEST_F(Positions, SavedWindowsReopenWhereTheyWereLeft) {
    struct Case {
        const char* name;
        bool maximizedAtClose;
        bool minimizedAtClose;
        bool resizable;
        Rect expected;
        bool expectMaximized;
    } cases[] = {
        {"normal", false, false, true, {30, 40, 500, 350}, false},
        {"maximized: normal geometry, then maximized", true, false, true, {30, 40, 500, 350}, true},
        {"not resizable: moved, designed size", false, false, false, {30, 40, 400, 300}, false},
    };
    for (const Case& c : cases) {
        // Skips the two characters ".\" because std::filesystem needs the bare name, POSITION.INI,
        // in the current directory. Removing a file that is not there is no error, so the first
        // case passes too.
        fs::remove(kIni + 2);
        FakeWindow closing;
        // Differs from the default in all four numbers. The fixed-size case can therefore show a
        // mix: 30,40 from the file, 400x300 from the window itself.
        closing.normal = {30, 40, 500, 350};
        closing.maximized = c.maximizedAtClose;
        rt::SaveWindowPosition(closing, kIni, "UpdateSong");
        EXPECT_EQ(rt::GetIni(kIni, "UpdateSong", "Maximize"), c.maximizedAtClose ? "Yes" : "No");

        FakeWindow opening;
        opening.resizable = c.resizable;
        rt::RestoreWindowPosition(opening, kIni, "UpdateSong");
        EXPECT_EQ(opening.normal, c.expected) << c.name;
        EXPECT_EQ(opening.maximized, c.expectMaximized) << c.name;
    }
}

TEST_F(Positions, AWindowClosedMinimizedKeepsItsPreviousPosition) {
    FakeWindow w;
    w.normal = {30, 40, 500, 350};
    rt::SaveWindowPosition(w, kIni, "UpdateSong");
    w.normal = {600, 700, 100, 100};
    w.minimized = true;
    // Both flags are set so that minimized has to win: this second save must leave the first one's
    // place and its "No" for Maximize as they were.
    w.maximized = true;
    rt::SaveWindowPosition(w, kIni, "UpdateSong");
    FakeWindow opening;
    rt::RestoreWindowPosition(opening, kIni, "UpdateSong");
    EXPECT_EQ(opening.normal, (Rect{30, 40, 500, 350}));
    EXPECT_FALSE(opening.maximized);
}

TEST_F(Positions, IncompleteOrZeroKeysLeaveTheDesignedPlace) {
    const Rect designed{100, 80, 400, 300};
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        bool designedMaximized;
        // A rejected place also leaves the maximized state alone: with XPosit 0, even "Yes" for
        // Maximize has no effect.
        Rect expected;
        bool expectMaximized;
    } cases[] = {
        {"never saved", {}, false, designed, false},
        {"never saved, designed maximized", {}, true, designed, true},
        {"saved at the left edge",
         {{"XPosit", "0"}, {"YPosit", "9"}, {"Maximize", "Yes"}},
         false,
         designed,
         false},
        {"saved at the top edge",
         {{"XPosit", "5"}, {"YPosit", "0"}, {"Width", "9"}, {"Height", "9"}},
         false,
         designed,
         false},
        {"no size kept",
         {{"XPosit", "5"}, {"YPosit", "6"}, {"Width", "0"}, {"Height", "9"}},
         false,
         designed,
         false},
        {"maximized only when exactly Yes",
         {{"XPosit", "5"}, {"YPosit", "6"}, {"Width", "7"}, {"Height", "8"}, {"Maximize", "yes"}},
         false,
         {5, 6, 7, 8},
         false},
        {"designed maximized: size untouched, state from the file",
         {{"XPosit", "5"}, {"YPosit", "6"}, {"Width", "7"}, {"Height", "8"}, {"Maximize", "No"}},
         true,
         designed,
         false},
        {"not numbers", {{"XPosit", "abc"}, {"YPosit", "6"}}, false, designed, false},
    };
    for (const Case& c : cases) {
        fs::remove(kIni + 2);
        for (const auto& [key, value] : c.keys)
            Put(key, value);
        FakeWindow w;
        w.maximized = c.designedMaximized;
        // Put writes the section as "UpdateSong"; the lower-case name here also requires lookup to
        // ignore case.
        rt::RestoreWindowPosition(w, kIni, "updatesong");
        EXPECT_EQ(w.normal, c.expected) << c.name;
        EXPECT_EQ(w.maximized, c.expectMaximized) << c.name;
    }
}

TEST_F(Positions, ListFormatsFollowTheDesignAndTheDatePicture) {
    const std::string design = "75L(2)|M~Artist~@s50@45R(2)|M~Release Date~C(0)@d2@";
    const std::string plain = "80L(2)|M~Category~L(2)@s30@";
    // The date picture is put in before the restore, so the stored original is compared with the
    // finished format: @d2@ becomes @d17@ first.
    auto open = [&](const std::string& designed, const char* dateFormat) {
        return rt::RestoreListFormat(kIni, "BrowseSongs", "?Browse",
                                     rt::SubstituteDatePictures(designed, dateFormat));
    };
    auto close = [&](const std::string& present) {
        rt::SaveListFormat(kIni, "BrowseSongs", "?Browse", present);
    };
    const std::string withD17 = "75L(2)|M~Artist~@s50@45R(2)|M~Release Date~C(0)@d17@";

    // First open: as designed, and the design is kept as the original.
    EXPECT_EQ(open(design, "d17"), withD17);
    EXPECT_EQ(rt::GetIni(kIni, "BrowseSongs", "SRCFOriginal?Browse"), withD17);
    // The same two columns, swapped and with Artist widened from 75 to 120, so it cannot be
    // mistaken for the design.
    const std::string user = "45R(2)|M~Release Date~C(0)@d17@#2#120L(2)|M~Artist~@s50@#1#";
    close(user);
    EXPECT_EQ(open(design, "d17"), user);
    // A new date picture drops the user's layout and keeps the new design.
    EXPECT_EQ(open(design, "d6"), "75L(2)|M~Artist~@s50@45R(2)|M~Release Date~C(0)@d6@");
    // Opening again with the same picture shows that the new design replaced the stored original
    // and the dropped layout does not come back.
    EXPECT_EQ(open(design, "d6"), "75L(2)|M~Artist~@s50@45R(2)|M~Release Date~C(0)@d6@");

    // A list without dates keeps the user's layout whatever the date picture.
    rt::RestoreListFormat(kIni, "BrowseCategory", "?Browse", plain);
    // With no date picture in the format, substitution changes nothing, the original still
    // matches, and the width of 120 survives each picture in the loop.
    rt::SaveListFormat(kIni, "BrowseCategory", "?Browse", "120L(2)|M~Category~L(2)@s30@");
    for (const char* date : {"d6", "n4b", "d17"})
        EXPECT_EQ(rt::RestoreListFormat(kIni, "BrowseCategory", "?Browse",
                                        rt::SubstituteDatePictures(plain, date)),
                  "120L(2)|M~Category~L(2)@s30@");

    // An emptied or hand-broken user format gives the design.
    for (const char* kept : {"", "garbage~"}) {
        rt::SaveListFormat(kIni, "BrowseCategory", "?Browse", kept);
        EXPECT_EQ(rt::RestoreListFormat(kIni, "BrowseCategory", "?Browse", plain), plain);
    }
}

TEST_F(Positions, ADesignChangedFarToTheRightStillDropsTheUserLayout) {
    std::string designed;
    for (int i = 0; i < 20; ++i)
        designed += "50L(2)|M~Column " + std::to_string(i) + "~L(0)@s30@";
    // The columns add up to 550 characters. The length matters because the edit below must fall
    // beyond the first 512.
    ASSERT_GT(designed.size(), 512u);
    rt::RestoreListFormat(kIni, "BrowseAlbums", "?Browse:1", designed);
    rt::SaveListFormat(kIni, "BrowseAlbums", "?Browse:1", "10L@s1@");
    std::string changed = designed;
    // Turns the last "s30" into "s40", leaving the closing "@". The differing character is at
    // offset 547, so a comparison that stopped at 512 would wrongly keep the user's layout.
    changed.replace(changed.size() - 4, 3, "s40");
    EXPECT_EQ(rt::RestoreListFormat(kIni, "BrowseAlbums", "?Browse:1", changed), changed);
}

} // namespace
