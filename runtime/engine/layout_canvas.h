// The layout editor's canvas: a thin view over LayoutModel.
//
// The bands are drawn top to bottom, each under a strip with its name, at the zoom chosen
// (1.0: an inch is 96 pixels). The mouse selects controls (Ctrl or Shift adds to the
// selection), drags them, drags the square at a selected control's lower right corner to
// size it, and drags a band's lower edge to set its height. With a kind armed, a click in a
// band places a new control of that kind there. The arrow keys move the selection by one
// step, with Shift they size it; Delete removes it; a double click asks for the properties.
#pragma once

#include "runtime/engine/layout_model.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace rt::engine {

class LayoutCanvas : public QWidget {
public:
    static constexpr int kStrip = 16;   // pixels of a band's name strip
    static constexpr int kMargin = 8;   // pixels around the bands
    static constexpr int kHandle = 6;   // pixels of the sizing square
    static constexpr int kEdgeGrip = 3; // pixels either side of a band's lower edge

    explicit LayoutCanvas(QWidget* parent = nullptr);

    // The model shown (none: an empty canvas); the canvas does not own it.
    void SetModel(LayoutModel* model);
    LayoutModel* Model() const { return model_; }
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    // The next click in a band places a control of this kind (nullopt: none armed).
    void Arm(std::optional<ControlKind> kind) { armed_ = kind; }
    std::optional<ControlKind> Armed() const { return armed_; }

    // Called after every change the user made to the model, and on a double click.
    void OnChanged(std::function<void()> f) { changed_ = std::move(f); }
    void OnProperties(std::function<void()> f) { properties_ = std::move(f); }

    // Where things are, in the canvas's pixels (tests drive the mouse through these).
    int BandTop(int band) const; // the band's first pixel row, under its strip
    int BandBottom(int band) const;
    QPoint ToPixels(int band, Mils x, Mils y) const;
    QRect ControlRect(ControlRef ref) const;
    Mils ToMils(int pixels) const;

    // Lays the canvas out again after the model changed behind its back.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum class Drag { None, Move, Resize, Band };
    double PixelsPerMil() const;
    int Pixels(Mils m) const;
    // The band a pixel row falls in (its strip included), or -1.
    int BandAt(int y) const;
    // The band whose lower edge is under the row, or -1.
    int EdgeAt(int y) const;
    void PaintControl(QPainter& p, const DesignControl& c, bool selected) const;
    void Changed();

    LayoutModel* model_ = nullptr;
    double zoom_ = 1.0;
    std::optional<ControlKind> armed_;
    std::function<void()> changed_, properties_;
    Drag drag_ = Drag::None;
    QPoint dragFrom_;
    int dragBand_ = -1;
    Mils bandStart_ = 0;
    bool moved_ = false;
};

} // namespace rt::engine
