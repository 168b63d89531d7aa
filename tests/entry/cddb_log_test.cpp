// Reading the disc entry the lookup program leaves in "CDDB_LOG.TXT".
#include "entry/cddb_log.h"

#include <gtest/gtest.h>

namespace {

using namespace tdp;

// "artist|album" and every track as "n:title|artist|notes".
std::vector<std::string> Read(const std::vector<std::string>& lines) {
    // The second argument is the artist to fall back on. It shows up only when the log has no
    // DTITLE line, as in the cases that expect "Album Artist" with an empty album.
    const CddbEntry e = ParseCddbLog(lines, "Album Artist");
    std::vector<std::string> out{e.artist + "|" + e.album + "|" + e.notes};
    // Tracks come out in ascending number, not in the order of the log, so element 0 is the disc
    // and the lowest track follows it.
    for (const auto& [n, t] : e.tracks)
        out.push_back(std::to_string(n) + ":" + t.title + "|" + t.artist + "|" + t.notes);
    return out;
}

// A title without " / " serves as both artist and album. The artists "erg" and "Promo Only" are
// replaced by "Various".
TEST(CddbLog, DiscTitles) {
    struct Case {
        std::vector<std::string> lines;
        std::string want;
    } cases[] = {
        {{"DTITLE=John Smith / Test Album"}, "John Smith|Test Album|"},
        {{"DTITLE=erg / Dance Hits"}, "Various|Dance Hits|"},
        {{"DTITLE=Promo Only / Club Mix"}, "Various|Club Mix|"},
        {{"DTITLE=Solo Record"}, "Solo Record|Solo Record|"},
        // continued lines join as they stand, blank at the cut kept
        {{"DTITLE=John Smith / A Long ", "DTITLE=Title"}, "John Smith|A Long Title|"},
        {{"DTITLE=John Smith / Part", "DTITLE=two"}, "John Smith|Parttwo|"},
        // the split comes after joining
        {{"DTITLE=A Long Artist Na", "DTITLE=me / Album"}, "A Long Artist Name|Album|"},
        {{"# xmcd", "DISCID=0a01a402", "YEAR=1999"}, "Album Artist||"},
        {{"EXTD=Line one\\n", "EXTD=still one"}, "Album Artist||Line one\\nstill one"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.lines)[0], c.want) << c.lines[0];
}

TEST(CddbLog, TrackTitlesAndNotes) {
    // Log numbers start at 0 and tracks at 1, so TTITLE12 becomes track 13. The " - " in "Pop -
    // Star" does not split, because the disc has a single artist. A track known only by its notes
    // gets no artist either. The two characters \n turn into a CR LF in track notes, while disc
    // notes keep them as they are.
    EXPECT_EQ(
        Read({"DTITLE=John Smith / Test Album", "TTITLE0=First Song", "TTITLE1=Second / Jane Doe",
              "TTITLE12=Thirteenth", "TTITLE2=A very long ", "TTITLE2=title", "TTITLE3=Pop - Star",
              "EXTT0=one\\ntwo", "EXTT0=", "EXTT4=Only notes"}),
        (std::vector<std::string>{"John Smith|Test Album|", "1:First Song|John Smith|one\r\ntwo",
                                  "2:Second|Jane Doe|", "3:A very long title|John Smith|",
                                  "4:Pop - Star|John Smith|", "5:||Only notes",
                                  "13:Thirteenth|John Smith|"}));
}

TEST(CddbLog, CompilationsRepeatsAndASecondEntry) {
    // Under "Various Artists" a title also splits at " - ", but " / " goes first, so "Band - Name"
    // stays whole. A DTITLE that comes after track lines starts another entry and ends the
    // reading.
    EXPECT_EQ(Read({"DTITLE=Various Artists / Hits", "TTITLE0=Song - Singer",
                    "TTITLE0=Song - Singer", // a repeated line counts once
                    "TTITLE1=Other / Band - Name", "DTITLE=Second Entry / Ignored",
                    "TTITLE2=Never Read"}),
              (std::vector<std::string>{"Various Artists|Hits|", "1:Song|Singer|",
                                        "2:Other|Band - Name|"}));
}

TEST(CddbLog, ProperCase) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"JOHN SMITH/jane doe", "John Smith/Jane Doe"},
        {"o'brien's song", "O'brien's Song"},
        {"  rock-n-roll (live.mix)&more", "Rock-N-Roll (Live.Mix)&More"},
        {"ÉCOLE d'été", "École D'été"},
        {"", ""},
    };
    // An apostrophe does not start a new word, while a slash, hyphen, dot, bracket or ampersand
    // does. Leading blanks are dropped.
    for (const Case& c : cases)
        EXPECT_EQ(ProperCase(c.in), c.out) << c.in;
}

} // namespace
