// The one table model behind every list box.
#include "runtime/ui/listmodel.h"

#include "runtime/base/picture.h"

#include <QHeaderView>
#include <algorithm>

namespace rt {

namespace {

// Shows rows through a list format and turns a rearranged header back into format text. SetFormat
// derives a queue field number, a picture and a widest text for each format column; cell reads
// then go from the view through data to the row object by that field number. Colours and the icon
// sit in the fields after the value. The model only reads the shared row object, so row changes
// belong inside InsertRows, RemoveRows or ResetRows, which bracket them with Qt's signals.
// PresentFormat compares section sizes with ColumnWidthPixels, so header sections must be sized by
// that same method.
Qt::Alignment AlignmentOf(char just) {
    switch (just) {
    case 'R':
    case 'D':
        return Qt::AlignRight | Qt::AlignVCenter;
    case 'C':
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString Trimmed(const std::string& s) {
    // The column's justification places the text, so the blanks a picture
    // pads with would only push it off its edge.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed();
}

} // namespace

// Rows count from 0 and fields from 1, so field 1 is the first element. Rows may differ in length:
// a row or field out of range gives a default Value rather than a read past the end.
Value QueueRows::Field(int row, int field) const {
    if (row < 0 || row >= RowCount() || field < 1)
        return Value();
    const std::vector<Value>& r = rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(field) <= r.size() ? r[static_cast<std::size_t>(field) - 1]
                                                       : Value();
}

std::optional<QColor> ColourFromNumber(std::int64_t n) {
    if (n < 0 || n > 0xFFFFFF)
        return std::nullopt;
    // Red is the low byte: 0x0080FF gives red 255, green 128 and blue 0.
    return QColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                  static_cast<int>((n >> 16) & 0xFF));
}

// Worked out once in SetFormat, so that painting a cell parses no picture. Entry i belongs to
// format_.columns[i]; the two lists must always be replaced together, since the methods below use
// one index for both.
struct ListModel::Column {
    int field = 1; // the value's queue field; colours and icon follow it
    std::string picture;
    std::optional<Picture> parsed;
    QString widest; // the widest value shown, when the picture sets its form
};

ListModel::ListModel(DluToPixels dluToPixels, QObject* parent)
    : QAbstractTableModel(parent), dluToPixels_(std::move(dluToPixels)) {}

// Defined here because the header only declares Column, and destroying columns_ needs the complete
// type.
ListModel::~ListModel() = default;

// Parses before touching any member, so a refused text leaves the format, the columns and the
// views as they were. The replacement runs inside a model reset because the number of columns and
// the content of every cell may change.
bool ListModel::SetFormat(std::string_view text, ListFormatError* error) {
    std::optional<ListFormat> f = ListFormat::Parse(text, error);
    if (!f)
        return false;
    beginResetModel();
    format_ = std::move(*f);
    const std::vector<int> fields = format_.FieldNumbers();
    columns_.assign(format_.columns.size(), Column{});
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        columns_[i].field = fields[i];
        columns_[i].picture = format_.columns[i].picture.value_or("");
        columns_[i].parsed = ParsePicture(columns_[i].picture);
        columns_[i].widest =
            QString::fromStdString(WidestShownValue(columns_[i].picture)).trimmed();
    }
    endResetModel();
    return true;
}

void ListModel::SetRows(std::shared_ptr<const ListRows> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The change must add exactly count rows at index first, because Qt checks nothing and views rely
// on the announced range: first 2 and count 5 announce rows 2 to 6. With a count of zero or less
// the change still runs, but no signal is sent.
void ListModel::InsertRows(int first, int count, const std::function<void()>& change) {
    if (count <= 0) {
        if (change)
            change();
        return;
    }
    beginInsertRows(QModelIndex(), first, first + count - 1);
    if (change)
        change();
    endInsertRows();
}

// The rows must still be there when the removal is announced, so the caller must take them out
// inside change and not beforehand.
void ListModel::RemoveRows(int first, int count, const std::function<void()>& change) {
    if (count <= 0) {
        if (change)
            change();
        return;
    }
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    if (change)
        change();
    endRemoveRows();
}

void ListModel::ResetRows(const std::function<void()>& change) {
    beginResetModel();
    if (change)
        change();
    endResetModel();
}

// For new values in existing rows, both ends included; a different number of rows needs one of the
// calls above. Without columns there is no valid last cell to name.
void ListModel::RowsChanged(int first, int last) {
    if (first > last || columns_.empty())
        return;
    emit dataChanged(index(first, 0), index(last, static_cast<int>(columns_.size()) - 1));
}

void ListModel::SetIcon(int number, const QIcon& icon) {
    icons_.insert(number, icon);
    if (rowCount() > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DecorationRole});
}

void ListModel::SetIconLoader(IconLoader loader) {
    iconLoader_ = std::move(loader);
    // Icons kept under a name came from the previous loader and must not outlive it.
    loadedIcons_.clear();
}

void ListModel::SetTextWidth(TextWidth measure) {
    textWidth_ = std::move(measure);
}

// Takes the larger of the designed width and the room for the widest value. If a unit is 2 pixels,
// width 20 and offset 2 with a widest text of 45 pixels give max(40, 4 + 45 + 2 * 2) = 53. Without
// a measuring function or a widest text, the designed width stands.
int ListModel::ColumnWidthPixels(int column) const {
    if (column < 0 || column >= columnCount())
        return 0;
    const ListColumn& f = format_.columns[static_cast<std::size_t>(column)];
    const auto px = [this](int dlu) { return dluToPixels_ ? dluToPixels_(dlu) : dlu; };
    const int designed = px(f.width);
    const QString& widest = columns_[static_cast<std::size_t>(column)].widest;
    if (!textWidth_ || widest.isEmpty())
        return designed;
    const int needed = px(f.offset.value_or(0)) + textWidth_(widest) + 2 * kTextMargin;
    return std::max(designed, needed);
}

// Walks the sections in visual order, which becomes the column order of the new text. A section
// still as wide as ColumnWidthPixels says keeps its stored width, even where that width was raised
// to fit the values: a column designed as 20 units but shown at 53 pixels is still written as 20.
std::string ListModel::PresentFormat(const QHeaderView& header,
                                     const PixelsToDlu& pixelsToDlu) const {
    std::vector<ColumnPlacement> placements;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical < 0 || logical >= columnCount() || header.isSectionHidden(logical))
            continue;
        const int px = header.sectionSize(logical);
        int dlu = format_.columns[static_cast<std::size_t>(logical)].width;
        // Pixels to dialog units and back need not meet: only a real resize
        // may change the stored width.
        if (px != ColumnWidthPixels(logical))
            dlu = pixelsToDlu ? pixelsToDlu(px) : px;
        placements.push_back({static_cast<std::size_t>(logical), dlu});
    }
    return ComposeArranged(format_, placements);
}

// A valid parent means a cell, and cells of a flat table have no children; a tree view asks this
// for its rows too.
int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !rows_ ? 0 : rows_->RowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// The row object's own text wins over the picture; the picture comes next, and a column whose
// picture did not parse shows the plain value.
QString ListModel::CellText(int row, int column) const {
    if (!rows_ || column < 0 || column >= columnCount())
        return {};
    const Column& c = columns_[static_cast<std::size_t>(column)];
    if (std::optional<std::string> shown = rows_->Shown(row, c.field))
        return Trimmed(*shown);
    const Value v = rows_->Field(row, c.field);
    if (c.parsed)
        return Trimmed(rt::Format(v, *c.parsed));
    return Trimmed(v.ToText());
}

// Checks no bounds itself: data has done so before calling. The four colours follow the value, so
// a column showing field 3 reads which 0 to 3 from fields 4 to 7.
QVariant ListModel::Colour(int row, int column, int which) const {
    const ListColumn& f = format_.columns[static_cast<std::size_t>(column)];
    if (!f.Has(kListColours))
        return {};
    const int field = columns_[static_cast<std::size_t>(column)].field + 1 + which;
    if (const auto colour = ColourFromNumber(rows_->Field(row, field).ToInt()))
        return *colour;
    return {};
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !rows_ || index.column() >= columnCount() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    const ListColumn& f = format_.columns[static_cast<std::size_t>(column)];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(f.just));
    case OffsetRole:
        return dluToPixels_ ? dluToPixels_(f.offset.value_or(0)) : f.offset.value_or(0);
    case Qt::ForegroundRole:
        return Colour(row, column, 0);
    case Qt::BackgroundRole:
        return Colour(row, column, 1);
    case SelectedForegroundRole:
        return Colour(row, column, 2);
    case SelectedBackgroundRole:
        return Colour(row, column, 3);
    case Qt::DecorationRole: {
        if (!f.Has(kListIcon))
            return {};
        // The icon comes after the colours when there are any: for a value in field 3 it is field
        // 8 with colours and field 4 without, in step with ListColumn::FieldCount.
        const int field =
            columns_[static_cast<std::size_t>(column)].field + (f.Has(kListColours) ? 5 : 1);
        const Value v = rows_->Field(row, field);
        // A text that is not blank is an icon name; a blank text goes on to the lookup by number
        // below.
        if (v.IsText() && !QString::fromStdString(v.Text()).trimmed().isEmpty()) {
            const QString name = QString::fromStdString(v.Text()).trimmed();
            if (!iconLoader_)
                return {};
            // Each name is asked of the loader once. A null icon is kept as well, so a name
            // without an image is not searched for again at every repaint.
            auto it = loadedIcons_.find(name);
            if (it == loadedIcons_.end())
                it = loadedIcons_.insert(name, iconLoader_(name));
            return it->isNull() ? QVariant() : QVariant(*it);
        }
        const auto it = icons_.find(static_cast<int>(v.ToInt()));
        return it == icons_.end() ? QVariant() : QVariant(*it);
    }
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const std::size_t i = static_cast<std::size_t>(section);
    const ListColumn& f = format_.columns[i];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(f.header.value_or(""));
    // A header written without its own justification follows the data's.
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(f.headerJust ? f.headerJust : f.just));
    case OffsetRole: {
        // The offset comes from the same place as the justification above: the header's own when
        // it has one, otherwise the data's, so that header and cells line up.
        const int dlu = f.headerJust ? f.headerOffset.value_or(0) : f.offset.value_or(0);
        return dluToPixels_ ? dluToPixels_(dlu) : dlu;
    }
    // No size hint: a hint replaces the header's own height (a height of -1 drew a header
    // 0 pixels high); the list control sizes each section from the format itself.
    case GroupHeaderRole: {
        const ListGroup* g = format_.GroupOf(i);
        return QString::fromStdString(g ? g->header.value_or("") : "");
    }
    case FlagsRole:
        return f.flags;
    default:
        return {};
    }
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace rt
