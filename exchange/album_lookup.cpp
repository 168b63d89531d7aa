// The file-number lookup the album windows share.
#include "exchange/album_windows.h"

#include "core/calling.h"
#include "core/files.h"
#include "core/procedures.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

namespace tdp {

// Finds an album by file number and leaves it in the shared ALB buffer; a blank number is refused
// before ALB is touched. LookUpAlbum tries that read first and falls back on the selection window.
bool ReadAlbum(const std::string& fileNumber) {
    if (rt::Trim(fileNumber).empty())
        return false;
    Album.Clear();
    ALB.FileNumber = fileNumber;
    return Album.Get(ALB_KEYFILENUMBER) == 0;
}

bool LookUpAlbum(rt::FixedText<30>& fileNumber) {
    if (ReadAlbum(fileNumber.str()))
        return true;
    // The number is put in again because ReadAlbum returns on a blank one before filling ALB.
    Album.Clear();
    ALB.FileNumber = fileNumber.str();
    CallRequest = SelectRequest;
    CallProcedure(kSelectAlbum);
    if (CallResponse != ResponseCompleted)
        return false;
    fileNumber = ALB.FileNumber.str();
    return true;
}

void AlbumNotFound(const std::string& fileNumber) {
    rt::Message("Album " + std::string(rt::RTrim(fileNumber)) + " not found.", "Error",
                rt::Icon::None, rt::ButtonOk);
}

} // namespace tdp
