// The "Generate Play List" window: how many songs, a release-date range, a category and a
// weighting; OK writes the new playlist at once and closes the window.
#include "catalogue/playlists/generate_playlist.h"

#include "catalogue/playlists/playlists.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/release_dates.h"
#include "core/settings.h"
#include "core/start.h"
#include "engines/choice_lists.h"
#include "runtime/base/text.h"
#include "runtime/ui/positions.h"
#include "runtime/ui/window.h"

#include <string>
#include <utility>
#include <vector>

namespace tdp {

namespace {

// The window's variables, all empty or zero at first.
struct Inputs {
    // The entry's picture "@n2" takes two digits, so the size stays at 99 or below and fits the
    // byte.
    rt::Byte size = 0;
    rt::Long fromDate = 0;
    rt::Long toDate = 0;
    rt::FixedText<20> category;
    rt::FixedText<20> weighting;
};

// Binds the controls to the fields of `in`, so `in` must outlive the window. GeneratePlaylist
// declares it before the window for that reason: locals are destroyed in reverse order.
void Controls(rt::Window& w, Inputs& in) {
    w.SetFont("MS Sans Serif", 8);
    w.Box(kGenerateBox, {4, 4, 232, 66});
    w.Prompt(kGenerateSizePrompt, "Play List Size (Number of Songs):", {10, 10, 120, 10});
    w.Entry(kGenerateSize, in.size, "@n2", {140, 10, 24, 10});
    w.Prompt(kGenerateFromPrompt, "Starting Release Date:", {10, 24, 120, 10});
    w.Entry(kGenerateFrom, in.fromDate, "@d3", {140, 24, 60, 10});
    w.Prompt(kGenerateToPrompt, "Ending Release Date:", {10, 38, 120, 10});
    w.Entry(kGenerateTo, in.toDate, "@d3", {140, 38, 60, 10});
    w.Prompt(kGenerateCategoryPrompt, "Category (Blank for All):", {10, 53, 120, 10});
    w.Combo(kGenerateCategory, rt::Bind(in.category), {140, 52, 90, 12});
    w.Option(kGenerateWeighting, "Weighting", in.weighting, {4, 74, 232, 52});
    const std::pair<int, const char*> radios[] = {{kGenerateNone, "No Weighting"},
                                                  {kGenerateRecentAddition, "Recent Addition"},
                                                  {kGenerateRecentRelease, "Recent Release"},
                                                  {kGenerateOlderAddition, "Older Addition"},
                                                  {kGenerateOlderRelease, "Older Release"}};
    int row = 0;
    for (const auto& [control, text] : radios) {
        // Three radios fill the left column and the other two start the right one: row 2 lands at
        // x 12, y 110, and row 3 at x 124, y 86.
        const int x = row < 3 ? 12 : 124;
        const int y = 86 + (row % 3) * 12;
        // The caption is also the value stored in in.weighting, and WeightingNamed later receives
        // that text. A changed caption must still be one it knows and must fit the 20 characters
        // of the field.
        w.Radio(control, kGenerateWeighting, text, {x, y, 100, 10}).Value(text);
        ++row;
    }
    w.Button(kGenerateOk, "&Ok", {130, 132, 50, 14}).Icon("OK.ICO").Default();
    w.Button(kGenerateCancel, "Cancel", {186, 132, 50, 14}).Icon("CANCEL.ICO");
}

// The typed category must be one of the list's; it then takes the list's spelling.
bool CheckCategory(rt::Window& w, Inputs& in,
                   const std::vector<std::pair<std::string, rt::Long>>& list) {
    // Brings the text on screen into in.category first, because the comparison below reads the
    // variable and not the control.
    w.Update(kGenerateCategory);
    const std::string typed(rt::Trim(in.category.str()));
    // A blank passes at once, since it stands for all categories.
    if (typed.empty())
        return true;
    // Upper and lower case count as equal: with "Rock" in the list, a typed "rock" is accepted and
    // replaced by "Rock", so the request carries the listed spelling.
    for (const auto& entry : list)
        if (rt::EqualFolded(entry.first, typed)) {
            in.category = entry.first;
            w.Display(kGenerateCategory);
            return true;
        }
    // The wrong text is left in place with the focus on it; the caller has to stop on false.
    w.Select(kGenerateCategory);
    return false;
}

} // namespace

// Runs the window in its own event loop. The scope answers Completed only when a playlist was
// created; otherwise its starting response, Cancelled, stands.
void GeneratePlaylist() {
    ProcedureScope scope;
    FileUse use{&Categories, &Tunedeck, &PlaylistDetails, &PlaylistMaster};
    use.Open();
    Inputs in;
    rt::Window w("Generate Play List", 240, 150);
    w.SetWindowIcon("SMM_PLAY.ICO");
    Controls(w, in);
    w.Open();
    const std::string positions = PositionFileName.str();
    rt::RestoreWindowPosition(w, positions, "GeneratePlaylist");
    // A bound is a date or a bare year, shown and typed as the lists show release dates.
    for (int n : {kGenerateFrom, kGenerateTo}) {
        // A date format from the settings replaces the "@d3" given in Controls; with none set,
        // that picture stays. It is read back from the control below, so both cases go the same
        // way.
        if (!DateFormat.empty())
            w.SetPicture(n, "@" + std::string(rt::RTrim(DateFormat.str())));
        const std::string picture = w.GetPicture(n);
        // The first function turns the stored number into text, the second turns typed text into a
        // number. The picture is captured by value because the local string is gone after each
        // pass of the loop, while the window goes on using the function.
        w.SetValueTexts(n, {[picture](const rt::Value& v) { return ReleaseDateText(v, picture); },
                            [](std::string_view text) { return ReadReleaseYear(text); }});
    }
    std::vector<std::pair<std::string, rt::Long>> categories;
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            // If the categories cannot be loaded, the close is posted rather than returning here,
            // so the code after the loop still runs.
            if (!LoadCategoryChoices(categories, w, kGenerateCategory)) {
                w.Post(rt::Event::CloseWindow);
                break;
            }
            if (categories.empty())
                in.category = "";
            w.Display();
            w.Select(kGenerateSize);
            break;
        case rt::Event::Accepted:
            if (ev->control == kGenerateCategory) {
                // The result is not needed here: the check has already corrected the spelling or
                // put the focus back.
                CheckCategory(w, in, categories);
            } else if (ev->control == kGenerateOk) {
                // Moves all the controls into `in` before the request is filled from it.
                w.Update();
                // Checked again because the check on leaving the field only moves the focus and
                // does not keep OK from being pressed. The break leaves the switch, not the loop,
                // so the window stays open.
                if (!CheckCategory(w, in, categories))
                    break;
                GenerateRequest request;
                request.size = in.size;
                request.fromDate = in.fromDate;
                request.toDate = in.toDate;
                request.category = in.category.str();
                request.weighting = WeightingNamed(in.weighting.str());
                const GenerateResult result = GeneratePlaylistEntries(request, UniformRandom());
                // The list was loaded once, at opening, so a name can pass the check above and
                // still not be found now. The window then stays open for another choice.
                if (result.outcome == GenerateOutcome::UnknownCategory) {
                    w.Select(kGenerateCategory);
                    break;
                }
                // Any other outcome also closes the window, but without reporting completion to
                // the caller.
                if (result.outcome == GenerateOutcome::Created)
                    scope.Respond(ResponseCompleted);
                w.Post(rt::Event::CloseWindow);
            } else if (ev->control == kGenerateCancel) {
                w.Post(rt::Event::CloseWindow);
            }
            break;
        default:
            break;
        }
    }
    // The position is saved while the window still exists, whether it was left by OK, by Cancel or
    // after a failed load.
    rt::SaveWindowPosition(w, positions, "GeneratePlaylist");
    w.Close();
}

} // namespace tdp
