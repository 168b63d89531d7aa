// Member names as they may be written to disk.
#include "runtime/zip/member_name.h"

#include <cctype>
#include <vector>

namespace rt {

namespace {

// Splits names at either slash and rebuilds them with '/'. SafeMemberPath refuses a name with an
// unwanted part, while StoredName drops such parts and keeps the rest.
std::vector<std::string> Parts(std::string_view name, bool& absolute) {
    std::vector<std::string> parts;
    std::string cur;
    absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    for (char c : name) {
        if (c == '/' || c == '\\') {
            parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(std::move(cur));
    return parts;
}

bool HasDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

} // namespace

std::optional<std::string> SafeMemberPath(std::string_view name) {
    // A name with a NUL is refused because C file calls would stop there and use a shorter name
    // than the one checked.
    if (name.empty() || HasDrive(name) || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    bool absolute = false;
    std::vector<std::string> parts = Parts(name, absolute);
    if (absolute)
        return std::nullopt;
    // A closing separator leaves an empty last part: "a/b/" splits into "a", "b" and "". It is
    // removed before the loop, which refuses empty parts.
    const bool folder = parts.back().empty();
    if (folder)
        parts.pop_back();
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty() || p == "." || p == "..")
            return std::nullopt;
        if (!out.empty())
            out += '/';
        out += p;
    }
    if (out.empty())
        return std::nullopt;
    if (folder)
        out += '/';
    return out;
}

// Dropped parts are not resolved: "C:\a\..\b" becomes "a/b", not "b". The result is empty when
// nothing remains.
std::string StoredName(std::string_view path) {
    if (HasDrive(path))
        path.remove_prefix(2);
    bool absolute = false;
    std::string out;
    for (const std::string& p : Parts(path, absolute)) {
        if (p.empty() || p == "." || p == "..")
            continue;
        if (!out.empty())
            out += '/';
        out += p;
    }
    return out;
}

} // namespace rt
