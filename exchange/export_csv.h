// Song and album export: the field choice ("Choose Fields for Export...") and the run that
// writes one line per record through a progress process ("Exporting Records").
#pragma once

#include "exchange/csv_file.h"
#include "exchange/exchange_fields.h"
#include "runtime/base/value.h"

#include <vector>

namespace tdp {

enum class ExportKind { Songs, Albums };

// Control numbers of "Choose Fields for Export...".
enum ExportFieldsControl : int {
    kAllList = 1,
    kAddButton,
    kRemoveButton,
    kUpButton,
    kDownButton,
    kPictureButton,
    kExportList,
    kPictureGroup,
    kPictureKind,
    kHeaderCheck,
    kOkButton,
    kCancelButton,
    kHelpButton,
};

// The export field list's editing, apart from its window.
struct ExportLists {
    std::vector<ExchangeField> all;
    std::vector<ExchangeField> chosen;
    // Appends the marked entries of `all` that `chosen` lacks (by name); returns the rows of
    // `chosen` to mark: those appended and those it had already.
    std::vector<int> Add(const std::vector<int>& markedAll);
    void Remove(const std::vector<int>& markedChosen);
    // Moves entry `row` one place; returns where it is now.
    int Shift(int row, int by);
};

// The caption the "Picture" group shows for a picture.
std::string PictureKindText(const std::string& picture, bool importSide = false);

// The window: true with the list and the header option when the user pressed "&OK".
bool ChooseExportFields(ExportKind kind, ExportLists& lists, bool& header);

// Writes the records to the open file: the header line when asked, then one line per
// record in the walk's order. ResponseCompleted, or ResponseCancelled when the run was
// cancelled or stopped by a failure (told: "Export stopped; ..."): the new file is then
// dropped and an old one of the name stays as it was.
rt::Long RunExport(ExportKind kind, const std::vector<ExchangeField>& fields, bool header,
                   CsvExchangeFile& csv);

void ExportSongsCSV();
void ExportAlbumsCSV();

} // namespace tdp
