// The layout editor's window: report types, their designs, the canvas and the commands.
#include "runtime/engine/report_designer.h"

#include "runtime/base/message.h"
#include "runtime/base/text.h"
#include "runtime/engine/control_properties.h"
#include "runtime/engine/design_list.h"
#include "runtime/engine/design_name_dialog.h"
#include "runtime/engine/design_preview.h"
#include "runtime/engine/layout_canvas.h"
#include "runtime/engine/page_setup_dialog.h"
#include "runtime/ui/window.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace rt::engine {

namespace {

// Runs the editor window in which a user picks a report type, opens one of its designs and
// changes, saves or previews it. Window events go through one loop to the command methods, which
// work on a single in-memory model shared with the canvas. The canvas reports its own changes by
// posting events back to the same loop. Commands that would replace the open design, apart from
// deleting it, first settle its unsaved changes. A type name can be left beforehand under a lock
// for the next editor to start on.
const std::string kTitle(kReportDesignerTitle);

struct Zoom {
    const char* text;
    double factor;
};
constexpr Zoom kZooms[] = {
    {"50%", 0.5}, {"75%", 0.75}, {"100%", 1.0}, {"150%", 1.5}, {"200%", 2.0}};
// Counts from 1 like the choices of a drop list, so 3 is "100%", found at kZooms[2].
constexpr int kDefaultZoom = 3;

// One row per kind of control that can be placed. The same table lays out the buttons, words their
// tips, enables them and tells which kind a pressed button arms.
struct AddButton {
    int control;
    ControlKind kind;
    const char* caption;
};
constexpr AddButton kAddButtons[] = {
    {kEdAddText, ControlKind::Text, "Text"},
    {kEdAddField, ControlKind::Field, "Field"},
    {kEdAddImage, ControlKind::Image, "Image"},
    {kEdAddLine, ControlKind::Line, "Line"},
    {kEdAddBox, ControlKind::Box, "Box"},
    {kEdAddPageNumber, ControlKind::PageNumber, "Page No."},
    {kEdAddRunDate, ControlKind::RunDate, "Date"},
};

// The left edge and top of the canvas, and the room kept right and below, in dialog units.
constexpr int kCanvasX = 142, kCanvasY = 48, kGap = 4;

// Handed from the thread that starts an editor to the editor's own thread.
std::mutex startTypeLock;
// Guarded by startTypeLock: one thread writes it while another may be taking it.
std::string startType;

// Empties the variable as it reads it, so a name serves one editor and a later one does not start
// on it again.
std::string TakeStartType() {
    std::lock_guard<std::mutex> hold(startTypeLock);
    return std::exchange(startType, std::string());
}

// Owns the window, the open model and the lists behind the two list controls. type_ names the type
// shown and model_ is null while no design is open, which the commands check before they act.
class LayoutEditor {
public:
    LayoutEditor() : w_(kTitle, 416, 250) {}

    // The order counts: the canvas must exist before ShowType, which hands it a model, and the
    // type list must be filled before a type is chosen in it. The event loop then runs until the
    // window is closed.
    void Run() {
        Declare();
        w_.Open();
        w_.SetMinimumSize(380, 210);
        MakeCanvas();
        types_ = TypeNames();
        w_.SetItems(kEdType, types_);
        w_.SetItems(kEdZoom, [] {
            std::vector<std::string> z;
            for (const Zoom& zoom : kZooms)
                z.push_back(zoom.text);
            return z;
        }());
        // The drop lists show the item their variable holds.
        zoomText_ = kZooms[kDefaultZoom - 1].text;
        w_.SetChoice(kEdZoom, kDefaultZoom);
        if (!types_.empty()) {
            const std::string wanted = TakeStartType();
            // Stays 0 when the wanted name is empty or matches no type, so the editor then starts
            // on the first type.
            std::size_t first = 0;
            for (std::size_t i = 0; i < types_.size(); ++i)
                if (rt::EqualFolded(types_[i], wanted))
                    first = i;
            typeText_ = types_[first];
            w_.SetChoice(kEdType, static_cast<int>(first) + 1);
            ShowType(types_[first]);
        }
        Enable();
        while (auto ev = w_.Accept())
            Handle(*ev);
        // model_ is declared after w_ and so is destroyed before it, while the canvas lives on in
        // the window's widgets. Taking the model away here keeps the canvas from being left with a
        // pointer to a destroyed one.
        canvas_->SetModel(nullptr);
    }

private:
    // The buttons of the left column get empty rectangles here because PlaceLeftColumn sets them
    // at the end, and again on each resize.
    void Declare() {
        w_.Resizable();
        w_.SetFont("MS Sans Serif", 8);
        w_.Prompt(kEdTypePrompt, "Report &type:", {4, 6, 46, 10});
        w_.DropList(kEdType, rt::Bind(typeText_), {52, 4, 82, 12});
        w_.Prompt(kEdDesignsPrompt, "Designs:", {4, 22, 60, 10});
        w_.List(kEdDesigns, {4, 32, 130, 140}, "128L(2)@s32@");
        w_.Button(kEdNew, "&New...", {}).Tip("Make a new design of this type");
        w_.Button(kEdRename, "&Rename...", {}).Tip("Give the design another name");
        w_.Button(kEdCopy, "&Copy...", {}).Tip("Copy the design under a new name");
        w_.Button(kEdDelete, "&Delete", {}).Tip("Delete the design");
        w_.Button(kEdPageSetup, "Page Set-&up...", {}).Tip("Paper, orientation and margins");
        w_.Button(kEdPreview, "Pre&view", {}).Tip("Preview the design with sample values");
        w_.Button(kEdSave, "&Save", {}).Tip("Save the design");
        w_.Button(kEdClose, "Close", {});
        // Seven buttons 36 wide at a pitch of 38: the last starts at 142 + 6 * 38 = 370 and ends
        // at 406, inside the window's 416.
        int x = kCanvasX;
        for (const AddButton& b : kAddButtons) {
            w_.Button(b.control, b.caption, {x, 4, 36, 14})
                .Tip("Click, then click in a band to place a " + KindName(b.kind));
            x += 38;
        }
        w_.Button(kEdProperties, "&Properties...", {kCanvasX, 20, 60, 14})
            .Tip("Properties of the selected control");
        w_.Button(kEdRemove, "Re&move", {206, 20, 40, 14}).Tip("Remove the selected controls");
        w_.Check(kEdSnap, "Snap to &grid", rt::Bind(snap_), {252, 22, 58, 10});
        w_.Prompt(kEdZoomPrompt, "&Zoom:", {314, 22, 22, 10});
        w_.DropList(kEdZoom, rt::Bind(zoomText_), {338, 20, 34, 12});
        w_.String(kEdStatus, "", {kCanvasX, 37, 270, 10});
        w_.Region(kEdCanvas, {kCanvasX, kCanvasY, 270, 198});
        PlaceLeftColumn(140);
    }

    // Fills the window's region with a scroll area that holds the canvas. Qt's parent links own
    // both widgets, so the pointers kept here are never deleted by hand.
    void MakeCanvas() {
        QWidget* region = w_.Widget(kEdCanvas);
        scroll_ = new QScrollArea(region);
        canvas_ = new LayoutCanvas;
        scroll_->setWidget(canvas_);
        scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* layout = new QVBoxLayout(region);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll_);
        canvas_->OnChanged([this] {
            // The canvas runs outside this thread's turn: the window takes it up as an event.
            w_.Post(rt::Event::Accepted, kEdCanvas);
        });
        // Posted as if the Properties button had been pressed, so both ways lead through Accepted
        // to the same check for exactly one selected control.
        canvas_->OnProperties([this] { w_.Post(rt::Event::Accepted, kEdProperties); });
        FitCanvas();
    }

    // The canvas takes the room right of the designs list and below the buttons; the list
    // takes the height left above its buttons.
    void FitCanvas() {
        // Works in two units: the region is set in pixels, the other controls in dialog units. The
        // std::max calls keep sizes positive when the window is very small. At the starting width
        // of 416 the status line gets 416 - 142 - 4 = 270, as declared.
        QWidget* region = w_.Widget(kEdCanvas);
        const QWidget* surface = region->parentWidget();
        const int left = w_.PixelsX(kCanvasX), top = w_.PixelsY(kCanvasY);
        region->setGeometry(left, top, std::max(1, surface->width() - left - w_.PixelsX(kGap)),
                            std::max(1, surface->height() - top - w_.PixelsY(kGap)));
        w_.SetPosition(
            kEdStatus,
            {kCanvasX, 37, std::max(40, w_.UnitsX(surface->width()) - kCanvasX - kGap), 10});
        // Takes off the list's top (32), four button rows of 18 and the gap. With a height of 250
        // the list is 142 high, the buttons start at 178 and the last pair ends at 246, which
        // leaves 4 below.
        PlaceLeftColumn(std::max(40, w_.UnitsY(surface->height()) - 32 - 4 * 18 - kGap));
    }

    // The designs list `rows` high, its buttons in pairs under it.
    void PlaceLeftColumn(int rows) {
        w_.SetPosition(kEdDesigns, {4, 32, 130, rows});
        const int pairs[][2] = {{kEdNew, kEdRename},
                                {kEdCopy, kEdDelete},
                                {kEdPageSetup, kEdPreview},
                                {kEdSave, kEdClose}};
        int y = 32 + rows + 4;
        for (const auto& [left, right] : pairs) {
            w_.SetPosition(left, {4, y, 63, 14});
            w_.SetPosition(right, {71, y, 63, 14});
            y += 18;
        }
    }

    // Prefers the table of types handed to the program and reads the types file only when that
    // table is empty. An empty result means neither gave a type; the window then opens with
    // nothing chosen.
    static std::vector<std::string> TypeNames() {
        std::vector<std::string> names;
        for (const ReportType& t : ReportTypes())
            names.push_back(t.name);
        if (!names.empty())
            return names;
        // No table handed in: the types the files hold.
        HeldFile types(R_Types);
        if (!types.ok())
            return names;
        // Reading the file goes through the shared record R_T, so its contents are kept and put
        // back after the loop for whoever else uses them.
        const R_TypesRecord kept = R_T;
        R_Types.Clear();
        R_Types.Set(R_T_TypeNameKey);
        while (R_Types.Next() == 0)
            names.emplace_back(rt::RTrim(R_T.TypeName.str()));
        R_T = kept;
        return names;
    }

    // Matches the type without regard to case. A type known only from the types file has no entry
    // in the table and so gives an empty list.
    std::vector<std::string> BindableNames() const {
        for (const ReportType& t : ReportTypes())
            if (rt::EqualFolded(t.name, type_))
                return t.bindableNames;
        return {};
    }

    std::string DesignName() const { return model_ ? model_->GetDesign().name : std::string(); }

    // ---- the type and its designs ----

    void ShowType(const std::string& type) {
        type_ = type;
        model_.reset();
        canvas_->SetModel(nullptr);
        FillList();
        if (!names_.empty())
            OpenDesign(names_.front());
        Enable();
    }

    // Reads the type's names again and highlights the design shown.
    void FillList() {
        names_ = DesignNames(type_);
        w_.SetItems(kEdDesigns, names_);
        HighlightShown();
    }

    // List rows count from 1, so 0 stands for "not found"; the list's choice is then left alone.
    void HighlightShown() {
        int at = 0;
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (model_ && rt::EqualFolded(names_[i], DesignName()))
                at = static_cast<int>(i) + 1;
        if (at > 0)
            w_.SetChoice(kEdDesigns, at);
    }

    // Loads before it touches the current model, so a design that cannot be read leaves the one
    // shown in place and only refreshes the list. Damaged rows do not stop the opening; they are
    // reported once the design is on show.
    void OpenDesign(const std::string& name) {
        std::vector<std::string> damaged;
        std::optional<Design> d = LoadDesign(type_, name, &damaged);
        if (!d) {
            const std::string fault = DesignFilesFault();
            rt::Message(fault.empty() ? "The design \"" + name + "\" is no longer there."
                                      : "The design \"" + name + "\" could not be read.|" + fault,
                        kTitle, rt::Icon::Exclamation);
            FillList();
            return;
        }
        model_ = std::make_unique<LayoutModel>(std::move(*d), DetailsOfType(type_));
        // A new model starts with snapping on, so the check box's state has to be passed to each
        // one.
        model_->SetSnap(snap_ != 0);
        // The canvas gets a plain pointer to a model this class owns, so it must be told whenever
        // model_ is replaced or reset.
        canvas_->SetModel(model_.get());
        // Drops a kind still waiting to be placed; otherwise the next click would put it into the
        // newly opened design.
        canvas_->Arm(std::nullopt);
        HighlightShown();
        Enable();
        if (!damaged.empty()) {
            std::string text = "The design \"" + name + "\" has damaged rows, left out:";
            constexpr std::size_t kShown = 10;
            for (std::size_t i = 0; i < damaged.size() && i < kShown; ++i)
                text += "|" + damaged[i];
            // With 13 damaged rows, ten are listed and the text ends in "and 3 more".
            if (damaged.size() > kShown)
                text += "|and " + std::to_string(damaged.size() - kShown) + " more";
            rt::Message(text, kTitle, rt::Icon::Exclamation);
        }
    }

    // Before the design shown gives way: true to go on (saved, or changes let go).
    bool SettleChanges() {
        if (!model_ || !model_->Dirty())
            return true;
        const int answer =
            rt::Message("Save the changes to the design \"" + DesignName() + "\"?", kTitle,
                        rt::Icon::Question, rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel);
        if (answer == rt::ButtonCancel)
            return false;
        // Save runs only after Yes, and its failure counts as not settled, so the caller stops and
        // the changes are not lost. No leaves the model as it is, still marked changed, until the
        // caller replaces it.
        return answer == rt::ButtonNo || Save();
    }

    bool Save() {
        if (!model_)
            return true;
        if (SaveDesign(model_->GetDesign()) == 0) {
            // The changes stay in the editor, to be saved again once the file is mended.
            const std::string fault = DesignFilesFault();
            rt::Message("The design \"" + DesignName() +
                            (fault.empty() ? "\" could not be saved: " + rt::ErrorText()
                                           : "\" could not be saved.|" + fault),
                        kTitle, rt::Icon::Exclamation);
            return false;
        }
        model_->SetClean();
        FillList();
        Enable();
        return true;
    }

    // Asks for a name until one is taken by `act` ("" back) or the user cancels.
    bool Named(const std::string& title, std::string proposed,
               const std::function<std::string(const std::string&)>& act) {
        for (;;) {
            const std::optional<std::string> name = AskDesignName(title, proposed);
            if (!name)
                return false;
            const std::string why = act(*name);
            if (why.empty())
                return true;
            rt::Message(why, kTitle, rt::Icon::Exclamation);
            // Offers the refused name again, so the user can correct it rather than type it anew.
            proposed = *name;
        }
    }

    void NewOne() {
        if (!SettleChanges())
            return;
        std::string made;
        if (Named("New Design", "", [&](const std::string& name) {
                // Noted on every attempt; when Named returns true it holds the name that was
                // taken.
                made = name;
                return NewDesign(type_, name);
            })) {
            FillList();
            OpenDesign(made);
        } else {
            HighlightShown();
        }
    }

    void RenameOne() {
        if (!model_)
            return;
        const std::string from = DesignName();
        if (Named("Rename Design", from, [&](const std::string& name) {
                // The model takes the new name only after the files have it. If it kept the old
                // one, a later save would go out under a name that was given up.
                std::string why = RenameDesign(type_, from, name);
                if (why.empty())
                    model_->SetName(name);
                return why;
            }))
            FillList();
        Enable();
    }

    void CopyOne() {
        // CopyDesign is handed names, not the model, so edits must be saved first if the copy is
        // to have them.
        if (!model_ || !SettleChanges())
            return;
        std::string made;
        if (Named("Copy Design", "Copy of " + DesignName(), [&](const std::string& name) {
                made = name;
                return CopyDesign(type_, DesignName(), name);
            })) {
            FillList();
            OpenDesign(made);
        }
    }

    void DeleteOne() {
        // Does not ask about unsaved changes, since they go with the design. The model is let go
        // only after the deletion succeeded; then the type's first remaining design is opened, if
        // there is one.
        if (!model_)
            return;
        const std::string name = DesignName();
        if (rt::Message("Delete the design \"" + name + "\"?", kTitle, rt::Icon::Question,
                        rt::ButtonYes | rt::ButtonNo, rt::ButtonNo) != rt::ButtonYes)
            return;
        if (const std::string why = DeleteDesign(type_, name); !why.empty()) {
            rt::Message(why, kTitle, rt::Icon::Exclamation);
            return;
        }
        model_.reset();
        canvas_->SetModel(nullptr);
        FillList();
        if (!names_.empty())
            OpenDesign(names_.front());
        Enable();
    }

    // ---- the window ----

    void Enable() {
        const bool open = model_ != nullptr;
        for (int n : {kEdRename, kEdCopy, kEdDelete, kEdPageSetup, kEdSave, kEdPreview, kEdRemove,
                      kEdProperties})
            w_.Enable(n, open);
        for (const AddButton& b : kAddButtons)
            w_.Enable(b.control, open);
        w_.Enable(kEdNew, !type_.empty());
        if (open) {
            w_.Enable(kEdProperties, model_->Selection().size() == 1);
            w_.Enable(kEdRemove, !model_->Selection().empty());
        }
        std::string status;
        if (!open)
            status = type_.empty() ? "" : "No design of " + type_ + " is open: make one with New.";
        else if (canvas_->Armed())
            status = "Click in a band to place the " + KindName(*canvas_->Armed()) + ".";
        else
            status = type_ + ": " + DesignName() + (model_->Dirty() ? "  (changed)" : "");
        w_.SetText(kEdStatus, status);
    }

    void Properties() {
        if (!model_ || model_->Selection().size() != 1)
            return;
        if (EditControlProperties(*model_, model_->Selection().front(), BindableNames()))
            canvas_->Refresh();
    }

    void Handle(const rt::EventRecord& ev) {
        switch (ev.event) {
        case rt::Event::OpenWindow:
            w_.Select(kEdDesigns);
            break;
        case rt::Event::Sized:
            FitCanvas();
            break;
        case rt::Event::GainFocus:
            // What another editor saved meanwhile shows in the list.
            if (!type_.empty()) {
                FillList();
            }
            break;
        case rt::Event::CloseWindow:
            // Cancel, or a save that failed, keeps the window open with the changes still in it.
            if (!SettleChanges())
                w_.KeepOpen();
            break;
        case rt::Event::NewSelection:
            if (ev.control == kEdType)
                TypeChosen();
            else if (ev.control == kEdDesigns)
                DesignChosen();
            else if (ev.control == kEdZoom)
                ZoomChosen();
            break;
        case rt::Event::Accepted:
            Accepted(ev.control);
            break;
        default:
            break;
        }
    }

    void TypeChosen() {
        const int i = w_.Choice(kEdType);
        // Choosing the type already shown does nothing. That also covers a choice reported twice,
        // as both NewSelection and Accepted lead here, so the design is not loaded again.
        if (i < 1 || i > static_cast<int>(types_.size()) ||
            types_[static_cast<std::size_t>(i - 1)] == type_)
            return;
        if (!SettleChanges()) {
            // The list already shows the refused choice, so it is set back to type_, both in the
            // bound text and in the selected row.
            const auto at = std::find(types_.begin(), types_.end(), type_);
            typeText_ = type_;
            w_.SetChoice(kEdType, static_cast<int>(at - types_.begin()) + 1);
            return;
        }
        ShowType(types_[static_cast<std::size_t>(i - 1)]);
    }

    void DesignChosen() {
        const int i = w_.Choice(kEdDesigns);
        if (i < 1 || i > static_cast<int>(names_.size()))
            return;
        const std::string& name = names_[static_cast<std::size_t>(i - 1)];
        if (model_ && rt::EqualFolded(name, DesignName()))
            return;
        if (!SettleChanges()) {
            HighlightShown();
            return;
        }
        OpenDesign(name);
    }

    void ZoomChosen() {
        const int i = w_.Choice(kEdZoom);
        if (i >= 1 && i <= static_cast<int>(std::size(kZooms)))
            canvas_->SetZoom(kZooms[i - 1].factor);
    }

    void Accepted(int control) {
        // An add button only arms the canvas; the control is made by the next click in a band. The
        // switch below has no case for these buttons, and the closing Enable puts the hint into
        // the status line.
        for (const AddButton& b : kAddButtons)
            if (control == b.control && model_) {
                canvas_->Arm(b.kind);
                canvas_->setFocus();
            }
        switch (control) {
        case kEdType:
            TypeChosen();
            break;
        case kEdZoom:
            ZoomChosen();
            break;
        case kEdSnap:
            // Brings the check box into snap_ before it is passed on to the model.
            w_.Update(kEdSnap);
            if (model_)
                model_->SetSnap(snap_ != 0);
            canvas_->update();
            break;
        case kEdNew:
            NewOne();
            break;
        case kEdRename:
            RenameOne();
            break;
        case kEdCopy:
            CopyOne();
            break;
        case kEdDelete:
            DeleteOne();
            break;
        case kEdPageSetup:
            if (model_ && EditPageSetup(*model_))
                canvas_->Refresh();
            break;
        case kEdProperties:
            Properties();
            break;
        case kEdRemove:
            if (model_) {
                model_->DeleteSelection();
                canvas_->Refresh();
            }
            break;
        case kEdPreview:
            if (model_)
                PreviewDesign(model_->GetDesign(), DetailsOfType(type_));
            break;
        case kEdSave:
            Save();
            break;
        case kEdClose:
            // Goes by way of the close event, so the button asks about unsaved changes just as
            // closing the window's frame does.
            w_.Post(rt::Event::CloseWindow);
            break;
        default:
            break; // the canvas changed something, or a frame button no list here takes
        }
        Enable();
    }

    rt::Window w_;
    std::string typeText_, zoomText_;
    // Bound to the check box, hence a number and not a bool; 1 matches the snapping a new model
    // starts with.
    rt::Long snap_ = 1;
    // Kept in the order of the rows shown: row i of a list is element i - 1 here.
    std::vector<std::string> types_, names_;
    std::string type_;
    std::unique_ptr<LayoutModel> model_;
    QScrollArea* scroll_ = nullptr;
    LayoutCanvas* canvas_ = nullptr;
};

} // namespace

// Searches all descendants, because the scroll area puts its own widgets between the region and
// the canvas. Null when the window has no canvas region or the canvas has not been made yet.
LayoutCanvas* CanvasOf(rt::Window& w) {
    if (!w.Has(kEdCanvas))
        return nullptr;
    for (QWidget* child : w.Widget(kEdCanvas)->findChildren<QWidget*>())
        if (auto* canvas = dynamic_cast<LayoutCanvas*>(child))
            return canvas;
    return nullptr;
}

// Must be called before the editor's thread reaches TakeStartType. A second call before then
// replaces the first name.
void OpenNextEditorOnType(std::string_view typeName) {
    std::lock_guard<std::mutex> hold(startTypeLock);
    startType = std::string(typeName);
}

} // namespace rt::engine

// Returns only when the editor window has closed, as Run holds the event loop.
void THEREPORTDESIGNER() {
    rt::engine::LayoutEditor editor;
    editor.Run();
}
