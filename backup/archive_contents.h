// The backup assistant's archive contents window: the open archive's members in a list, with
// single, Shift-range and Ctrl selection kept in the directory's marks, sorting, a popup of
// the archive commands, and an accepted row handed to the frame's extract command.
#pragma once

#include "runtime/ui/listmodel.h"

#include <QString>
#include <string>

namespace tdp {

class LSZipArchive;
struct LSZEntry;

enum ArchiveContentsControls {
    kAcSelectMenu = 1,
    kAcSelectAll = 2,
    kAcClearAll = 3,
    kAcSortMenu = 4,
    kAcSortIndex = 5,
    kAcSortName = 6,
    kAcSortPath = 7,
    kAcSortType = 8,
    kAcSortSize = 9,
    kAcSortPacked = 10,
    kAcSortRatio = 11,
    kAcSortDate = 12,
    kAcAscending = 13,
    kAcDescending = 14,
    kAcList = 15,
};

inline constexpr const char* kContentsPopup =
    "&Add...|&Delete...|&Extract...|&Test...|-|Sta&tistics...|-|&Sort{by &Index|by &Name|by "
    "&Original Size|by Compression &Ratio|by &Compressed Size|by File &Date}|-|Select "
    "&All|&Deselect All";

// The list's columns, one queue field each.
extern const char* const kContentsFormat;

// The rows of the directory list as the list shows them: read from the archive object each
// time, so marks and sorting show at once; a row the list no longer has reads empty.
class DirectoryRows : public rt::ListRows {
public:
    explicit DirectoryRows(const LSZipArchive& archive) : a_(archive) {}
    int RowCount() const override;
    rt::Value Field(int row, int field) const override;

private:
    const LSZipArchive& a_;
};

// The texts of one entry's cells (the system's short date and long time, grouped sizes).
QString DateText(const LSZEntry& e);
QString TimeText(const LSZEntry& e);
QString SizeText(std::uint64_t size);
std::string MethodText(int method);
std::string AttributeText(std::uint32_t attributes, const std::string& name);

// The window, until the frame closes it down or the user closes it.
void ArchiveContents();

} // namespace tdp
