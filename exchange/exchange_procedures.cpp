// The exchange registration: every exchange procedure under its name.
#include "exchange/exchange_procedures.h"

#include "core/procedures.h"
#include "exchange/album_transfer.h"
#include "exchange/album_windows.h"
#include "exchange/audio_files.h"
#include "exchange/clipboard_loader.h"
#include "exchange/export_csv.h"
#include "exchange/import_csv.h"

namespace tdp {

// Hands the core registry one table that pairs each exchange procedure's name constant with its
// function, so that the procedures can be called by name. The whole table goes over in a single
// call, and `onlyMissing` therefore applies to every row alike. A procedure added to this group
// needs its row here.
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
            {kExportAlbumsSelection, ExportAlbumsSelection},
            {kImportAlbumsSelection, ImportAlbumsSelection},
            {kDeleteAlbumsSelection, DeleteAlbumsSelection},
            {kRenameWAVMP3Files, RenameWAVMP3Files},
            {kDeleteWAVMP3Files, DeleteWAVMP3Files},
        },
        onlyMissing);
}

} // namespace tdp
