// The one table model behind every list box: rows of a queue (or only the
// rows a page-loaded browse holds) shown through a list format: each column
// its queue field through its picture, justified, with row icons, cell
// colours, header texts and groups; widths come from dialog units.
#pragma once

#include "runtime/base/value.h"
#include "runtime/ui/listformat.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QHeaderView;

namespace rt {

// The rows a list shows. Fields are numbered from 1 as in the format; a
// field the row does not have reads as 0.
class ListRows {
public:
    virtual ~ListRows() = default;
    virtual int RowCount() const = 0;
    virtual Value Field(int row, int field) const = 0;
    // The text a cell shows in place of its field through the column's picture, for a value
    // the picture cannot stand for; nullopt: the picture shows the field.
    virtual std::optional<std::string> Shown(int /*row*/, int /*field*/) const {
        return std::nullopt;
    }
};

// A queue held whole in memory.
class QueueRows : public ListRows {
public:
    std::vector<std::vector<Value>> rows;

    int RowCount() const override { return static_cast<int>(rows.size()); }
    Value Field(int row, int field) const override;
};

class ListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        // Data offset (cells) or header offset (header), in pixels.
        OffsetRole = Qt::UserRole + 1,
        // Cell colours when the row is selected (from the 3rd and 4th colour field).
        SelectedForegroundRole,
        SelectedBackgroundRole,
        // Header: the text over the section's group; empty when it has none.
        GroupHeaderRole,
        // Header: the column's ListFlag bits.
        FlagsRole,
    };

    using DluToPixels = std::function<int(int dialogUnits)>;
    using PixelsToDlu = std::function<int(int pixels)>;
    using IconLoader = std::function<QIcon(const QString& name)>;
    using TextWidth = std::function<int(const QString& text)>;

    // Pixels between a cell's edge and its text, besides the column's offset.
    static constexpr int kTextMargin = 2;

    // `dluToPixels` turns horizontal dialog units of the list's font into pixels.
    explicit ListModel(DluToPixels dluToPixels, QObject* parent = nullptr);
    ~ListModel() override;

    // Sets the format the list shows; false (format unchanged) when the text
    // is not a format.
    bool SetFormat(std::string_view text, ListFormatError* error = nullptr);
    const ListFormat& Format() const { return format_; }
    std::string FormatText() const { return format_.Compose(); }

    // The rows shown; the model does not copy them. Row changes must go
    // through the calls below so that views follow.
    void SetRows(std::shared_ptr<const ListRows> rows);
    const ListRows* Rows() const { return rows_.get(); }
    // `change` alters the rows; the view is told around it.
    void InsertRows(int first, int count, const std::function<void()>& change);
    void RemoveRows(int first, int count, const std::function<void()>& change);
    void ResetRows(const std::function<void()>& change = {});
    void RowsChanged(int first, int last);

    // Row icons: an icon field holding a number shows the icon set for that
    // number; one holding a text shows the icon `loader` gives for the name.
    void SetIcon(int number, const QIcon& icon);
    void SetIconLoader(IconLoader loader);

    // Measures texts in the list's font. Our faces are not the ones the formats were
    // designed in: a column whose picture's widest value (WidestShownValue) does not fit
    // its designed width is made as wide as that value needs.
    void SetTextWidth(TextWidth measure);

    // The column's width: its designed width, or wider where its values need it.
    int ColumnWidthPixels(int column) const;

    // The present format after the user moved or resized the header's
    // sections; hidden sections are left out. A section still at its
    // designed pixel width keeps its designed width exactly.
    std::string PresentFormat(const QHeaderView& header, const PixelsToDlu& pixelsToDlu) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text a cell shows: its value through the column's picture.
    QString CellText(int row, int column) const;

private:
    struct Column;
    QVariant Colour(int row, int column, int which) const;

    DluToPixels dluToPixels_;
    ListFormat format_;
    std::vector<Column> columns_;
    std::shared_ptr<const ListRows> rows_;
    QHash<int, QIcon> icons_;
    IconLoader iconLoader_;
    TextWidth textWidth_;
    mutable QHash<QString, QIcon> loadedIcons_;
};

// A colour number of the window layer (0x00BBGGRR); negative and system
// colour numbers give no colour.
std::optional<QColor> ColourFromNumber(std::int64_t n);

} // namespace rt
