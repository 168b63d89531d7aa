// Windows reopen where the user left them, and lists keep the column layout
// the user gave them, in a section of an INI file (".\POSITION.INI") named
// after the window's procedure. Keys: XPosit, YPosit, Width, Height,
// Maximize ("Yes"/"No"), "SRCF" + list name and "SRCFOriginal" + list name.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// A window's position and size in the window layer's own units (pixels).
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// What positions need of a window: implemented by the window class (and by
// fakes in tests).
class WindowGeometry {
public:
    virtual ~WindowGeometry() = default;
    // Position and size the window has when neither maximized nor minimized.
    virtual WindowPlacement NormalGeometry() const = 0;
    virtual void SetNormalGeometry(const WindowPlacement& r) = 0;
    virtual bool IsMaximized() const = 0;
    virtual void SetMaximized(bool on) = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsResizable() const = 0;
};

// In the close routine: writes Maximize and the normal position and size;
// a minimized window writes nothing, keeping what its previous close wrote.
void SaveWindowPosition(const WindowGeometry& window, std::string_view iniFile,
                        std::string_view section);

// In the open routine: a window never saved (or saved at horizontal
// position 0) stays as designed. Otherwise a window that is not maximized
// moves to the saved position when both coordinates are non-zero, and takes
// the saved size too when it is resizable and both are non-zero; then it is
// maximized exactly when Maximize is "Yes".
void RestoreWindowPosition(WindowGeometry& window, std::string_view iniFile,
                           std::string_view section);

// At open, after the date pictures went into the designed format: the format
// the list is to show. When the designed format differs from the one kept
// with the user's layout (first open, a new design or a new date picture),
// the designed format is kept as the new original, replaces the user's and
// is shown; otherwise the user's format is shown, unless it is missing or not
// a format.
std::string RestoreListFormat(std::string_view iniFile, std::string_view section,
                              std::string_view listName, std::string_view designedFormat);

// At close, before SaveWindowPosition: keeps the list's present format.
void SaveListFormat(std::string_view iniFile, std::string_view section, std::string_view listName,
                    std::string_view presentFormat);

} // namespace rt
