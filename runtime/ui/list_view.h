// Internal to runtime/ui: its own sources (and their tests) include it, no other library.
// How a list box draws its format: cells with the column's data offset and colours, and a
// header that carries each group's text above the group's columns.
#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace rt {

// Draws a cell's text at the column's data offset from its justified edge, in the row's
// colours (the selected ones while the row is highlighted), cut only when it cannot fit.
class ListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// A header two lines high when the format has groups: a group's text spans its columns
// on the upper line, its columns' own headers sit on the lower one, and a column outside
// every group has both lines to itself.
class ListHeader : public QHeaderView {
public:
    explicit ListHeader(QWidget* parent);
    QSize sizeHint() const override;
    // Whether any column belongs to a group.
    bool HasGroups() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

private:
    QString GroupText(int logical) const;
    // The pixels the run of neighbouring sections with the same group as `logical` takes.
    QRect GroupRect(int logical, const QRect& rect) const;
};

} // namespace rt
