// The help items of the programs' frames.
#include "core/help.h"

#include "core/procedures.h"
#include "core/start.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

namespace tdp {

// The help file lives beside the program; its name is the one the program start set.
void ShowHelp() {
    namespace fs = std::filesystem;
    const std::string name = HelpFileName.empty() ? "TDP.HLP" : HelpFileName;
    std::error_code ec;
    const std::string folded = rt::FoldCase(name);
    for (auto it = fs::directory_iterator(ProgramFolder(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (rt::FoldCase(it->path().filename().string()) == folded) {
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(QString::fromStdString(it->path().string())));
            return;
        }
    }
    rt::Message("The help file " + name + " is not installed.", "Help", rt::Icon::Information);
}

} // namespace tdp
