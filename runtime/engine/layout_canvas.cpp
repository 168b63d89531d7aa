// The layout editor's canvas: drawing the bands and controls, and the mouse and keys.
#include "runtime/engine/layout_canvas.h"

#include "runtime/print/fonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace rt::engine {

namespace {

// Shows a LayoutModel as a stack of bands and turns mouse and key input into calls on that model,
// holding no design data itself. Bands and controls are measured in thousandths of an inch; Pixels
// and ToMils convert at the current zoom, and BandTop stacks the bands, so painting and hit
// testing share one geometry. A press picks a drag mode and records where it began, moves hand the
// distance from that point to the model, and the release ends the drag. The model is borrowed and
// may be null, in which case only the background is shown.
constexpr double kScreenDpi = 96.0;
const QColor kStripColour(0xD8, 0xD8, 0xD8);
const QColor kSelectColour(0x20, 0x60, 0xD0);
const QColor kFieldColour(0x00, 0x40, 0x90);
const rt::print::FontSpec kReportFont{"Arial", 10};

// Square brackets mark a bound name: a field bound to NAME shows as [NAME], one without a name as
// [field]. Lines and boxes yield an empty string.
std::string Shown(const DesignControl& c) {
    switch (c.kind) {
    case ControlKind::Text:
        return c.text;
    case ControlKind::Field:
        return "[" + (c.fieldName.empty() ? std::string("field") : c.fieldName) + "]";
    case ControlKind::Image:
        return "Image: " + (c.fieldName.empty() ? c.text : "[" + c.fieldName + "]");
    case ControlKind::PageNumber:
        return "Page #";
    case ControlKind::RunDate:
        return "Run Date";
    default:
        return {};
    }
}

} // namespace

LayoutCanvas::LayoutCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
    setPalette(p);
}

void LayoutCanvas::SetModel(LayoutModel* model) {
    model_ = model;
    // A drag under way holds a band number and starting height of the old model, so it must not
    // carry over. An armed kind stays armed.
    drag_ = Drag::None;
    Refresh();
}

void LayoutCanvas::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    Refresh();
}

double LayoutCanvas::PixelsPerMil() const {
    return zoom_ * kScreenDpi / 1000.0;
}

int LayoutCanvas::Pixels(Mils m) const {
    return static_cast<int>(m * PixelsPerMil() + 0.5);
}

Mils LayoutCanvas::ToMils(int pixels) const {
    // Drag distances can be negative, so the half is added away from zero: at zoom 1.0 a pixel is
    // 10.4 thousandths, and 1 and -1 become 10 and -10.
    return static_cast<Mils>(pixels / PixelsPerMil() + (pixels >= 0 ? 0.5 : -0.5));
}

int LayoutCanvas::BandTop(int band) const {
    int y = kMargin;
    // Each height is rounded before it is summed, as paintEvent rounds it, so the bands meet
    // without gaps. At zoom 1.0 a first band of 600 runs from pixel 24 to 82, and the next one
    // starts at 98.
    for (int b = 0; b < band; ++b)
        y += kStrip + Pixels(model_->Band(b).height);
    return y + kStrip;
}

int LayoutCanvas::BandBottom(int band) const {
    return BandTop(band) + Pixels(model_->Band(band).height);
}

QPoint LayoutCanvas::ToPixels(int band, Mils x, Mils y) const {
    return {kMargin + Pixels(x), BandTop(band) + Pixels(y)};
}

QRect LayoutCanvas::ControlRect(ControlRef ref) const {
    const auto& r = model_->At(ref).rect;
    const QPoint at = ToPixels(ref.band, r.x, r.y);
    // A line may have no height or width; one pixel at least keeps a usable rectangle for the
    // selection frame and the sizing square.
    return {at.x(), at.y(), std::max(1, Pixels(r.w)), std::max(1, Pixels(r.h))};
}

int LayoutCanvas::BandAt(int y) const {
    if (!model_)
        return -1;
    // The ranges are half open, so a band's bottom row belongs to the strip of the next one; the
    // last band has no neighbour and takes that row itself.
    for (int b = 0; b < model_->BandCount(); ++b)
        if (y >= BandTop(b) - kStrip && y < BandBottom(b) + (b + 1 == model_->BandCount() ? 1 : 0))
            return b;
    return -1;
}

int LayoutCanvas::EdgeAt(int y) const {
    if (!model_)
        return -1;
    // Lower edges lie at least a strip (16 pixels) apart and the grip reaches 3 either way, so two
    // bands cannot claim the same row.
    for (int b = 0; b < model_->BandCount(); ++b)
        if (std::abs(y - BandBottom(b)) <= kEdgeGrip)
            return b;
    return -1;
}

void LayoutCanvas::Refresh() {
    if (model_) {
        const int h = BandBottom(model_->BandCount() - 1) + kMargin;
        setFixedSize(2 * kMargin + Pixels(model_->BodyWidth()), h);
    } else {
        setFixedSize(2 * kMargin, 2 * kMargin);
    }
    update();
}

void LayoutCanvas::Changed() {
    Refresh();
    if (changed_)
        changed_();
}

void LayoutCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!model_)
        return;
    const int width = Pixels(model_->BodyWidth());
    for (int b = 0; b < model_->BandCount(); ++b) {
        const int top = BandTop(b);
        p.fillRect(kMargin, top - kStrip, width, kStrip, kStripColour);
        p.setPen(Qt::black);
        p.setFont(QFont(font().family(), 8));
        p.drawText(QRect(kMargin + 4, top - kStrip, width - 8, kStrip),
                   Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(model_->BandName(b)));
        const int h = Pixels(model_->Band(b).height);
        p.fillRect(kMargin, top, width, h, Qt::white);
        if (model_->Snap()) {
            // A dot every four grid steps: the grid itself would be too dense to see.
            p.setPen(QColor(0xC0, 0xC0, 0xC0));
            const Mils step = LayoutModel::kGrid * 4;
            for (Mils y = step; y < model_->Band(b).height; y += step)
                for (Mils x = step; x < model_->BodyWidth(); x += step)
                    p.drawPoint(kMargin + Pixels(x), top + Pixels(y));
        }
        p.save();
        p.translate(kMargin, top);
        // The clip is set in pixels, before the scale. After the scale one unit is a thousandth of
        // an inch, so PaintControl can use the stored rectangles directly; the restore brings back
        // plain pixels for the next strip and the handles.
        p.setClipRect(0, 0, width, h);
        p.scale(PixelsPerMil(), PixelsPerMil());
        const auto& controls = model_->Band(b).controls;
        for (int i = 0; i < static_cast<int>(controls.size()); ++i)
            PaintControl(p, controls[static_cast<std::size_t>(i)], model_->IsSelected({b, i}));
        p.restore();
    }
    // Handles last, over every band.
    for (const ControlRef& ref : model_->Selection()) {
        const QRect r = ControlRect(ref);
        p.setPen(QPen(kSelectColour, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 0, 0));
        p.fillRect(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle,
                   kSelectColour);
    }
}

void LayoutCanvas::PaintControl(QPainter& p, const DesignControl& c, bool selected) const {
    const QRectF r(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
    // One screen pixel in thousandths. Lines and boxes are 10 thousandths thick but not thinner
    // than this: at zoom 1.0 a pixel is 10.4 and wins, at 4.0 it is 2.6 and the 10 holds.
    const double hair = 1.0 / PixelsPerMil();
    switch (c.kind) {
    case ControlKind::Line:
        p.setPen(QPen(Qt::black, std::max(10.0, hair)));
        p.drawLine(r.topLeft(), r.bottomRight());
        return;
    case ControlKind::Box:
        p.setPen(QPen(Qt::black, std::max(10.0, hair)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    case ControlKind::Image:
        p.setPen(QPen(Qt::gray, hair));
        p.drawRect(r);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    default:
        if (!selected) {
            p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), hair, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        break;
    }
    const rt::print::FontSpec spec = c.font ? *c.font : kReportFont;
    p.setFont(rt::print::PaintFont(spec));
    QColor colour = QColor::fromRgb(static_cast<QRgb>(spec.color));
    if (c.kind == ControlKind::Field)
        colour = spec.color == rt::print::kBlack ? kFieldColour : colour;
    p.setPen(colour);
    const int align = (c.align == rt::print::Align::Center  ? Qt::AlignHCenter
                       : c.align == rt::print::Align::Right ? Qt::AlignRight
                                                            : Qt::AlignLeft) |
                      Qt::AlignTop;
    p.drawText(r, align | Qt::TextSingleLine, QString::fromStdString(Shown(c)));
}

void LayoutCanvas::mousePressEvent(QMouseEvent* e) {
    if (!model_ || e->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint at = e->position().toPoint();
    dragFrom_ = at;
    moved_ = false;
    // The edge grip is tried before any control, but not while a kind is armed, so that a click
    // near a lower edge still places the new control.
    if (const int edge = EdgeAt(at.y()); edge >= 0 && !armed_) {
        drag_ = Drag::Band;
        dragBand_ = edge;
        bandStart_ = model_->Band(edge).height;
        return;
    }
    const int band = BandAt(at.y());
    // A press on a strip or outside the bands only clears the selection; an armed kind waits for
    // the next click.
    if (band < 0 || at.y() < BandTop(band)) {
        model_->ClearSelection();
        update();
        return;
    }
    const Mils x = ToMils(at.x() - kMargin), y = ToMils(at.y() - BandTop(band));
    if (armed_) {
        model_->Add(band, *armed_, x, y);
        armed_.reset();
        Changed();
        return;
    }
    // The sizing square of a selected control wins over whatever lies under it.
    for (const ControlRef& ref : model_->Selection()) {
        const QRect r = ControlRect(ref);
        const QRect square(r.right() - kHandle, r.bottom() - kHandle, 2 * kHandle, 2 * kHandle);
        if (square.contains(at)) {
            // Without Ctrl only this control is sized, with it the whole selection. Select may
            // replace the list this loop walks, so the loop has to be left straight afterwards, as
            // the return below does.
            if (model_->Selection().size() > 1 && !(e->modifiers() & Qt::ControlModifier))
                model_->Select(ref);
            drag_ = Drag::Resize;
            model_->BeginDrag();
            update();
            return;
        }
    }
    const ControlRef hit = model_->HitTest(band, x, y);
    if (hit.index < 0) {
        model_->ClearSelection();
        update();
        return;
    }
    const bool add = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // With Ctrl or Shift, Select toggles, so the control may just have left the selection, and
    // then no drag starts. A plain press on a control already selected keeps the others, so that
    // the group can be dragged together.
    if (add)
        model_->Select(hit, true);
    else if (!model_->IsSelected(hit))
        model_->Select(hit);
    if (model_->IsSelected(hit)) {
        drag_ = Drag::Move;
        model_->BeginDrag();
    }
    update();
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (!model_)
        return;
    const QPoint at = e->position().toPoint();
    if (drag_ == Drag::None) {
        setCursor(EdgeAt(at.y()) >= 0 ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    // Distances run from the press, not from the previous event, so rounding does not add up over
    // a long drag.
    const Mils dx = ToMils(at.x() - dragFrom_.x()), dy = ToMils(at.y() - dragFrom_.y());
    switch (drag_) {
    case Drag::Move:
        model_->DragMove(dx, dy);
        break;
    case Drag::Resize:
        model_->DragResize(dx, dy);
        break;
    case Drag::Band:
        model_->SetBandHeight(dragBand_, bandStart_ + dy);
        Refresh();
        break;
    case Drag::None:
        break;
    }
    moved_ = true;
    update();
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (drag_ == Drag::None)
        return;
    mouseMoveEvent(e);
    drag_ = Drag::None;
    if (moved_)
        Changed();
}

void LayoutCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
    // The press above may have started a drag; ending it here keeps the release that follows from
    // moving the control.
    drag_ = Drag::None;
    if (model_ && model_->Selection().size() == 1 && properties_)
        properties_();
}

void LayoutCanvas::keyPressEvent(QKeyEvent* e) {
    if (!model_ || model_->Selection().empty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    const Mils step = model_->Step();
    Mils dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        model_->DeleteSelection();
        Changed();
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // With Shift, Right and Down enlarge the controls and Left and Up shrink them.
    if (e->modifiers() & Qt::ShiftModifier)
        model_->ResizeSelection(dx, dy);
    else
        model_->MoveSelection(dx, dy);
    Changed();
}

} // namespace rt::engine
