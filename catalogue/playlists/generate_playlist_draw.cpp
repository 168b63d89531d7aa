// The draw of a random playlist: the new playlist's number and description, the songs drawn
// from the range, the category and the release weighting, and the entries written.
#include "catalogue/playlists/generate_playlist.h"
#include "core/files.h"
#include "core/release_dates.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <random>
#include <string>

namespace tdp {

namespace {

constexpr int kLastDraw = 1000; // draws are numbered 0..1000: 1001 in all
constexpr rt::Long kRecentDays = 90;

std::string AddErrorText(const std::string& file) {
    return "There was an error (" + std::to_string(rt::ErrorCode()) + " - " +
           std::string(rt::RTrim(rt::ErrorText())) + ") adding to the " + file + " file";
}

void ShowAddError(const std::string& file) {
    rt::Message(AddErrorText(file), "Error", rt::Icon::Exclamation);
}

// The highest playlist id + 1 (1 for an empty file), raised until neither the id nor its
// description "Play List #<id>" is taken. Leaves the new record in `PLD`; false on a read
// error.
bool NumberNewPlaylist() {
    PlaylistMaster.Set(PLD_KeyPlaylistID);
    rt::Long id = 1;
    if (const int error = PlaylistMaster.Previous(); error == 0)
        id = PLD.PlaylistID + 1;
    else if (error != rt::ErrNoRecord)
        return false;
    for (;; ++id) {
        PlaylistMaster.Clear();
        PLD.PlaylistID = id;
        if (PlaylistMaster.Get(PLD_KeyPlaylistID) == 0)
            continue;
        PlaylistMaster.Clear();
        PLD.PlaylistDescription = "Play List #" + std::to_string(id);
        if (PlaylistMaster.Get(PLD_KEYPLAYLISTDESCRIPTION) == 0)
            continue;
        PlaylistMaster.Clear();
        PLD.PlaylistID = id;
        PLD.PlaylistDescription = "Play List #" + std::to_string(id);
        return true;
    }
}

// A release weighting keeps the song (a coin thrown for each song that passed the range and
// category tests decides whether the weighting looks at it at all).
bool ReleaseWeightingKeeps(Weighting w, rt::Long released, rt::Date today,
                           const RandomNumber& random) {
    if (w != Weighting::RecentRelease && w != Weighting::OlderRelease)
        return true;
    if (random(1, 2) != 1 || released == 0)
        return true;
    const bool recent = released >= kFirstReleaseDay ? released >= today - kRecentDays
                                                     : released >= rt::YearOf(today);
    return w == Weighting::RecentRelease ? recent : !recent;
}

// The record number of one draw; 0 when the draw's range is empty.
std::int64_t DrawNumber(Weighting w, std::int64_t songs, const RandomNumber& random) {
    std::int64_t r = random(1, songs);
    if (w == Weighting::RecentAddition && random(1, 2) == 1)
        r = random(std::max<std::int64_t>(1, songs / 2), songs); // never record 0
    else if (w == Weighting::OlderAddition && random(1, 2) == 1)
        r = songs / 2 >= 1 ? random(1, songs / 2) : 0;
    return r;
}

} // namespace

Weighting WeightingNamed(std::string_view text) {
    const std::string_view t = rt::Trim(text);
    if (t == "Recent Addition")
        return Weighting::RecentAddition;
    if (t == "Recent Release")
        return Weighting::RecentRelease;
    if (t == "Older Addition")
        return Weighting::OlderAddition;
    if (t == "Older Release")
        return Weighting::OlderRelease;
    return Weighting::None;
}

RandomNumber UniformRandom(std::uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(*engine);
    };
}

RandomNumber UniformRandom() {
    return UniformRandom(std::random_device{}());
}

GenerateResult GeneratePlaylistEntries(const GenerateRequest& q, const RandomNumber& random) {
    GenerateResult result;
    if (Tunedeck.Records() <= 0) {
        rt::Message("There are no songs to select from", "Error", rt::Icon::Exclamation);
        result.outcome = GenerateOutcome::NoSongs;
        return result;
    }
    const std::string category(rt::Trim(q.category));
    std::int64_t categoryId = 0;
    if (!category.empty()) {
        // A category nobody can find would otherwise filter by whatever was read last.
        Categories.Clear();
        CAT.Category = category;
        if (Categories.Get(CAT_KeyCategory) != 0) {
            Categories.Clear();
            rt::Message("There is no category \"" + category + "\" to select from.", "Error",
                        rt::Icon::Exclamation);
            result.outcome = GenerateOutcome::UnknownCategory;
            return result;
        }
        categoryId = CAT.CategoryID.Scaled();
    }
    if (!NumberNewPlaylist()) {
        ShowAddError("Play List Master");
        result.outcome = GenerateOutcome::MasterFailed;
        return result;
    }
    PLD.Notes.clear();
    const rt::Date today = q.today ? q.today : rt::Today();
    PLD.LastEditDate = today;
    if (PlaylistMaster.Add() != 0) {
        // Entries under an id that was never stored would go to the next new playlist.
        ShowAddError("Play List Master");
        result.outcome = GenerateOutcome::MasterFailed;
        return result;
    }
    result.outcome = GenerateOutcome::Created;
    result.playlistId = PLD.PlaylistID;

    PlaylistDetails.Stream();
    int accepted = 0;
    for (int draw = 0; accepted < q.size && draw <= kLastDraw; ++draw) {
        ++result.draws;
        const std::int64_t songs = Tunedeck.Records(); // others may add or delete meanwhile
        if (songs <= 0)
            continue;
        const std::int64_t number = DrawNumber(q.weighting, songs, random);
        if (number <= 0 || Tunedeck.GetPointer(number) != 0)
            continue; // nothing stored there: the draw adds nothing
        if (!ReleaseDateWithin(TUN.ReleaseDate, q.fromDate, q.toDate))
            continue;
        if (!category.empty() && TUN.CategoryID != categoryId)
            continue;
        if (!ReleaseWeightingKeeps(q.weighting, TUN.ReleaseDate, today, random))
            continue;
        ++accepted;
        PlaylistDetails.Clear();
        PLA.PlaylistID = result.playlistId;
        PLA.PlaylistSeq = accepted;
        PLA.ID = TUN.ID;
        if (PlaylistDetails.Add() == 0) {
            ++result.entries;
            continue;
        }
        // Its number stays unused. The batch is committed first: no other station waits
        // for the file while the message waits for its button.
        const std::string text = AddErrorText("Play List Details");
        PlaylistDetails.Flush();
        rt::Message(text, "Error", rt::Icon::Exclamation);
        PlaylistDetails.Stream();
    }
    PlaylistDetails.Flush();
    return result;
}

} // namespace tdp
