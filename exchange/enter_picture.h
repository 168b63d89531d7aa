// "Enter Picture...": the small window in which the user types the display picture of one
// exchanged field.
#pragma once

#include <string>

namespace tdp {

enum EnterPictureControl : int { kPicturePrompt = 1, kPictureEntry, kPictureOk, kPictureCancel };

// The picture entered, or blank when the user cancelled.
std::string EnterPicture(const std::string& picture);

} // namespace tdp
