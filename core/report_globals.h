// Globals the CD binder and flap pages share with the windows that start them (the album
// browses, the album range tools): kept for the program's run, blank at start. Both bounds
// "-1" ask for the page of the album in the album record buffer.
#pragma once

#include "runtime/base/text.h"

namespace tdp {

inline rt::FixedText<6> PageStyle;           // "Binder" or "Flap"
inline rt::FixedText<30> StartingFileNumber; // the first file number of the range
inline rt::FixedText<30> EndingFileNumber;   // the last file number of the range

} // namespace tdp
