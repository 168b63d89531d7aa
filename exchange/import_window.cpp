// "Assign fields for Import...": the file's fields beside the song fields, assigned by hand
// or by their header names.
#include "exchange/enter_picture.h"
#include "exchange/export_csv.h"
#include "exchange/import_csv.h"
#include "runtime/base/message.h"
#include "runtime/ui/listmodel.h"
#include "runtime/ui/window.h"

namespace tdp {

namespace {

enum : int {
    kImportFieldList = 1,
    kImportTargetList,
    kImportNextButton,
    kImportRecPrompt,
    kImportRecNumber,
    kImportPictureButton,
    kImportAssignButton,
    kImportAutoButton,
    kImportUnassignButton,
    kImportStripCheck,
    kImportOkButton,
    kImportCancelButton,
    kImportHelpButton,
};

// Three columns, to match the three values `fill` puts in each row, in the same order. The target
// list's format below pairs with its rows in the same way, so a change to one needs the other.
constexpr const char* kFieldFormat =
    "44L(2)|M~Import Field~@s50@40L(2)|M~Picture~@s30@100L(2)|M~Value~@s100@";
// Wide enough for the longest song field's name beside the file's field assigned to it, with
// room for the scroll bar.
constexpr const char* kTargetFormat =
    "100L(2)|M~Target Field~@s50@8C(2)|M~=~@s1@58L(2)|M~Import Field~@s50@";

} // namespace

// Works directly on the caller's mapping, so assignments and pictures changed here stay changed
// after Cancel. The return value alone tells whether to import.
bool AssignImportFields(CsvExchangeFile& csv, ImportMapping& map) {
    rt::Long strip = map.stripHeader ? 1 : 0;
    rt::Window w("Assign fields for Import...", 360, 200);
    w.SetFont("MS Sans Serif", 8);
    w.Centered();
    w.List(kImportFieldList, {6, 6, 150, 150}, kFieldFormat);
    w.List(kImportTargetList, {174, 6, 180, 150}, kTargetFormat);
    w.Button(kImportNextButton, "&Next", {6, 160, 40, 14});
    w.Prompt(kImportRecPrompt, "Rec#", {50, 163, 20, 10});
    w.String(kImportRecNumber, "1", {70, 163, 30, 10});
    w.Button(kImportPictureButton, "&Picture", {110, 160, 46, 14});
    w.Button(kImportAssignButton, "&Assign", {204, 160, 46, 14});
    w.Button(kImportAutoButton, "A&uto", {254, 160, 46, 14});
    w.Button(kImportUnassignButton, "Una&ssign", {304, 160, 50, 14});
    w.Check(kImportStripCheck, "Strip &header record (field names)", strip, {6, 182, 150, 10});
    w.Button(kImportOkButton, "&OK", {204, 180, 46, 14}).Default();
    w.Button(kImportCancelButton, "&Cancel", {254, 180, 46, 14});
    w.Button(kImportHelpButton, "Help", {304, 180, 50, 14});

    auto fieldRows = std::make_shared<rt::QueueRows>();
    auto targetRows = std::make_shared<rt::QueueRows>();
    // Rebuilds the rows of both lists from the mapping, which stays the one source of truth. The
    // "=" column is filled just for assigned targets.
    auto fill = [&] {
        fieldRows->rows.clear();
        for (const ImportField& f : map.fields)
            fieldRows->rows.push_back({rt::Value(f.name), rt::Value(PictureKindText(f.picture, true)),
                                       rt::Value(f.value)});
        targetRows->rows.clear();
        for (const ImportTarget& t : map.targets)
            targetRows->rows.push_back({rt::Value(t.name),
                                        rt::Value(t.assigned.empty() ? "" : "="),
                                        rt::Value(t.assigned)});
    };
    auto refresh = [&] {
        // The choices are read before the rows are reset and put back after, so the user keeps his
        // place in both lists.
        const int f = w.Choice(kImportFieldList), t = w.Choice(kImportTargetList);
        // `fill` renews the rows of both lists in this one call. The second reset therefore has
        // nothing to fill and just makes the target list take up its new rows.
        w.Model(kImportFieldList)->ResetRows(fill);
        w.Model(kImportTargetList)->ResetRows([] {});
        if (f > 0)
            w.SetChoice(kImportFieldList, f);
        if (t > 0)
            w.SetChoice(kImportTargetList, t);
    };
    fill();
    w.SetRows(kImportFieldList, fieldRows);
    w.SetRows(kImportTargetList, targetRows);

    // Starts at 1 because Prepare leaves the first line current and shown.
    std::int64_t rec = 1;
    bool run = false;
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            if (!map.fields.empty())
                w.SetChoice(kImportFieldList, 1);
            w.SetChoice(kImportTargetList, 1);
            w.Select(kImportFieldList);
            break;
        case rt::Event::NewSelection:
            if (ev->control == kImportFieldList) {
                // List choices count from 1 and the vectors from 0: choice 3 is fields[2], and no
                // choice becomes -1. Choosing a field moves the other list to the first target
                // that uses it, if there is one.
                const int f = w.Choice(kImportFieldList) - 1;
                if (f >= 0 && f < static_cast<int>(map.fields.size()))
                    for (std::size_t t = 0; t < map.targets.size(); ++t)
                        if (map.targets[t].assigned == map.fields[static_cast<std::size_t>(f)].name) {
                            w.SetChoice(kImportTargetList, static_cast<int>(t) + 1);
                            break;
                        }
            } else if (ev->control == kImportTargetList) {
                const int t = w.Choice(kImportTargetList) - 1;
                if (t >= 0 && t < static_cast<int>(map.targets.size())) {
                    const int f = map.FieldNamed(map.targets[static_cast<std::size_t>(t)].assigned);
                    // An unassigned target leaves the field list where it is, so the user can pick
                    // a target and a field freely before pressing Assign.
                    if (f >= 0)
                        w.SetChoice(kImportFieldList, f + 1);
                }
            }
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kImportNextButton:
                // At the end of the file or on a read error the last line stays on show and Next
                // is switched off.
                if (csv.ReadLine() <= 0) {
                    w.Disable(kImportNextButton);
                    break;
                }
                map.Show(csv);
                w.SetText(kImportRecNumber, std::to_string(++rec));
                // Auto matches header names against the values shown. Once the first line has gone
                // from the list, there is nothing for it to match.
                w.Disable(kImportAutoButton);
                refresh();
                break;
            case kImportPictureButton: {
                const int f = w.Choice(kImportFieldList) - 1;
                if (f < 0 || f >= static_cast<int>(map.fields.size()))
                    break;
                const std::string answer = EnterPicture(map.fields[static_cast<std::size_t>(f)].picture);
                // An empty answer keeps the old picture. The picture chosen here is the one
                // AddLine converts the field with.
                if (!answer.empty())
                    map.fields[static_cast<std::size_t>(f)].picture = answer;
                refresh();
                break;
            }
            case kImportAssignButton:
                // No test for a missing selection is needed, as Assign and Unassign ignore
                // positions out of range.
                map.Assign(w.Choice(kImportTargetList) - 1, w.Choice(kImportFieldList) - 1);
                refresh();
                break;
            case kImportAutoButton:
                map.Auto();
                // Auto has set the mapping's own flag, but the check box works on this local copy,
                // which is written back when the window closes. Without this line the old setting
                // would win.
                strip = 1;
                w.Display(kImportStripCheck);
                refresh();
                break;
            case kImportUnassignButton:
                map.Unassign(w.Choice(kImportTargetList) - 1);
                refresh();
                break;
            case kImportOkButton:
                // With nothing assigned the window stays open, so a true result means at least one
                // target has a field.
                if (!map.AnyAssigned()) {
                    rt::Message("You must select one or more fields to import.",
                                "No Fields Selected for Import!", rt::Icon::Information);
                    w.Select(kImportFieldList);
                    break;
                }
                // Brings the check box's state into `strip` before the window closes and the value
                // is copied to the mapping.
                w.Update();
                run = true;
                w.Post(rt::Event::CloseWindow);
                break;
            case kImportCancelButton:
                w.Post(rt::Event::CloseWindow);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    // Runs however the window was closed, Cancel included; `run` is set by OK alone.
    map.stripHeader = strip != 0;
    return run;
}

} // namespace tdp
