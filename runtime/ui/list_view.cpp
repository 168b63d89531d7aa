// How a list box draws its format: cells at their data offsets, and the group header line.
#include "runtime/ui/list_view.h"

#include "runtime/ui/listmodel.h"

#include <QApplication>
#include <QPainter>

namespace rt {

// Paints a list's cells and header from the roles and format of its ListModel. The delegate lets
// the style draw the row without its text, then draws the text itself, shifted by the column's
// offset. The header doubles its height when the format has groups and splits a grouped section:
// QHeaderView paints the lower half, and the upper half shows a clipped piece of the group's box.
// That box is worked out from the current visual order, so it follows columns that have been
// moved.
void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Taken while opt still holds the text, because the style lays the item out from what the
    // option contains.
    QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QString text = opt.text;
    const bool selected = opt.state & QStyle::State_Selected;
    if (selected) {
        // The colour goes into this option's own palette, ahead of drawControl, which fills the
        // row with it; an invalid value keeps the usual highlight.
        const QVariant background = index.data(ListModel::SelectedBackgroundRole);
        if (background.isValid())
            opt.palette.setColor(QPalette::Highlight, background.value<QColor>());
    }
    // The style draws the row (background, selection, icon, focus); the text is ours.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty())
        return;

    const int offset = index.data(ListModel::OffsetRole).toInt();
    const Qt::Alignment align = opt.displayAlignment;
    r.adjust(ListModel::kTextMargin, 0, -ListModel::kTextMargin, 0);
    // With an offset of 4, right-aligned text ends 4 pixels further left and left-aligned text
    // starts 4 further right; centred text ignores the offset.
    if (align & Qt::AlignRight)
        r.setRight(r.right() - offset);
    else if (!(align & Qt::AlignHCenter))
        r.setLeft(r.left() + offset);

    QColor colour;
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled)
            ? ((opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive)
            : QPalette::Disabled;
    if (selected) {
        const QVariant fore = index.data(ListModel::SelectedForegroundRole);
        colour = fore.isValid() ? fore.value<QColor>()
                                : opt.palette.color(group, QPalette::HighlightedText);
    } else {
        colour = opt.palette.color(group, QPalette::Text);
    }
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(colour);
    painter->setFont(opt.font);
    // In a column narrower than its margins and offset the width would be negative, so eliding
    // gets 0 instead.
    painter->drawText(r, static_cast<int>((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                      opt.fontMetrics.elidedText(text, Qt::ElideRight, std::max(0, r.width())));
    painter->restore();
}

ListHeader::ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

// Also false for no model or one of another type, so paintSection may use the ListModel once this
// holds.
bool ListHeader::HasGroups() const {
    const auto* m = qobject_cast<const ListModel*>(model());
    return m && !m->Format().groups.empty();
}

QSize ListHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (HasGroups())
        s.setHeight(s.height() * 2);
    return s;
}

QString ListHeader::GroupText(int logical) const {
    return model()->headerData(logical, Qt::Horizontal, ListModel::GroupHeaderRole).toString();
}

QRect ListHeader::GroupRect(int logical, const QRect& rect) const {
    // Reached only after paintSection has found a group, so the model is a ListModel and the group
    // is not null.
    const auto* m = qobject_cast<const ListModel*>(model());
    const ListGroup* group = m->Format().GroupOf(static_cast<std::size_t>(logical));
    const auto same = [&](int visual) {
        const int l = logicalIndex(visual);
        return l >= 0 && !isSectionHidden(l) &&
               m->Format().GroupOf(static_cast<std::size_t>(l)) == group;
    };
    // These are visual positions, widened both ways until a section is hidden or outside the
    // group. For members at 2 and 3, painting either one gives the run 2 to 3.
    int first = visualIndex(logical);
    int last = first;
    while (first > 0 && same(first - 1))
        --first;
    while (last + 1 < count() && same(last + 1))
        ++last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    return QRect(left, rect.top(), right - left, rect.height());
}

void ListHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    const auto* m = qobject_cast<const ListModel*>(model());
    const ListGroup* group =
        HasGroups() ? m->Format().GroupOf(static_cast<std::size_t>(logical)) : nullptr;
    if (!group) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    // With an odd height the lower half takes the spare pixel: 41 splits into 20 and 21.
    const int half = rect.height() / 2;
    const QRect upper(rect.left(), rect.top(), rect.width(), half);
    const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    painter->save();
    QHeaderView::paintSection(painter, lower, logical);
    painter->restore();

    // Each member paints its own part of the one box that spans the group.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    // The rectangle is the whole group's while the clip below is this section's, so text is placed
    // across the full span and the pieces meet.
    opt.rect = GroupRect(logical, upper);
    opt.section = logical;
    opt.text = GroupText(logical);
    opt.textAlignment = group->headerJust == 'R'   ? Qt::AlignRight | Qt::AlignVCenter
                        : group->headerJust == 'C' ? Qt::AlignHCenter | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.orientation = Qt::Horizontal;
    if (isEnabled())
        opt.state |= QStyle::State_Enabled;
    painter->save();
    painter->setClipRect(upper);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

} // namespace rt
