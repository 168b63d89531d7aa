// Window places and list column layouts kept across runs.
#include "runtime/ui/positions.h"

#include "runtime/base/text.h"
#include "runtime/ini/ini.h"
#include "runtime/ui/listformat.h"

namespace rt {

namespace {

// Section names longer than this were never told apart.
constexpr std::size_t kSectionChars = 79;

std::string_view Section(std::string_view s) {
    return CutChars(s, kSectionChars);
}

std::string Key(std::string_view prefix, std::string_view listName) {
    std::string k(prefix);
    k += listName;
    return k;
}

} // namespace

void SaveWindowPosition(const WindowGeometry& window, std::string_view iniFile,
                        std::string_view section) {
    if (window.IsMinimized())
        return;
    const std::string_view s = Section(section);
    const WindowPlacement r = window.NormalGeometry();
    PutIni(iniFile, s, "Maximize", window.IsMaximized() ? "Yes" : "No");
    PutIni(iniFile, s, "XPosit", std::to_string(r.x));
    PutIni(iniFile, s, "YPosit", std::to_string(r.y));
    PutIni(iniFile, s, "Width", std::to_string(r.width));
    PutIni(iniFile, s, "Height", std::to_string(r.height));
}

void RestoreWindowPosition(WindowGeometry& window, std::string_view iniFile,
                           std::string_view section) {
    const std::string_view s = Section(section);
    const Long x = GetIniLong(iniFile, s, "XPosit", 0);
    if (x == 0)
        return;
    if (!window.IsMaximized()) {
        const Long y = GetIniLong(iniFile, s, "YPosit", 0);
        if (y != 0) {
            WindowPlacement r = window.NormalGeometry();
            if (window.IsResizable()) {
                const Long w = GetIniLong(iniFile, s, "Width", 0);
                const Long h = GetIniLong(iniFile, s, "Height", 0);
                if (w != 0 && h != 0)
                    window.SetNormalGeometry({x, y, w, h});
            } else {
                window.SetNormalGeometry({x, y, r.width, r.height});
            }
        }
    }
    window.SetMaximized(GetIni(iniFile, s, "Maximize") == "Yes");
}

std::string RestoreListFormat(std::string_view iniFile, std::string_view section,
                              std::string_view listName, std::string_view designedFormat) {
    const std::string_view s = Section(section);
    const std::string designed(designedFormat);
    // The whole text is compared: a design changed far to the right must
    // still drop the user's layout.
    if (GetIni(iniFile, s, Key("SRCFOriginal", listName)) != designed) {
        PutIni(iniFile, s, Key("SRCFOriginal", listName), designed);
        // The old layout goes now, not only at close: a window that never
        // closes cleanly must not bring it back next time.
        PutIni(iniFile, s, Key("SRCF", listName), designed);
        return designed;
    }
    std::string user = GetIni(iniFile, s, Key("SRCF", listName), designed);
    if (RTrim(user).empty() || !ListFormat::Parse(user))
        return designed;
    return user;
}

void SaveListFormat(std::string_view iniFile, std::string_view section, std::string_view listName,
                    std::string_view presentFormat) {
    PutIni(iniFile, Section(section), Key("SRCF", listName), presentFormat);
}

} // namespace rt
