// File masks as the programs write them ("*.TPS", "Backup?.zip").
#include "runtime/zip/mask.h"

#include <cctype>

namespace rt {

namespace {

// Matches names against wildcard masks and cuts a list of masks into single ones. MaskMatches
// answers the two catch-all masks itself and leaves the rest to Glob, which folds case character
// by character.
char Fold(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Iterative glob with one backtrack point: linear enough for file names.
bool Glob(std::string_view m, std::string_view s) {
    size_t mi = 0, si = 0, starM = std::string_view::npos, starS = 0;
    while (si < s.size()) {
        if (mi < m.size() && m[mi] == '*') {
            starM = mi++;
            starS = si;
        } else if (mi < m.size() && (m[mi] == '?' || Fold(m[mi]) == Fold(s[si]))) {
            ++mi;
            ++si;
        } else if (starM != std::string_view::npos) {
            // Lets the last star swallow one more character and retries. For "*.zip" on "a.b.zip"
            // the first dot matches, 'z' fails on 'b', and the star grows until it covers "a.b".
            mi = starM + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*')
        ++mi;
    return mi == m.size();
}

} // namespace

bool MaskMatches(std::string_view mask, std::string_view name) {
    if (mask == "*.*" || mask == "*")
        return true;
    return Glob(mask, name);
}

std::vector<std::string> SplitMaskList(std::string_view maskList) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : maskList) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == ',' || c == ';' || c == '\t')) {
            // An empty pair of quotes sets any but leaves cur empty, so it yields no mask.
            if (any && !cur.empty())
                out.push_back(std::move(cur));
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any && !cur.empty())
        out.push_back(std::move(cur));
    return out;
}

} // namespace rt
