// The album range tools: copying the albums of a file-number range with their songs to or
// from another catalogue's folder, and deleting them with their songs. The processes are
// members of the progress-process family; the selection windows take the range and the
// folder.
#pragma once

#include "exchange/album_range.h"
#include "runtime/base/value.h"

namespace tdp {

// Copies the range's albums and songs between this catalogue and the other catalogue's
// files (ImportSongsName, ImportAlbumsName set): the copies get new ids on the receiving
// side, linked there again; memos travel with their record. Both receiving files are
// written in one transaction for the run. Returns the response.
rt::Long ExportAlbumsProcess(const FileNumberRange& range);
rt::Long ImportAlbumsProcess(const FileNumberRange& range);

// Deletes the range's albums with their songs after asking; an album one of whose songs a
// playlist names is kept whole and named at the end. Returns the response.
rt::Long DeleteAlbumsProcess(const FileNumberRange& range);

void ExportAlbumsSelection();
void ImportAlbumsSelection();
void DeleteAlbumsSelection();

} // namespace tdp
