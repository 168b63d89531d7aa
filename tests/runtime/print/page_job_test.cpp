// PDF and printer output, checked with the poppler tools: page sizes, where
// texts land, copies and collate.
#include "runtime/print/fonts.h"
#include "runtime/print/page_job.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rt::print {
namespace {

// QGuiApplication keeps references to argc and argv, so both are static and outlive this call. The
// platform is chosen in the constructor, which is why the variable is set first; a value already
// in the environment wins. The object is made on the first call and never deleted.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "test_print";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QGuiApplication(argc, argv);
    return *app;
}

// Returns what the program wrote to standard output. A program that can't start, takes over 30
// seconds or exits with an error gives an empty string, so the caller's match then fails.
QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePoppler() {
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
           !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// The rectangle is left, top, width, height in 1/1000 inch: {1000, 3000, 6000, 200} starts one
// inch in and ends at 7000. The font is Arial 10 unless the caller replaces it.
Item TextItem(Rect r, std::string text, Align align = Align::Left) {
    Item it;
    it.kind = ItemKind::Text;
    it.rect = r;
    it.text = std::move(text);
    it.align = align;
    it.font = std::make_shared<FontSpec>(FontSpec{"Arial", 10});
    return it;
}

Page PageWith(Paper paper, int number, std::vector<Item> items) {
    Page p;
    p.paper = paper;
    p.number = number;
    p.items = std::move(items);
    return p;
}

struct Word {
    double xMin, yMin, xMax, yMax;
};

// Word boxes of one page, in points, by text.
std::map<QString, Word> WordsOf(const QString& pdf, int page) {
    // Equal first and last page numbers limit the output to one page, and the final "-" sends it
    // to standard output, where Tool reads it.
    const QString html = Tool(
        "pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    std::map<QString, Word> out;
    // Groups 1 to 4 are the box edges and group 5 is the text, which becomes the map's key.
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // A word found twice on the page keeps its last box, so tests that look up a place use
        // distinct words.
        out[m.captured(5)] = {m.captured(1).toDouble(), m.captured(2).toDouble(),
                              m.captured(3).toDouble(), m.captured(4).toDouble()};
    }
    return out;
}

// A point is 1/72 inch, so 1000 units make 72 points.
constexpr double kMilToPt = 72.0 / 1000.0;
// The tolerance for places: a tenth of a millimetre is about 0.28 points.
constexpr double kTenthMmInPt = 72.0 / 254.0;

class PageJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // A skip raised in SetUp keeps the test body from running, so the tests in this fixture
        // can call the tools without checking again.
        if (!HavePoppler())
            GTEST_SKIP() << "poppler-utils not installed";
        ASSERT_TRUE(dir_.isValid());
    }
    QTemporaryDir dir_;
};

TEST_F(PageJobTest, PdfKeepsPaperSizesAndTextPlaces) {
    const Pages pages = {
        PageWith(Paper::Letter(), 1,
                 {TextItem({1000, 1000, 3000, 200}, "Gödel"),
                  TextItem({1000, 3000, 6000, 200}, "Ærøskøbing", Align::Right)}),
        PageWith(Paper::A4(), 2, {TextItem({500, 9000, 2000, 200}, "Zürich")}),
    };
    const QString pdf = dir_.filePath("list.pdf");
    auto job = PageJob::ToPdf(pages, pdf, "Songs");
    int steps = 0;
    // Step returns true once the job is done. One nanosecond is too short for real work, so with
    // two pages at least one call must come back unfinished, and each call must still make
    // progress or this loop would not end.
    while (!job->Step(std::chrono::nanoseconds(1)))
        ++steps;
    EXPECT_GE(steps, 1) << "a tiny slice still sends one page a step";
    ASSERT_FALSE(job->Failed());

    const QString info = Tool("pdfinfo", {"-f", "1", "-l", "2", pdf});
    // Letter is 8.5 x 11 inches, times 72 points.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page\s+1 size:\s+612 x 792 pts)")))
        << info.toStdString();
    // A4 is about 595.28 x 841.89 points, so the pattern takes both the rounded and the cut-off
    // height.
    EXPECT_TRUE(
        info.contains(QRegularExpression(R"(Page\s+2 size:\s+595(\.\d+)? x 84[12](\.\d+)? pts)")))
        << info.toStdString();

    // A text's box starts at its control's left edge (ends at the right
    // edge when right-aligned) and its top at the control's top.
    auto words = WordsOf(pdf, 1);
    // Check first, because operator[] on a map would add a box of zeros for a missing word.
    ASSERT_TRUE(words.count("Gödel"));
    ASSERT_TRUE(words.count("Ærøskøbing"));
    EXPECT_NEAR(words["Gödel"].xMin, 1000 * kMilToPt, kTenthMmInPt);
    EXPECT_NEAR(words["Gödel"].yMin, 1000 * kMilToPt, kTenthMmInPt);
    // The right edge is 1000 + 6000 = 7000, which is 504 points.
    EXPECT_NEAR(words["Ærøskøbing"].xMax, 7000 * kMilToPt, kTenthMmInPt);
    EXPECT_NEAR(words["Ærøskøbing"].yMin, 3000 * kMilToPt, kTenthMmInPt);
    words = WordsOf(pdf, 2);
    EXPECT_NEAR(words["Zürich"].xMin, 500 * kMilToPt, kTenthMmInPt);
    EXPECT_NEAR(words["Zürich"].yMin, 9000 * kMilToPt, kTenthMmInPt);

    if (!QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
        const QString png = dir_.filePath("look");
        // pdftoppm adds the page number to the base name, hence "-1.png" below.
        Tool("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", pdf, png});
        EXPECT_TRUE(QFileInfo::exists(png + "-1.png"));
    }
}

// Fonts and measured widths are kept from page to page: a page that starts
// with the font the one before ended with still draws in it, and the same
// text in another font is measured anew.
TEST_F(PageJobTest, PagesKeepEachTextsFontAcrossTheJob) {
    const auto small = std::make_shared<FontSpec>(FontSpec{"Arial", 10});
    const auto big = std::make_shared<FontSpec>(FontSpec{"Arial", 24});
    // Replaces the font TextItem set. Items share the same two FontSpec objects, so one pointer
    // turns up on both pages.
    auto in = [](std::shared_ptr<FontSpec> font, Item it) {
        it.font = std::move(font);
        return it;
    };
    // Page 1 ends in the big font and page 2 begins with it. Each word is drawn once in each size,
    // so a width remembered by text alone would be wrong the second time.
    const Pages pages = {
        PageWith(Paper::Letter(), 1,
                 {in(small, TextItem({1000, 1000, 6000, 400}, "Gödel", Align::Right)),
                  in(big, TextItem({1000, 3000, 6000, 400}, "Zürich"))}),
        PageWith(Paper::Letter(), 2,
                 {in(big, TextItem({1000, 1000, 6000, 400}, "Gödel", Align::Right)),
                  in(small, TextItem({1000, 3000, 6000, 400}, "Zürich"))}),
    };
    const QString pdf = dir_.filePath("fonts.pdf");
    auto job = PageJob::ToPdf(pages, pdf, "Songs");
    ASSERT_TRUE(RunToEnd(*job));

    auto first = WordsOf(pdf, 1);
    auto second = WordsOf(pdf, 2);
    ASSERT_TRUE(first.count("Gödel") && first.count("Zürich"));
    ASSERT_TRUE(second.count("Gödel") && second.count("Zürich"));
    auto height = [](const Word& w) { return w.yMax - w.yMin; };
    // The sizes are 24 and 10 points, a ratio of 2.4, so asking for more than 2 leaves room for
    // rounding.
    EXPECT_GT(height(second["Gödel"]), 2 * height(first["Gödel"]));
    EXPECT_GT(height(first["Zürich"]), 2 * height(second["Zürich"]));
    // Both sizes must end at the same right edge. If the 24 point word were placed with the 10
    // point width, it would run past 7000.
    EXPECT_NEAR(first["Gödel"].xMax, 7000 * kMilToPt, kTenthMmInPt);
    EXPECT_NEAR(second["Gödel"].xMax, 7000 * kMilToPt, kTenthMmInPt);
}

TEST_F(PageJobTest, PrinterWithoutCopiesRepeatsPagesCollatedOrNot) {
    const Pages pages = {
        PageWith(Paper::Letter(), 1, {TextItem({1000, 1000, 2000, 200}, "one")}),
        PageWith(Paper::Letter(), 2, {TextItem({1000, 1000, 2000, 200}, "two")}),
    };
    struct Case {
        bool collate;
        std::vector<QString> order;
    };
    for (const Case& c :
         {Case{true, {"one", "two", "one", "two"}}, Case{false, {"one", "one", "two", "two"}}}) {
        SCOPED_TRACE(c.collate);
        const QString pdf = dir_.filePath(c.collate ? "c.pdf" : "n.pdf");
        // The printer writes to a PDF file, so the repeated pages can be counted and read back. It
        // is declared before the job and so outlives it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        auto job = PageJob::ToPrinter(pages, printer, 2, c.collate);
        ASSERT_TRUE(RunToEnd(*job));
        std::vector<QString> got;
        // Two pages in two copies give four sheets. Trimming removes the line ends and the form
        // feed pdftotext writes after the word.
        for (int p = 1; p <= 4; ++p)
            got.push_back(
                Tool("pdftotext", {"-f", QString::number(p), "-l", QString::number(p), pdf, "-"})
                    .trimmed());
        EXPECT_EQ(got, c.order);
        // The word boundary keeps a count such as 40 from matching.
        EXPECT_TRUE(Tool("pdfinfo", {pdf}).contains(QRegularExpression(R"(Pages:\s+4\b)")));
    }
}

// The plan lists page indexes from zero in the order they are sent. Collated repeats the whole
// run, otherwise each page repeats in place. Zero copies still gives one, and no pages gives an
// empty plan.
TEST(PlanCopies, OrdersPages) {
    EXPECT_EQ(PlanCopies(3, 2, true), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(PlanCopies(3, 2, false), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(PlanCopies(2, 0, false), (std::vector<int>{0, 1}));
    EXPECT_TRUE(PlanCopies(0, 3, true).empty());
}

// Needs the Liberation and DejaVu fonts on the machine. Names match whatever their case, and a
// face that is installed keeps its own name.
TEST(Fonts, NamedFacesDrawWithInstalledOnes) {
    App();
    EXPECT_EQ(InstalledFace("arial"), "Liberation Sans");
    EXPECT_EQ(InstalledFace("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(InstalledFace("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(InstalledFace("Courier New"), "Liberation Mono");
    EXPECT_EQ(InstalledFace("DejaVu Sans"), "DejaVu Sans");
    const QFont f = PaintFont(FontSpec{"Arial", 10, true});
    // QFontInfo tells which family Qt really uses, not the one asked for.
    EXPECT_EQ(QFontInfo(f).family(), "Liberation Sans");
    // 10 * 1000 / 72 is 138.9, rounded to 139.
    EXPECT_EQ(f.pixelSize(), 139); // 10 pt in 1/1000 inch
}

} // namespace
} // namespace rt::print
