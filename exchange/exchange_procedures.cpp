// The exchange registration: every exchange procedure under its name.
#include "exchange/exchange_procedures.h"

#include "core/procedures.h"
#include "exchange/album_windows.h"
#include "exchange/clipboard_loader.h"
#include "exchange/export_csv.h"
#include "exchange/import_csv.h"

namespace tdp {

void RegisterExchangeProcedures(bool onlyMissing) {
    RegisterProcedures(
        {
            {kExportSongsCSV, ExportSongsCSV},
            {kExportAlbumsCSV, ExportAlbumsCSV},
            {kImportSongsCSV, ImportSongsCSV},
            {kLoadSongsFromClipboard, LoadSongsFromClipboard},
            {kLoadFromClipboard, LoadFromClipboard},
            {kLoadFromDirectory, LoadFromDirectory},
            {kPutSongsOnClipboard, PutSongsOnClipboard},
        },
        onlyMissing);
}

} // namespace tdp
