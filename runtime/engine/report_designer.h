// THEREPORTDESIGNER, the layout editor: a window of its own (a child of the program's frame)
// in which the designs of each report type are listed, made, renamed, copied and deleted,
// and one design at a time is laid out on the canvas, previewed and saved.
//
// Several editors may be open at once; each saves the design it shows as a whole, so the
// last save wins. Closing with unsaved changes asks whether to save them; the program's
// close-down does not ask and keeps the design as last saved.
#pragma once

#include <string_view>

namespace rt {
class Window;
}

namespace rt::engine {

class LayoutCanvas;

inline constexpr std::string_view kReportDesignerTitle = "Report Designer";

enum ReportDesignerControl : int {
    kEdTypePrompt = 1,
    kEdType,
    kEdDesignsPrompt,
    kEdDesigns,
    kEdNew,
    kEdRename,
    kEdCopy,
    kEdDelete,
    kEdPageSetup,
    kEdAddText,
    kEdAddField,
    kEdAddImage,
    kEdAddLine,
    kEdAddBox,
    kEdAddPageNumber,
    kEdAddRunDate,
    kEdProperties,
    kEdRemove,
    kEdSnap,
    kEdZoomPrompt,
    kEdZoom,
    kEdPreview,
    kEdSave,
    kEdClose,
    kEdStatus,
    kEdCanvas,
};

// The type the next editor started shows first (a design selection names the type it lists);
// without one, the first type.
void OpenNextEditorOnType(std::string_view typeName);

// The canvas of an editor window (tests).
LayoutCanvas* CanvasOf(rt::Window& w);

} // namespace rt::engine

// The layout editor; returns when its window has closed.
void THEREPORTDESIGNER();
