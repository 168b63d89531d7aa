// The "labels" set: the label browse over 10,000 designs in both of its orders, the first
// page of the favourite-font list over 1,000 fonts, and the composition of a label from a file
// number of 51 songs in a catalogue of 1,000,000 songs. Each figure is the mean time of one
// operation unless named max.
//
// The song catalogue is a copy of --catalogue (default /tmp/m1, made by "tdpbench data"),
// kept in /tmp/tdpbench-labels and reused by the next run; the designs and fonts are made
// afresh each run.
#include "bench/bench.h"
#include "bench/blank_page.h"
#include "bench/catalogue_gen.h"
#include "core/calling.h"
#include "core/files.h"
#include "labels/font_windows.h"
#include "labels/label_compose.h"
#include "labels/label_windows.h"
#include "runtime/base/message.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using bench::Mean;
using bench::Report;

constexpr long kDesigns = 10000;
constexpr long kFonts = 1000;
constexpr int kGroupSongs = 51;
constexpr const char* kCacheDir = "/tmp/tdpbench-labels";
// PrepareSongs adds the group under this number with media CD, and the compose step at the end
// looks it up by the same pair; both places must keep the same values.
constexpr const char* kFileNumber = "LBL-BENCH-51";

// Both files are removed and created again, so the record numbers below always start from an empty
// file. The file calls return nonzero on failure, so an || chain stops at the first one that fails
// and the caller gets 1.
int FillDesignsAndFonts() {
    for (const char* f : {"tdplabel.tps", "tdpfont.tps"})
        std::filesystem::remove(f);
    if (Labels.Create() || Labels.Open() || Fonts.Create() || Fonts.Open())
        return 1;
    bench::SongText text(3511);
    Labels.Stream();
    for (long i = 1; i <= kDesigns; ++i) {
        Labels.Clear();
        LAB.LabelID = i;
        LAB.LABELDESCRIPTION = text.Words(3) + " " + std::to_string(i);
        // Every third design is a CD, 3,333 of the 10,000, and the rest are Cassette, so the type
        // order has long runs of equal values, while the number ending each description keeps
        // those distinct.
        LAB.LABELTYPE = i % 3 ? "Cassette" : "CD";
        LAB.CDTITLE = text.Title();
        LAB.CassetteTitle = text.Title() + "\r\n" + text.Artist();
        if (Labels.Add())
            return 1;
    }
    Labels.Flush();
    Fonts.Stream();
    for (long i = 1; i <= kFonts; ++i) {
        Fonts.Clear();
        FON.FONTID = i;
        FON.TYPEFACE = text.Words(2);
        FON.SIZE = std::to_string(6 + i % 30);
        // The largest product, 1000 * 7919 = 7,919,000, stays below 0xFFFFFF (16,777,215), so the
        // remainder never wraps and each font has its own colour.
        FON.COLOUR = std::to_string(i * 7919 % 0xFFFFFF);
        FON.STYLE = std::to_string(400 + (i % 2) * 300);
        if (Fonts.Add())
            return 1;
    }
    Fonts.Flush();
    // The load put off the keys; building them is the load's cost, not the browse's.
    return Labels.SettleKeys() || Fonts.SettleKeys();
}

// The catalogue copy with one file number of 51 songs.
int PrepareSongs(const std::string& from) {
    // One missing file is enough to copy both again, so the songs and albums come from the same
    // catalogue.
    if ((!std::filesystem::exists("tdpdata.tps") || !std::filesystem::exists("tdpalbum.tps")) &&
        bench::CopyCatalogue(from, {"tdpdata.tps", "tdpalbum.tps"}))
        return 1;
    if (Tunedeck.Open() || Album.Open())
        return 1;
    Tunedeck.Clear();
    TUN.Media = "CD";
    TUN.FileNumber = kFileNumber;
    Tunedeck.SetAt(TUN_SongsByMedia, 2);
    // Counts what an earlier run left, reading in key order until another file number turns up or
    // Next returns nonzero. In a reused directory this is normally 51 and the loop below adds
    // nothing.
    int have = 0;
    while (Tunedeck.Next() == 0 && TUN.FileNumber == kFileNumber)
        ++have;
    bench::SongText text(3512);
    // Starting at the count found completes a half-filled group instead of doubling it: with 20
    // songs present, i runs from 20 to 50.
    for (int i = have; i < kGroupSongs; ++i) {
        Tunedeck.Clear();
        TUN.Title = text.Title();
        TUN.Artist = text.Artist();
        TUN.Album = "Bench Tape";
        TUN.Media = "CD";
        TUN.FileNumber = kFileNumber;
        // Songs alternate between the sides and the track rises every second song: i = 0 is side 1
        // track 1, i = 1 is side 2 track 1, and i = 50 is side 1 track 26.
        TUN.Side = static_cast<rt::Byte>(1 + i % 2);
        TUN.TrackNumber = static_cast<rt::Byte>(1 + i / 2);
        TUN.Time = 1 + 100 * (120 + i);
        TUN.AlbumID = 1;
        if (Tunedeck.Add())
            return 1;
    }
    return 0;
}

} // namespace

int RunLabelsBench(const std::vector<std::string>& args) {
    auto options = bench::ParseOptions(args);
    // Resolved before WorkDir is made, so that a relative path still means the directory the bench
    // was started from.
    const std::string catalogue = std::filesystem::absolute(options.catalogue).string();
    if (options.dir.empty())
        options.dir = kCacheDir;
    bench::WorkDir dir(options.dir);
    if (FillDesignsAndFonts() || PrepareSongs(catalogue)) {
        std::fprintf(stderr, "tdpbench: cannot build the files: %s\n", rt::FileErrorText().c_str());
        return 1;
    }
    std::printf("labels: %ld designs, %ld fonts, %lld songs\n", kDesigns, kFonts,
                static_cast<long long>(Tunedeck.Records()));
    rt::ScriptedMessages quiet;

    // The form answers at once: what is timed is the browse's reposition around it.
    tdp::BrowseMember member = tdp::BrowseLabelsMember();
    member.form = [] {
        tdp::CallRequest = 0;
        tdp::CallResponse = tdp::ResponseCompleted;
    };
    bench::BlankPage page(20);
    bench::Slowest slowest;
    auto note = [&](const std::string& name, double ms) { slowest.Note(name, ms); };
    const int reps = 20;
    const char* orderNames[] = {"description", "type"};
    for (int order = 0; order < 2; ++order) {
        const std::string prefix = std::string(orderNames[order]) + "_";
        // Each repetition builds a new engine, so the figure covers opening the browse and
        // choosing its order, not just filling the page.
        note(prefix + "first_display", Mean(10, [&](int) {
                 tdp::BrowseEngine first(member, page);
                 first.Open();
                 first.TabChosen(order);
                 first.OpenedWindow();
             }));
        tdp::BrowseEngine e(member, page);
        e.Open();
        e.TabChosen(order);
        e.OpenedWindow();
        // In the type order C begins both types in the file and A begins neither, so the typed
        // letters give hits and misses.
        const char* typed = order == 0 ? "MJSBZR" : "CCCAAC";
        // Twenty pages of 20 rows go about 400 records into the 10,000, so the end is not reached
        // and page_up has the same distance to go back.
        note(prefix + "page_down", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::PageDown); }));
        note(prefix + "page_up", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::PageUp); }));
        note(prefix + "line_down", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::LineDown); }));
        note(prefix + "end", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::Bottom); }));
        note(prefix + "home", Mean(reps, [&](int) { e.Scroll(tdp::BrowseScroll::Top); }));
        // Alternating between 50 and 52 makes each drag ask for a different place from the one
        // before.
        note(prefix + "thumb_middle", Mean(reps, [&](int r) { e.ThumbDragged(r % 2 ? 50 : 52); }));
        note(prefix + "locate_typed",
             Mean(reps, [&](int r) { e.Typed(std::string(1, typed[r % 6])); }));
        note(prefix + "tab_switch", Mean(reps, [&](int r) { e.TabChosen((order + r + 1) % 2); }));
        // Returns to the order the prefix names, whichever tab the switches ended on, so the
        // refresh is timed under the right name.
        e.TabChosen(order);
        note(prefix + "refresh_after_form", Mean(reps, [&](int r) {
                 // Rows run from 1 to 20, the size of the blank page, so each of the 20
                 // repetitions changes a different row.
                 e.NewSelection(1 + r % 20);
                 e.PressChange();
             }));
        e.Close();
    }
    note("select_font_first_page", Mean(20, [&](int r) {
             Fonts.Clear();
             // Steps through the fonts by 37, from 1 up to 704 at r = 19. The result stays within
             // 1 to kFonts, so the lookup has a font to find.
             FON.FONTID = 1 + (r * 37) % kFonts;
             Fonts.Get(FON_KeyFontID);
             tdp::CallRequest = tdp::SelectRequest;
             tdp::BrowseEngine fonts(tdp::SelectFontMember(), page);
             fonts.Open();
             fonts.OpenedWindow();
             fonts.Close();
         }));
    Report("worst_browse_operation_" + slowest.name, slowest.ms);

    Tunedeck.Clear();
    TUN.Media = "CD";
    TUN.FileNumber = kFileNumber;
    Tunedeck.SetAt(TUN_SongsByMedia, 2);
    Tunedeck.Next();
    // TUN is the file's shared record buffer and later reads refill it, so the song is kept as a
    // copy.
    const TunedeckRecord song = TUN;
    const auto settings = tdp::LabelTextSettings{};
    std::size_t lines = 0;
    Report("compose_file_number_51", Mean(20, [&](int) {
               LabelsRecord label;
               tdp::ComposeFromSong(song, label, settings);
               // Line breaks separate lines, so a text with one break counts as 2 lines and an
               // empty one as 0. The count restarts in each repetition, and the last one is
               // printed.
               lines = label.CDCoverText.empty() ? 0 : 1;
               for (char c : label.CDCoverText)
                   lines += c == '\n';
           }));
    std::printf("compose_lines: %zu\n", lines);
    return 0;
}
