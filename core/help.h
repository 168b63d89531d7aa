// The help items of the programs' frames (contents, search, how to use help): the program's
// help file opened in the desktop's viewer.
#pragma once

namespace tdp {

// Opens the help file named at start (HelpFileName) from the program's folder, whatever the
// letter case of its name; says so when it is not installed.
void ShowHelp();

} // namespace tdp
