// Where images and icons named by the designs are found.
#include "runtime/base/text.h"
#include "runtime/ui/window.h"

#include <QCoreApplication>
#include <filesystem>

namespace rt {

namespace {

// The program's own directory and its "art" folder come first; programs and
// tests add others.
std::vector<std::string>& ImageFolders() {
    static std::vector<std::string> folders = [] {
        std::vector<std::string> f;
        if (QCoreApplication::instance()) {
            const std::string dir = QCoreApplication::applicationDirPath().toStdString();
            f.push_back(dir);
            f.push_back(dir + "/art");
        }
        return f;
    }();
    return folders;
}

} // namespace

void AddImageFolder(const std::string& folder) {
    ImageFolders().push_back(folder);
}

std::string FindImage(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty())
        return {};
    std::error_code ec;
    if (fs::exists(name, ec))
        return name;
    const std::string folded = FoldCase(fs::path(name).filename().string());
    for (const std::string& dir : ImageFolders()) {
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            if (FoldCase(it->path().filename().string()) == folded)
                return it->path().string();
    }
    return {};
}

} // namespace rt
