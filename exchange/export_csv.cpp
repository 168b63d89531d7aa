// Song and album export: the field-choice window, the list editing and the run.
#include "exchange/export_csv.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/start.h"
#include "exchange/enter_picture.h"
#include "engines/progress_process.h"
#include "runtime/base/message.h"
#include "runtime/ui/mark_list.h"
#include "runtime/ui/window.h"

#include <algorithm>
#include <unordered_map>

namespace tdp {

// ---- the lists -----------------------------------------------------------------------------

std::vector<int> ExportLists::Add(const std::vector<int>& markedAll) {
    // Holds rows of `chosen`, in the order of the marks. With Title alone in `chosen` and Artist,
    // Title in `all`, marking rows 0 and 1 appends Artist as row 1 and finds Title in row 0, so
    // the result is 1, 0.
    std::vector<int> mark;
    for (int row : markedAll) {
        if (row < 0 || row >= static_cast<int>(all.size()))
            continue;
        const ExchangeField& f = all[static_cast<std::size_t>(row)];
        auto it = std::find_if(chosen.begin(), chosen.end(),
                               [&](const ExchangeField& c) { return c.name == f.name; });
        // A field already chosen keeps its entry, and with it a picture the user may have changed;
        // only a new one takes the default picture from `all`.
        if (it == chosen.end()) {
            chosen.push_back(f);
            mark.push_back(static_cast<int>(chosen.size()) - 1);
        } else {
            mark.push_back(static_cast<int>(it - chosen.begin()));
        }
    }
    return mark;
}

void ExportLists::Remove(const std::vector<int>& markedChosen) {
    std::vector<int> rows = markedChosen;
    // Highest row first, because an erase moves the later rows down. Taking rows 1 and 3 of five
    // in rising order would erase row 1 and then the entry that began as row 4. The rows must be
    // distinct for the same reason.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        if (row >= 0 && row < static_cast<int>(chosen.size()))
            chosen.erase(chosen.begin() + row);
}

// Swaps the entry with its neighbour. Getting `row` back unchanged means nothing moved, either
// because the row is not in the list or because it is already at that end; the window relies on
// this to skip its redraw.
int ExportLists::Shift(int row, int by) {
    const int to = row + by;
    if (row < 0 || row >= static_cast<int>(chosen.size()) || to < 0 ||
        to >= static_cast<int>(chosen.size()))
        return row;
    std::swap(chosen[static_cast<std::size_t>(row)], chosen[static_cast<std::size_t>(to)]);
    return to;
}

// Kinds other than text and number show the picture itself: "@s50" reads "Alpha-numeric", while
// "@d17-" stays "@d17-".
std::string PictureKindText(const std::string& picture, bool importSide) {
    switch (PictureKindOf(picture)) {
    case 'S': return importSide ? "Alpha-num" : "Alpha-numeric";
    case 'N': return "Numeric";
    default: return picture;
    }
}

// ---- the window ----------------------------------------------------------------------------

namespace {


std::vector<std::string> Names(const std::vector<ExchangeField>& fields) {
    std::vector<std::string> names;
    for (const ExchangeField& f : fields)
        names.push_back(f.name);
    return names;
}

} // namespace

// Keeps two things in step: `lists` holds the entries with their pictures, the mark lists show
// their names. Each edit changes `lists` first and then reloads the names from it. Edits take
// effect at once and Cancel does not undo them, so a caller that gets false must drop the lists or
// have kept a copy.
bool ChooseExportFields(ExportKind kind, ExportLists& lists, bool& header) {
    (void)kind;
    rt::Long headerOn = header ? 1 : 0;
    rt::Window w("Choose Fields for Export...", 300, 178);
    w.SetFont("MS Sans Serif", 8);
    w.Centered();
    w.List(kAllList, {6, 6, 110, 128});
    w.Button(kAddButton, "&Add ->", {122, 14, 56, 14});
    w.Button(kRemoveButton, "&Remove", {122, 32, 56, 14});
    w.Button(kUpButton, "Shift &Up", {122, 50, 56, 14});
    w.Button(kDownButton, "Shift &Down", {122, 68, 56, 14});
    w.Button(kPictureButton, "&Picture", {122, 86, 56, 14});
    w.List(kExportList, {184, 6, 110, 128});
    w.Group(kPictureGroup, "Picture", {122, 106, 56, 28});
    w.String(kPictureKind, "", {126, 118, 48, 10});
    w.Check(kHeaderCheck, "Include &header record with field names", headerOn, {6, 140, 200, 10});
    w.Button(kOkButton, "&OK", {134, 156, 50, 14}).Default();
    w.Button(kCancelButton, "&Cancel", {188, 156, 50, 14});
    w.Button(kHelpButton, "Help", {242, 156, 50, 14});

    rt::MarkList all(w, kAllList, 100, "All Fields");
    rt::MarkList chosen(w, kExportList, 100, "Export Fields");
    all.SetTexts(Names(lists.all));
    chosen.SetTexts(Names(lists.chosen));

    // Choices count from 1 and rows from 0, so no choice gives row -1 and a blank caption. Called
    // after each change of the choice, the list or a picture, as the caption does not follow by
    // itself.
    auto showKind = [&] {
        const int row = w.Choice(kExportList) - 1;
        w.SetText(kPictureKind,
                  row >= 0 && row < static_cast<int>(lists.chosen.size())
                      ? PictureKindText(lists.chosen[static_cast<std::size_t>(row)].picture)
                      : std::string());
    };
    // The marks are set after the texts because they name rows of the new list, which may be
    // longer than the one shown before.
    auto reloadChosen = [&](const std::vector<int>& mark) {
        chosen.SetTexts(Names(lists.chosen));
        for (int r : mark)
            chosen.Marks().SetMark(r, true);
        chosen.Refresh();
    };

    bool run = false;
    w.Open();
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            if (!lists.all.empty())
                w.SetChoice(kAllList, 1);
            w.Select(kAllList);
            break;
        case rt::Event::NewSelection:
            if (ev->control == kExportList)
                showKind();
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kAddButton: {
                reloadChosen(lists.Add(all.Marks().MarkedRows()));
                // A list of one entry gets that entry as its choice, so that the Picture button
                // has a row to work on straight away.
                if (lists.chosen.size() == 1)
                    w.SetChoice(kExportList, 1);
                showKind();
                break;
            }
            case kRemoveButton:
                lists.Remove(chosen.Marks().MarkedRows());
                reloadChosen({});
                showKind();
                break;
            case kUpButton:
            case kDownButton: {
                const int row = w.Choice(kExportList) - 1;
                const int to = lists.Shift(row, ev->control == kUpButton ? -1 : 1);
                if (to != row) {
                    // Marks belong to rows, not to fields. They are read before the texts are
                    // replaced and swapped like the entries, so a marked field stays marked in its
                    // new place. The choice moves along too, and pressing the button again carries
                    // the same field further.
                    std::vector<char> marks;
                    for (int i = 0; i < chosen.Marks().Size(); ++i)
                        marks.push_back(chosen.Marks().Marked(i));
                    std::swap(marks[static_cast<std::size_t>(row)], marks[static_cast<std::size_t>(to)]);
                    chosen.SetTexts(Names(lists.chosen));
                    for (std::size_t i = 0; i < marks.size(); ++i)
                        chosen.Marks().SetMark(static_cast<int>(i), marks[i]);
                    chosen.Refresh();
                    w.SetChoice(kExportList, to + 1);
                }
                break;
            }
            case kPictureButton: {
                const int row = w.Choice(kExportList) - 1;
                // Without a chosen row the press only picks the first one and shows its kind; a
                // second press then opens the picture window. With nothing in the export list the
                // user is led back to the list of all fields.
                if (row < 0 || row >= static_cast<int>(lists.chosen.size())) {
                    if (lists.chosen.empty()) {
                        w.Select(kAllList);
                    } else {
                        w.SetChoice(kExportList, 1);
                        showKind();
                    }
                    break;
                }
                std::string& picture = lists.chosen[static_cast<std::size_t>(row)].picture;
                const std::string answer = EnterPicture(picture);
                // Blank stands for a cancelled window or an empty entry; in both cases the field
                // keeps the picture it had.
                if (!answer.empty())
                    picture = answer;
                showKind();
                break;
            }
            case kOkButton:
                if (lists.chosen.empty()) {
                    rt::Message("You must select one or more fields to export.",
                                "No Fields Selected for Export!", rt::Icon::Information);
                    w.Select(kAllList);
                    break;
                }
                // Brings the controls' state into the variables bound to them, so that `headerOn`
                // holds the check box's setting when it is copied to `header` after the loop.
                w.Update();
                run = true;
                w.Post(rt::Event::CloseWindow);
                break;
            case kCancelButton:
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
    header = headerOn != 0;
    return run;
}

// ---- the run -------------------------------------------------------------------------------

namespace {

// What a stopped export leaves: an old file of the name as it was, no new file, or (written
// into a device) what was written so far.
void ExportStopped(const CsvExchangeFile& csv) {
    const std::string text = !csv.WritesBeside() ? "the file is incomplete."
                             : csv.Replacing()   ? csv.Name() + " is unchanged."
                                                 : "no file was written.";
    rt::Message("Export stopped; " + text, "Exporting Records", rt::Icon::Exclamation);
}

} // namespace

// Works in stages: the header line, the lookup of the columns, the walk over the records, and the
// close that decides whether the file stays. `csv` must have been opened with OpenExport(); it is
// closed on both ways out.
rt::Long RunExport(ExportKind kind, const std::vector<ExchangeField>& fields, bool header,
                   CsvExchangeFile& csv) {
    const bool songs = kind == ExportKind::Songs;
    if (header) {
        csv.StartLine();
        // A field's name is text whatever the field holds, so it goes out under "@s50" and not
        // under the field's own picture, which may be one for a number or a date.
        for (const ExchangeField& f : fields)
            csv.AppendField(rt::Value(f.name), "@s50", true);
        if (!csv.WriteLine()) {
            // Closed before the message, so that what ExportStopped() tells about the old or new
            // file is already true when the user reads it.
            csv.CloseExport(false);
            ExportStopped(csv);
            return ResponseCancelled;
        }
    }
    // A name without a field is skipped. The category's name comes from a table of the
    // categories read once: the outer join of every song to its category, without a lookup
    // in the category file per song.
    struct Column {
        FieldRef ref;
        std::string picture;
        bool category = false;
    };
    std::vector<Column> columns;
    for (const ExchangeField& f : fields) {
        if (songs && f.name == "CAT:Category") {
            columns.push_back({FieldRef(), f.picture, true});
            continue;
        }
        // The name is looked up once here; the rule below then reads the value through the stored
        // reference for each record.
        FieldRef ref(f.name);
        if (ref.Valid())
            columns.push_back({ref, f.picture, false});
    }
    std::unordered_map<rt::Long, std::string> categoryNames;

    rt::DataFile& file = songs ? Tunedeck : Album;
    rt::Long response = ResponseCompleted;
    bool aborted = false;
    {
        FileUse use;
        use.Add(file);
        if (songs)
            use.Add(Categories);
        use.Open();
        // With no records the walk is skipped and the response stays ResponseCompleted, so the
        // export still yields a file, holding the header line or nothing.
        if (file.Records() > 0) {
            ProgressMember m;
            m.name = songs ? "ExportSongsCSV" : "ExportAlbumsCSV";
            m.title = "Exporting Records";
            m.status = "Exporting";
            m.file = &file;
            m.order = songs ? TUN_SongsByArtist : ALB_KEYALBUM;
            if (songs) {
                m.uses = {&Tunedeck, &Categories};
                // Fills the table that the rule reads, so it has to be done before the first song
                // is written. Next() gives 0 for each category read, and the loop ends at the
                // first other result.
                m.begin = [&] {
                    Categories.Set(CAT_KeyCategoryID);
                    while (Categories.Next() == 0)
                        categoryNames[static_cast<rt::Long>(CAT.CategoryID.Scaled())] =
                            CAT.Category.str();
                };
            }
            m.rule = [&] {
                csv.StartLine();
                for (const Column& c : columns) {
                    if (c.category) {
                        // A song whose category is not in the table still gets its line, with an
                        // empty text in this column, so the columns after it stay in place.
                        const auto it = categoryNames.find(TUN.CategoryID);
                        csv.AppendField(rt::Value(it == categoryNames.end() ? std::string()
                                                                            : it->second),
                                        c.picture);
                    } else {
                        csv.AppendField(c.ref.Get(), c.picture);
                    }
                }
                // Giving up on a failed write is passed on through `aborted`, which `stopped`
                // reports to the progress process; the rule's own result is false either way.
                aborted = !csv.WriteLine();
                return false;
            };
            m.stopped = [&] { return aborted; };
            response = RunProgressProcess(m);
        }
    }
    // The close runs whatever the outcome, keeping the file only after a completed walk. It can
    // fail itself, as it writes the lines still held and puts the file in place, and a completed
    // walk then counts as cancelled. The message must wait for this final response.
    if (!csv.CloseExport(response == ResponseCompleted))
        response = ResponseCancelled;
    if (response != ResponseCompleted)
        ExportStopped(csv);
    return response;
}

namespace {

// Both lists start out equal, so OK pressed at once exports all fields in table order, and a field
// removed from `chosen` can be added again from `all`. Leaving either dialog returns before
// Respond(), so a response is given only when a run took place.
void ExportProcedure(ExportKind kind) {
    ProcedureScope scope;
    FileUse use;
    if (kind == ExportKind::Songs) {
        use.Add(Tunedeck);
        use.Add(Categories);
    } else {
        use.Add(Album);
    }
    use.Open();
    ExportLists lists;
    lists.all = kind == ExportKind::Songs ? SongExportFields() : AlbumExportFields();
    lists.chosen = lists.all;
    bool header = true;
    if (!ChooseExportFields(kind, lists, header))
        return;
    CsvExchangeFile csv;
    // The blank name brings up the file dialog. False covers a cancelled dialog as well as a file
    // that could not be opened, which the user has been told by then.
    if (!csv.OpenExport(""))
        return;
    scope.Respond(RunExport(kind, lists.chosen, header, csv));
}

} // namespace

void ExportSongsCSV() {
    ExportProcedure(ExportKind::Songs);
}

void ExportAlbumsCSV() {
    ExportProcedure(ExportKind::Albums);
}

} // namespace tdp
