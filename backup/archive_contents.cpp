// The archive contents window: the directory list, its selection rules, sorting and popup.
#include "backup/archive_contents.h"

#include "backup/archive_selection.h"
#include "backup/backup_frame.h"
#include "backup/lszip_archive.h"
#include "core/procedures.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/ui/mark_display.h"
#include "runtime/ui/resizer.h"
#include "runtime/ui/window.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <filesystem>

namespace tdp {

// Shows the directory of the open archive as a list and turns clicks, menu choices and popup
// choices into calls on the archive object. DirectoryRows reads the entries in LSZQ on demand and
// formats them with the text functions, one field for each column laid out here. Marks live in the
// entries themselves, so the window changes them through the archive object and then refreshes the
// display. Sorting works the same way: the archive reorders its entries and the list is told that
// its rows changed.
const char* const kContentsFormat = "21L(2)|M~Seq~C@n5@"
                                    "159L|M~Filename~C@s255@"
                                    "51R(3)|M~Date~C@s24@"
                                    "49R(3)|M~Time~C@s24@"
                                    "40R(3)|M~Size~C@s26@"
                                    "22R(3)|M~Ratio~C@s6@"
                                    "40R(3)|M~Packed~C@s26@"
                                    "35R(3)|M~Method~C@s9@"
                                    "37L(3)|M~CRC-32~C@s8@"
                                    "30L(3)|M~Attrb~C@s7@"
                                    "127L~Comment~L(1)@s127@";

namespace {

// The top seven bits count years from 1980, the next four hold the month and the last five the
// day: 0x5A21 is 45, 1, 1, or 1 January 2025. A zero value has month 0 and gives an invalid date.
QDate DosDate(std::uint16_t d) {
    return QDate(1980 + (d >> 9), (d >> 5) & 0x0F, d & 0x1F);
}
// Seconds are stored halved, so 0x6C30 reads as 13, 33 and 16 * 2, or 13:33:32. Stored seconds of
// 30 or 31 give an invalid time.
QTime DosTime(std::uint16_t t) {
    return QTime(t >> 11, (t >> 5) & 0x3F, (t & 0x1F) * 2);
}

// The long time form without the time zone the toolkit's long form carries.
QString LongTimeFormat() {
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    // Turns "HH:mm:ss t" into "HH:mm:ss " and leaves the trim to drop the space.
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

} // namespace

QString DateText(const LSZEntry& e) {
    const QDate d = DosDate(e.date);
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

QString TimeText(const LSZEntry& e) {
    const QTime t = DosTime(e.time);
    // Time 0 is a valid midnight, so the date is tested too: an entry with no date shows no time.
    return t.isValid() && e.date ? QLocale().toString(t, LongTimeFormat()) : QString();
}

QString SizeText(std::uint64_t size) {
    // The cast picks one overload of toString, whatever type std::uint64_t is on the platform.
    return QLocale().toString(static_cast<qulonglong>(size));
}

std::string MethodText(int method) {
    switch (method) {
    case 0:
        return "Stored";
    case 1:
        return "Shrunk";
    case 6:
        return "Imploded";
    case 8:
        return "Deflated";
    case 9:
        return "Deflat64";
    case 12:
        return "BZip2";
    case 14:
        return "LZMA";
    case 93:
        return "Zstd";
    case 95:
        return "XZ";
    // In ZIP files 99 marks AES encryption, and the compression method is kept elsewhere in the
    // entry, so the column names the encryption.
    case 99:
        return "AES";
    default:
        return "Unknown";
    }
}

std::string AttributeText(std::uint32_t attributes, const std::string& name) {
    // The MS-DOS attribute bits; a folder may also say so by its file type or its name.
    const bool folder = (attributes & 0x10) || ((attributes >> 16) & 0170000) == 0040000 ||
                        (!name.empty() && name.back() == '/');
    // Letters come in the fixed order R, H, S, D, A: 0x21 gives "RA". A Unix folder mode in the
    // upper half, as in 0x41ED0000, gives "D" with no MS-DOS bit set.
    std::string s;
    if (attributes & 0x01)
        s += 'R';
    if (attributes & 0x02)
        s += 'H';
    if (attributes & 0x04)
        s += 'S';
    if (folder)
        s += 'D';
    if (attributes & 0x20)
        s += 'A';
    return s;
}

int DirectoryRows::RowCount() const {
    return a_.LSZQ ? static_cast<int>(a_.LSZQ->size()) : 0;
}

// Rows count from 0 and fields from 1, in the column order of kContentsFormat; a new column needs
// a change in both places. A row outside the list gives an empty text.
rt::Value DirectoryRows::Field(int row, int field) const {
    if (row < 0 || row >= RowCount())
        return rt::Value(std::string());
    const LSZEntry& e = (*a_.LSZQ)[static_cast<size_t>(row)];
    auto q = [](const QString& s) { return rt::Value(s.toStdString()); };
    switch (field) {
    case 1:
        // The number belongs to the entry, not to the row, so it moves with the entry in a sort.
        return rt::Value(static_cast<std::int64_t>(e.index) + 1);
    case 2:
        return rt::Value(e.name);
    case 3:
        return q(DateText(e));
    case 4:
        return q(TimeText(e));
    case 5:
        return q(SizeText(e.size));
    case 6:
        // Read as signed 16 bits, so 65531 shows as "-5%".
        return rt::Value(std::to_string(static_cast<std::int16_t>(e.ratio)) + "%");
    case 7:
        return q(SizeText(e.packedSize));
    case 8:
        return rt::Value(MethodText(e.method));
    case 9: {
        // Eight digits and the terminator; 0xBEEF is padded to "0000BEEF".
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", e.crc);
        return rt::Value(std::string(crc));
    }
    case 10:
        return rt::Value(AttributeText(e.attributes, e.name));
    case 11:
        return rt::Value(e.comment);
    default:
        return {};
    }
}

namespace {

// The window's menu items 5 to 12, as orders of the directory.
int SortKeyOf(int item) {
    switch (item) {
    case kAcSortName:
        return kByName;
    case kAcSortPath:
        return kByPath;
    case kAcSortType:
        return kByType;
    case kAcSortSize:
        return kByOriginalSize;
    case kAcSortPacked:
        return kByPackedSize;
    case kAcSortRatio:
        return kByRatio;
    case kAcSortDate:
        return kByDate;
    default:
        return kByIndex;
    }
}

} // namespace

// Builds the window and its menus, reads the directory, then handles events until Accept returns
// none. The lambdas share the archive object, the window and the mark display, so the menus and
// the popup sort and clear marks by the same path.
void ArchiveContents() {
    LSZipArchive& a = Archive();
    const std::string name(rt::RTrim(a.ZIPARCHIVENAME.str()));
    rt::Window w(std::filesystem::path(name).filename().string(), 409, 226);
    w.Resizable();
    w.SetFont("MS Sans Serif", 8);
    w.Menu(kAcSelectMenu, "&Select");
    w.Item(kAcSelectAll, "&All", kAcSelectMenu);
    w.Item(kAcClearAll, "&Clear All", kAcSelectMenu);
    // "&Options" of the frame's menu, joined beside it, has the O.
    w.Menu(kAcSortMenu, "So&rt");
    const char* sortItems[] = {
        "&Index", "&Name", "&Path", "&Type", "&Size", "Packed Size", "Compression &Ratio", "&Date"};
    // The sort items need consecutive numbers in this order, from kAcSortIndex to kAcSortDate; the
    // range test in the event loop relies on it too.
    for (int i = 0; i < 8; ++i)
        w.Item(kAcSortIndex + i, sortItems[i], kAcSortMenu);
    w.MenuSeparator(kAcSortMenu);
    w.Item(kAcAscending, "&Ascending", kAcSortMenu);
    w.Item(kAcDescending, "&Descending", kAcSortMenu);
    w.List(kAcList, {0, 0, 409, 226}, kContentsFormat);
    a.ListDirectory();
    w.Open();
    a.LSZLISTBOX = kAcList;
    w.SetRows(kAcList, std::make_shared<DirectoryRows>(a));
    // The bounds are tested on each call because the list can be missing or shorter than the row
    // asked for.
    rt::MarkDisplay marks(w, kAcList, [&a](int row) {
        return a.LSZQ && row >= 0 && row < static_cast<int>(a.LSZQ->size()) &&
               (*a.LSZQ)[static_cast<size_t>(row)].MARKED != 0;
    });
    rt::WindowResizer resizer;
    rt::InitResizer(resizer, w, 2);
    int sortKey = kByIndex;
    bool descending = false;
    // Compared with QBA.ContentsThread at the end, when that may already name another window's
    // thread.
    const rt::Long self = rt::Thread();

    // Add and delete runs reload the list under the window.
    a.listChanged = [&w, &marks] {
        if (rt::ListModel* m = w.Model(kAcList))
            m->ResetRows();
        marks.SetShown(false);
    };
    // Gives the archive object's methods a row number one higher than the display's.
    auto current = [&marks] { return marks.CurrentRow() + 1; };
    // The marks as the archive object left them; after a sort the rows' texts too.
    auto show = [&] { marks.SetShown(a.MARKSSHOWN); };
    auto sort = [&](int key, bool down) {
        a.SortDirectory(key, down, current());
        w.Select(kAcList);
        // A sort keeps the row count, so the rows are refreshed, not reset. The count is tested
        // because an empty list would give the range 0 to -1.
        if (rt::ListModel* m = w.Model(kAcList); m && m->rowCount() > 0)
            m->RowsChanged(0, m->rowCount() - 1);
        show();
    };
    auto deselectAll = [&] {
        w.Select(kAcList);
        a.DeselectAll(current());
        show();
    };
    auto popup = [&] {
        const int choice = rt::Popup(kContentsPopup);
        switch (choice) {
        case 1:
            // The first call decides whether there is anything to run; the run follows only when
            // it returns true. Delete, extract and test work alike.
            if (a.AddItems())
                a.RunAdd();
            break;
        case 2:
            if (a.DeleteItems())
                a.RunDelete();
            break;
        case 3:
            if (a.ExtractItems())
                a.RunExtract();
            break;
        case 4:
            if (a.TestItems())
                a.RunTest();
            break;
        case 5:
            a.ArchiveInformation();
            break;
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            // Choices 6 to 11 become sort keys 1 to 6 directly, without SortKeyOf, so the popup's
            // order must match the values of the kBy constants. The popup sorts upward only.
            sort(choice - 5, false);
            break;
        case 12:
            a.SelectAll();
            show();
            break;
        case 13:
            deselectAll();
            break;
        default:
            break;
        }
    };

    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case rt::Event::OpenWindow:
            BindKitOnce(w);
            // The name as the file system spells it: another letter case names no file here.
            if (rt::Window* frame = rt::FrameWindow())
                frame->SetTitle(std::string(kFrameTitle) + " - " + name);
            w.Select(kAcList);
            break;
        case rt::Event::NewSelection:
            if (ev->control != kAcList)
                break;
            if (ev->rightButton) {
                show(); // the click moved the highlight; the marks stay as they are
                popup();
                break;
            }
            // A highlight moved by the list itself (typing, the first focus) is a plain
            // selection, and leaves a multi-selection alone.
            if (ev->keyCode == 0 && a.MULTISELECT != 0)
                break;
            a.OnNewSelection(SelectionKey(ev->keyCode), current());
            show();
            break;
        case rt::Event::Accepted:
            switch (ev->control) {
            case kAcSelectAll:
                a.SelectAll();
                show();
                break;
            case kAcClearAll:
                deselectAll();
                break;
            case kAcAscending:
            case kAcDescending:
                // The direction is kept for later sorts: after Descending, choosing Size sorts by
                // size downward.
                descending = ev->control == kAcDescending;
                sort(sortKey, descending);
                break;
            case kAcList:
                // The frame's thread carries out the command; without one, nothing is posted.
                if (QBA.frameThread)
                    rt::Post(rt::Event::Accepted, QBA.listCommand, QBA.frameThread);
                break;
            default:
                if (ev->control >= kAcSortIndex && ev->control <= kAcSortDate) {
                    sortKey = SortKeyOf(ev->control);
                    sort(sortKey, descending);
                }
                break;
            }
            break;
        case rt::Event::Sized:
            rt::ResizeControls(resizer, w);
            break;
        default:
            break;
        }
    }
    // Only the window of the archive still open gives up the list.
    if (QBA.ContentsThread == self)
        a.LSZLISTBOX = 0;
    // A newer window has put in its own.
    if (QBA.ContentsThread == self || QBA.ContentsThread == 0)
        a.listChanged = nullptr;
}

} // namespace tdp
