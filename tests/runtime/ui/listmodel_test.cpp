// The list model over a queue: columns through their pictures, icons, colours and rows.
#include "runtime/ui/listmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using rt::ListModel;
using rt::Value;

QApplication& App() {
    static int argc = 1;
    static char name[] = "test_uilists";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// 3 pixels for 2 dialog units.
int DluToPx(int dlu) {
    return dlu * 3 / 2;
}
int PxToDlu(int px) {
    return (px * 2 + 1) / 3;
}

std::shared_ptr<rt::QueueRows> Queue(std::vector<std::vector<Value>> rows) {
    auto q = std::make_shared<rt::QueueRows>();
    q->rows = std::move(rows);
    return q;
}

QString Text(const ListModel& m, int row, int column, int role = Qt::DisplayRole) {
    return m.data(m.index(row, column), role).toString();
}

Qt::Alignment Align(const QVariant& v) {
    return v.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
}

TEST(ListModel, ShowsEachColumnsFieldThroughItsPictureAndJustification) {
    ListModel m(DluToPx);
    ASSERT_TRUE(m.SetFormat("80L(2)|M~Artist~@s5@23R(2)|M~Time~C(0)@t4@35R(4)~Count~@n_9@"
                            "10L|@p(<)p@#7#"));
    m.SetRows(Queue({{"Abcdefgh", 20501, 1234567, "hidden", 0, 0, 3}, {"Zed", 0, 0}}));
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 4);
    EXPECT_EQ(Text(m, 0, 0), "Abcde");
    EXPECT_EQ(Text(m, 0, 1), "00:03:25");
    EXPECT_EQ(Text(m, 0, 2), "1,234,567");
    EXPECT_EQ(Text(m, 0, 3), "(3)");
    EXPECT_EQ(Text(m, 1, 0), "Zed");
    EXPECT_EQ(Text(m, 1, 3), m.CellText(1, 3)); // missing fields read as 0

    EXPECT_EQ(Align(m.data(m.index(0, 0), Qt::TextAlignmentRole)), Qt::AlignLeft);
    EXPECT_EQ(Align(m.data(m.index(0, 1), Qt::TextAlignmentRole)), Qt::AlignRight);
    EXPECT_EQ(m.data(m.index(0, 0), ListModel::OffsetRole).toInt(), 3);
    EXPECT_EQ(m.data(m.index(0, 2), ListModel::OffsetRole).toInt(), 6);

    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Artist");
    EXPECT_EQ(m.headerData(3, Qt::Horizontal).toString(), "");
    // The header's own justification, or the data's when it has none.
    EXPECT_EQ(Align(m.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignHCenter);
    EXPECT_EQ(Align(m.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignRight);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, ListModel::FlagsRole).toUInt(),
              rt::kListRightBorder | rt::kListResizable);
    EXPECT_EQ(m.ColumnWidthPixels(0), 120);

    // A text that is not a format leaves the list as it was.
    rt::ListFormatError error;
    EXPECT_FALSE(m.SetFormat("80L~Artist", &error));
    EXPECT_EQ(m.columnCount(), 4);
    EXPECT_FALSE(error.message.empty());
}

TEST(ListModel, IconAndColourFieldsFollowTheirColumn) {
    App();
    ListModel m(DluToPx);
    ASSERT_TRUE(m.SetFormat("13L(2)|I@s2@85L*I~Name~@s20@40L@s5@"));
    QPixmap red(4, 4);
    red.fill(Qt::red);
    m.SetIcon(2, QIcon(red));
    QStringList asked;
    m.SetIconLoader([&](const QString& name) {
        asked << name;
        QPixmap p(4, 4);
        p.fill(Qt::blue);
        return QIcon(p);
    });
    // Fields: 1 text, 2 icon | 3 name, 4-7 colours, 8 icon | 9 last.
    m.SetRows(Queue({
        {"", 2, "Alpha", 0x0000FF, -1, 0xFF0000, 0x00FF00, 0, "tail"},
        {"", 9, "Beta", -1, 0x123456, -1, -1, "~SmallTik.Ico", "end"},
        {"", "~SmallTik.Ico", "Gamma", std::int64_t{0x80000005}, 0, 0, 0, 0, ""},
    }));
    EXPECT_EQ(Text(m, 0, 1), "Alpha");
    EXPECT_EQ(Text(m, 0, 2), "tail");
    EXPECT_TRUE(m.data(m.index(0, 0), Qt::DecorationRole).canConvert<QIcon>());
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::DecorationRole).isValid()); // no icon 9
    EXPECT_FALSE(m.data(m.index(0, 2), Qt::DecorationRole).isValid());
    EXPECT_EQ(m.data(m.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(m.data(m.index(0, 1), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m.data(m.index(0, 1), ListModel::SelectedForegroundRole).value<QColor>(),
              QColor(0, 0, 255));
    EXPECT_EQ(m.data(m.index(0, 1), ListModel::SelectedBackgroundRole).value<QColor>(),
              QColor(0, 255, 0));
    EXPECT_EQ(m.data(m.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(0x56, 0x34, 0x12));
    EXPECT_FALSE(m.data(m.index(2, 1), Qt::ForegroundRole).isValid()); // a system colour
    EXPECT_FALSE(m.data(m.index(0, 1), Qt::DecorationRole).isValid()); // icon number 0
    // Icons by name are loaded once.
    EXPECT_TRUE(m.data(m.index(1, 1), Qt::DecorationRole).isValid());
    EXPECT_TRUE(m.data(m.index(2, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(asked, QStringList{"~SmallTik.Ico"});
}

TEST(ListModel, PresentFormatFollowsTheHeader) {
    App();
    const std::string designed = "[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~80L(2)|M~Artist~@s30@"
                                 "80L(2)|M~Title~@s30@";
    ListModel m(DluToPx);
    ASSERT_TRUE(m.SetFormat(designed));
    m.SetRows(Queue({{1, 2, "a", "b"}}));
    QTableView view;
    view.setModel(&m);
    QHeaderView* h = view.horizontalHeader();
    h->setMinimumSectionSize(1);
    for (int c = 0; c < m.columnCount(); ++c)
        h->resizeSection(c, m.ColumnWidthPixels(c));
    // The header keeps a readable height whatever the column widths.
    EXPECT_GE(h->sizeHint().height(), view.fontMetrics().height());
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, ListModel::GroupHeaderRole).toString(), "Track");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal, ListModel::GroupHeaderRole).toString(), "");

    // Untouched, or with widths that only round differently: the same text.
    EXPECT_EQ(m.PresentFormat(*h, PxToDlu), designed);
    h->moveSection(3, 0);
    EXPECT_EQ(m.PresentFormat(*h, PxToDlu), "80L(2)|M~Title~@s30@#4#[10L|@p(<)p@#1#24L(1)|M@n3@]"
                                            "(25)|M~Track~80L(2)|M~Artist~@s30@");
    h->resizeSection(3, 121);
    h->hideSection(2);
    EXPECT_EQ(m.PresentFormat(*h, PxToDlu),
              "81L(2)|M~Title~@s30@#4#[10L|@p(<)p@#1#24L(1)|M@n3@](25)|M~Track~");
}

// Our face is wider than the one the formats were designed in: a column whose values take
// a set form is as wide as its widest value needs, and a text column keeps its width.
TEST(ListModel, ColumnsWidenToTheirWidestValue) {
    App();
    const std::string designed = "[10L|@p(<)p@24L(1)|M@n3@](25)|M~Track~80L(2)|M~Artist~@s30@"
                                 "23R(2)|M~Time~C(0)@t4b@46R(2)|M~Release Date~C(0)@d2@";
    ListModel m(DluToPx);
    ASSERT_TRUE(m.SetFormat(designed));
    // Six pixels a character: the offset, the text and a margin each side must fit.
    m.SetTextWidth([](const QString& text) { return 6 * static_cast<int>(text.size()); });
    const int margins = 2 * ListModel::kTextMargin;
    const struct {
        int column;
        int pixels;
    } cases[] = {
        {0, 18 + margins},     // "(0)" needs more than 10 units
        {1, 36},               // "000" fits 24 units
        {2, 120},              // text is never widened
        {3, 3 + 48 + margins}, // "00:00:00" behind its offset of 2 units
        {4, 69},               // "00/00/0000" fits 46 units
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.ColumnWidthPixels(c.column), c.pixels) << "column " << c.column;

    // A widened column the user left alone keeps its designed width in the format.
    QTableView view;
    view.setModel(&m);
    QHeaderView* h = view.horizontalHeader();
    h->setMinimumSectionSize(1);
    for (int c = 0; c < m.columnCount(); ++c)
        h->resizeSection(c, m.ColumnWidthPixels(c));
    EXPECT_EQ(m.PresentFormat(*h, PxToDlu), designed);
}

TEST(ListModel, ViewsFollowRowChanges) {
    ListModel m(DluToPx);
    ASSERT_TRUE(m.SetFormat("80L~Artist~@s20@"));
    auto q = Queue({{"a"}, {"b"}});
    m.SetRows(q);
    std::vector<std::pair<int, int>> inserted, removed;
    QObject::connect(&m, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         inserted.push_back({first, last});
                     });
    QObject::connect(&m, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) {
                         removed.push_back({first, last});
                     });
    int changed = 0;
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&] { ++changed; });

    m.InsertRows(1, 2, [&] { q->rows.insert(q->rows.begin() + 1, {{"x"}, {"y"}}); });
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(Text(m, 2, 0), "y");
    m.RemoveRows(0, 1, [&] { q->rows.erase(q->rows.begin()); });
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(m.rowCount(), 3);
    q->rows[0][0] = "z";
    m.RowsChanged(0, 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Text(m, 0, 0), "z");
    m.ResetRows([&] { q->rows.clear(); });
    EXPECT_EQ(m.rowCount(), 0);
}

} // namespace
