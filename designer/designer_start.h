// The report designer's start and end: DesignerStart names the help file and the settings
// file, sets up the catalogue and design files' objects, registers the catalogue files with
// the upgrader once per process, names the report engine's files, hands the query wizard its
// file and texts, runs the frame and tears everything down again. It opens no catalogue file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tdp {

void DesignerStart();

// The frame DesignerStart runs; the designer's own frame unless replaced (tests).
void SetDesignerMainHook(std::function<void()> main);

// The steps of the last DesignerStart, in order ("catalogue files set up", ...), for tests.
const std::vector<std::string>& DesignerStartSteps();

} // namespace tdp
