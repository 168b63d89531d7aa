// Record declarations: looking up fields and keys by name, and the file's path.
#include "runtime/data/datafile.h"

namespace rt {

namespace {

// Index of the item named "Name" or "PRE:Name" (the prefix must be the file's); -1 if none.
template <class Items>
int IndexNamed(const Items& items, std::string_view prefix, std::string_view name) {
    auto colon = name.find(':');
    if (colon != std::string_view::npos) {
        if (!EqualFolded(name.substr(0, colon), prefix))
            return -1;
        name = name.substr(colon + 1);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (EqualFolded(items[i].name, name))
            return static_cast<int>(i);
    return -1;
}

} // namespace

int FileDecl::FieldIndex(std::string_view name) const {
    return IndexNamed(fields, prefix, name);
}

int FileDecl::KeyIndex(std::string_view name) const {
    return IndexNamed(keys, prefix, name);
}

std::string FileDecl::Path() const {
    std::string name = nameSource ? std::string(Trim(nameSource())) : fileName;
    if (name.empty())
        return name;
    auto slash = name.find_last_of('/');
    auto base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (driver != "ASCII" && base.find('.') == std::string::npos)
        name += ".tps";
    return name;
}

} // namespace rt
