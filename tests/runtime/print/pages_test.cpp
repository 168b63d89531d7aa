// Pages kept on disk: what is read back is what was written, in any order,
// with faces still shared; only the page being filled stays in memory; and
// a disk that cannot take the pages keeps them in memory instead.
#include "runtime/print/pages.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <sys/resource.h>

namespace rt::print {
namespace {

Page Numbered(int n, const std::shared_ptr<const FontSpec>& font) {
    Page p;
    p.paper = n % 2 ? Paper::Letter() : Paper::A4();
    p.number = n;
    Item title;
    title.rect = {1000, 500 + n, 4000, 200};
    title.text = "Seite " + std::to_string(n) + " — Ø東京";
    title.font = font;
    title.align = Align::Right;
    title.rotation = n % 3 ? 0 : 90;
    title.filled = true;
    title.fill = 0x123456;
    p.items.push_back(title);
    Item box;
    box.kind = ItemKind::Box;
    box.rect = {-5, 0, 8500, 11000};
    box.penWidth = 15;
    box.penColor = 0xABCDEF;
    p.items.push_back(box);
    Item picture;
    picture.kind = ItemKind::Image;
    picture.text = "/covers/" + std::string(static_cast<size_t>(n % 50), 'x') + ".png";
    picture.ownSize = true;
    p.items.push_back(picture);
    Item plain; // a text in the default face
    plain.text = std::string();
    p.items.push_back(plain);
    return p;
}

void ExpectSame(const Page& got, const Page& want) {
    EXPECT_EQ(got.paper, want.paper);
    EXPECT_EQ(got.number, want.number);
    ASSERT_EQ(got.items.size(), want.items.size());
    for (size_t i = 0; i < want.items.size(); ++i) {
        const Item &g = got.items[i], &w = want.items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(g.kind, w.kind);
        EXPECT_EQ(g.rect, w.rect);
        EXPECT_EQ(g.text, w.text);
        EXPECT_EQ(g.font.get(), w.font.get()) << "the face object is shared again";
        EXPECT_EQ(g.align, w.align);
        EXPECT_EQ(g.rotation, w.rotation);
        EXPECT_EQ(g.filled, w.filled);
        EXPECT_EQ(g.fill, w.fill);
        EXPECT_EQ(g.penWidth, w.penWidth);
        EXPECT_EQ(g.penColor, w.penColor);
        EXPECT_EQ(g.ownSize, w.ownSize);
    }
}

TEST(PagesTest, PagesComeBackAsWrittenInAnyOrder) {
    const auto font = std::make_shared<const FontSpec>(FontSpec{"Arial", 8, true});
    constexpr int kCount = 600;
    Pages pages;
    for (int n = 1; n <= kCount; ++n) {
        pages.push_back(Numbered(n, font));
        // The page being filled can still be changed.
        pages.Last().items.front().text = "Seite " + std::to_string(n) + " — Ø東京";
        EXPECT_LE(pages.InMemory(), 1u);
    }
    ASSERT_EQ(pages.size(), static_cast<size_t>(kCount));
    std::vector<int> order(kCount);
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int n : order)
        ExpectSame(pages[static_cast<size_t>(n - 1)], Numbered(n, font));
    int seen = 0;
    for (const Page& p : pages)
        EXPECT_EQ(p.number, ++seen);
    EXPECT_EQ(seen, kCount);
    EXPECT_THROW((void)pages.at(kCount), std::out_of_range);

    // Moved, the pages and their file go along.
    Pages moved = std::move(pages);
    ExpectSame(moved.back(), Numbered(kCount, font));
    ExpectSame(moved[41], Numbered(42, font));
    const auto fonts = moved.TextFonts();
    EXPECT_EQ(fonts.size(), 2u);
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), font.get()), fonts.end());
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), nullptr), fonts.end());
}

// A reference to a page stays good while the next page is started and while
// a few others are read: drawing one page never sees it change under it.
TEST(PagesTest, AReferenceOutlivesTheNextPageAndAFewReads) {
    const auto font = std::make_shared<const FontSpec>();
    Pages pages;
    pages.push_back(Numbered(1, font));
    const Page& first = pages.back();
    pages.push_back(Numbered(2, font));
    for (size_t i = 1; i + 1 < Pages::kKept; ++i)
        pages.push_back(Numbered(static_cast<int>(i) + 2, font));
    for (size_t i = 1; i + 1 < Pages::kKept; ++i)
        (void)pages[i];
    ExpectSame(first, Numbered(1, font));
}

// Pages the disk cannot take stay in memory and read back the same.
TEST(PagesTest, ADiskThatCannotTakeThePagesKeepsThemInMemory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray was = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toUtf8());
    const auto font = std::make_shared<const FontSpec>();
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    small.rlim_cur = 3000; // room for a few pages
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Pages pages;
    for (int n = 1; n <= 100; ++n)
        pages.push_back(Numbered(n, font));
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    qputenv("TMPDIR", was);

    EXPECT_GT(pages.InMemory(), 50u);
    EXPECT_LT(pages.InMemory(), 100u) << "the first pages did fit";
    for (int n = 100; n >= 1; --n)
        ExpectSame(pages[static_cast<size_t>(n - 1)], Numbered(n, font));
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "the file has no name";
}

} // namespace
} // namespace rt::print
