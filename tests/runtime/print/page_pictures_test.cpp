// Wrapped texts, landscape pages and pictures (a hand-made metafile among
// them), drawn by the painter and written to PDF, read back with the poppler
// tools.
#include "runtime/print/page_job.h"
#include "runtime/print/page_painter.h"
#include "runtime/print/pictures.h"
#include "runtime/print/text_measure.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rt::print {
namespace {

// A process may hold just one QGuiApplication, so one is made only if there is none yet. It keeps
// references to argc and argv, so they are static, and the platform variable must be set before it
// is constructed.
void App() {
    static int argc = 1;
    static char name[] = "test_pdf_writer";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// An empty string stands for every kind of failure: no such program, no end within 30 seconds, or
// an exit code other than 0.
QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A metafile of one inch square holding a red square from (360, 360) to
// (1080, 1080) twips: a quarter inch in from each side.
QByteArray RedSquareMetafile() {
    QByteArray out;
    // The format is made of 16-bit little-endian words: 0x020B goes out as 0B 02. A dword is
    // written low word first.
    auto word = [&](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    auto dword = [&](unsigned v) {
        word(int(v & 0xFFFF));
        word(int(v >> 16));
    };
    // Placeable header: key, handle, box 0 0 1440 1440, 1440 units an inch.
    const int head[] = {0xCDD7, 0x9AC6, 0, 0, 0, 1440, 1440, 1440, 0, 0};
    // The header ends with a checksum, the XOR of the ten words before it, so a change to the box
    // or the units carries through by itself.
    int sum = 0;
    for (int w : head)
        sum ^= w;
    for (int w : head)
        word(w);
    word(sum);
    // Parameters are listed in the order they stand in the file, which is the reverse of the
    // drawing call's arguments.
    struct Record {
        int function;
        std::vector<int> params;
    };
    // Objects are numbered in the order they are created: the brush is 0 and the pen is 1, and the
    // SelectObject records use those numbers. Moving a create record means changing them too.
    const std::vector<Record> records = {
        {0x020B, {0, 0}},                 // SetWindowOrg
        {0x020C, {1440, 1440}},           // SetWindowExt
        {0x02FC, {0, 0x00FF, 0, 0}},      // CreateBrushIndirect: solid, red, no hatch
        {0x012D, {0}},                    // SelectObject
        {0x02FA, {5, 0, 0, 0, 0}},        // CreatePenIndirect: no pen
        {0x012D, {1}},                    // SelectObject
        {0x041B, {1080, 1080, 360, 360}}, // Rectangle: bottom, right, top, left
        {0x0000, {}},                     // end
    };
    // Sizes count words, not bytes. The header takes 9, and each record takes 3 of its own (two
    // for its size, one for the function) plus its parameters. Here that is 9 + 8 * 3 + 19 = 52 in
    // all, and the biggest record is the pen with 3 + 5 = 8.
    unsigned words = 9, biggest = 0;
    for (const auto& r : records) {
        words += 3 + unsigned(r.params.size());
        biggest = std::max(biggest, 3 + unsigned(r.params.size()));
    }
    // These are the 9 header words. The 2 is the number of objects, one brush and one pen, and
    // must grow if the records create more.
    word(1), word(9), word(0x0300), dword(words), word(2), dword(biggest), word(0);
    for (const auto& r : records) {
        dword(3 + unsigned(r.params.size()));
        word(r.function);
        for (int p : r.params)
            word(p);
    }
    return out;
}

class PagePictures : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir_.isValid());
    }
    void NeedPoppler() {
        for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << "poppler-utils not installed";
        }
    }
    // The QFile closes when it goes out of scope, so the bytes are on disk before a caller opens
    // the returned path.
    QString File(const char* name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Each call writes the same out.pdf, so a result has to be read before the next one is made.
    QString Pdf(const Pages& pages) {
        const QString pdf = dir_.filePath("out.pdf");
        auto job = PageJob::ToPdf(pages, pdf, "Pictures");
        EXPECT_TRUE(RunToEnd(*job));
        return pdf;
    }
    // At 100 dots an inch: a pixel is 10/1000 inch.
    QImage Render(const QString& pdf) {
        const QString base = dir_.filePath("look");
        // -singlefile renders one page and leaves the page number out of the name, so the picture
        // is look.png.
        Tool("pdftoppm", {"-png", "-r", "100", "-singlefile", pdf, base});
        return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    }
    // Paper sizes are in 1/1000 inch, so a tenth gives the same 100 dots an inch as Render: Letter
    // becomes 850 x 1100 pixels. A new QImage holds undefined pixels, so it is filled before
    // painting.
    static QImage Paint(const Page& page) {
        QImage img(page.paper.width / 10, page.paper.height / 10, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        PaintPage(p, page, 0.1);
        return img;
    }
    QTemporaryDir dir_;
};

// The file's path travels in the item's text. With ownSize a side of 0 is taken from the picture
// itself; without it the rectangle is used as given.
Item Picture(const QString& file, Rect r, bool ownSize = true) {
    Item it;
    it.kind = ItemKind::Image;
    it.rect = r;
    it.text = file.toStdString();
    it.ownSize = ownSize;
    return it;
}

Page Letter(std::vector<Item> items, Paper paper = Paper::Letter()) {
    Page p;
    p.paper = paper;
    p.number = 1;
    p.items = std::move(items);
    return p;
}

// The red pixels' bounding box, in pixels.
QRect RedBox(const QImage& img) {
    // Grows from an empty rectangle by each red pixel, so a picture without red gives an empty
    // box. The limits let slightly changed JPEG colours through but leave out edge pixels blended
    // half with white.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(PagePictures, AMetafileReadsAtItsOwnSize) {
    const QImage img = ReadPicture(File("square.wmf", RedSquareMetafile()).toStdString());
    ASSERT_FALSE(img.isNull());
    // 1440 units at 1440 an inch make one inch, or 1000.
    const QSizeF own = PictureSize(img);
    EXPECT_NEAR(own.width(), 1000, 10);
    EXPECT_NEAR(own.height(), 1000, 10);
    const QColor middle = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_EQ(middle.red(), 255);
    EXPECT_EQ(middle.green(), 0);
    // Pixel (2, 2) lies in the quarter inch margin around the square.
    const QColor corner = img.pixelColor(2, 2);
    EXPECT_FALSE(corner.red() == 255 && corner.green() == 0) << "the margin is not red";
}

TEST_F(PagePictures, PicturesTakeTheGivenSidesAndKeepTheirOwnForTheRest) {
    NeedPoppler();
    const QString wmf = File("square.wmf", RedSquareMetafile());
    QImage png(100, 50, QImage::Format_RGB32); // 1 x 0.5 inch at 100 dots an inch
    png.fill(QColor(255, 0, 0));
    // Qt stores whole dots per metre: 100 / 0.0254 is 3937.008, and adding 0.5 before the cut
    // rounds it to 3937.
    png.setDotsPerMeterX(int(100 / 0.0254 + 0.5));
    png.setDotsPerMeterY(int(100 / 0.0254 + 0.5));
    const QString pngFile = dir_.filePath("red.png");
    ASSERT_TRUE(png.save(pngFile));
    struct Case {
        const char* what;
        Item item;
        QRect red; // in pixels of 1/100 inch
    };
    // A given side does not scale the other: a height of 2000 leaves the width at 100 pixels. The
    // metafile's red starts a quarter inch inside its place, so x is (2000 + 250) / 10 = 225 and y
    // is (3000 + 250) / 10 = 325, and it is half an inch wide.
    const Case cases[] = {
        {"own size", Picture(pngFile, {1000, 1000, 0, 0}), {100, 100, 100, 50}},
        {"width given", Picture(pngFile, {1000, 1000, 2000, 0}), {100, 100, 200, 50}},
        {"height given", Picture(pngFile, {1000, 1000, 0, 2000}), {100, 100, 100, 200}},
        {"rectangle", Picture(pngFile, {1000, 1000, 500, 500}, false), {100, 100, 50, 50}},
        {"metafile", Picture(wmf, {2000, 3000, 0, 0}), {225, 325, 50, 50}},
    };
    for (const Case& c : cases) {
        const Page page = Letter({c.item});
        // Both outputs must meet the same numbers, so print and preview cannot drift apart.
        for (const auto& [how, img] :
             {std::pair{"pdf", Render(Pdf(Pages{Letter({c.item})}))}, {"painter", Paint(page)}}) {
            const QRect red = RedBox(img);
            EXPECT_NEAR(red.x(), c.red.x(), 1) << c.what << " " << how;
            EXPECT_NEAR(red.y(), c.red.y(), 1) << c.what << " " << how;
            // Each edge may be off by a pixel, so a length may be off by two.
            EXPECT_NEAR(red.width(), c.red.width(), 2) << c.what << " " << how;
            EXPECT_NEAR(red.height(), c.red.height(), 2) << c.what << " " << how;
        }
    }
}

TEST_F(PagePictures, ABigPhotoDrawnSmallIsDecodedSmallAndKeepsItsSize) {
    QImage photo(1600, 800, QImage::Format_RGB32); // 8 x 4 inches at 200 dots an inch
    photo.fill(QColor(255, 0, 0));
    photo.setDotsPerMeterX(int(200 / 0.0254 + 0.5));
    photo.setDotsPerMeterY(int(200 / 0.0254 + 0.5));
    const QString file = dir_.filePath("photo.jpg");
    ASSERT_TRUE(photo.save(file, "JPG"));
    // The size is the number of pixels needed. The result may be larger than asked, but at most a
    // quarter of the photo's 1600, and not smaller than 150, which would blur it.
    const QImage small = ReadPicture(file.toStdString(), QSize(150, 75));
    EXPECT_LE(small.width(), 400);
    EXPECT_GE(small.width(), 150);
    // The size in inches must survive the smaller decoding: 400 pixels at the file's 200 dots an
    // inch would measure just 2 inches instead of 8.
    EXPECT_NEAR(PictureSize(small).width(), 8000, 20);
    EXPECT_NEAR(PictureSize(file.toStdString()).height(), 4000, 20);
    EXPECT_EQ(ReadPicture(file.toStdString()).width(), 1600) << "the printer's is whole";
    // Drawn on a preview at a tenth, it stands where and as large as designed.
    const Page page = Letter({Picture(file, {500, 500, 0, 0})});
    const QRect red = RedBox(Paint(page));
    // 8000 wide at a tenth is 800 pixels. Starting at 500, the photo ends at 8500, exactly the
    // edge of Letter paper, so nothing is cut off.
    EXPECT_NEAR(red.width(), 800, 2);
    EXPECT_NEAR(red.height(), 400, 2);
}

TEST_F(PagePictures, AMissingOrBrokenPictureLeavesAnEmptyPlace) {
    NeedPoppler();
    const QString broken = File("broken.jpg", "not a picture at all");
    // One path does not exist and the other holds bytes that are no picture. Both read as a null
    // image, and Pdf still expects the job to run to its end.
    for (const QString& file : {dir_.filePath("missing.gif"), broken}) {
        EXPECT_TRUE(ReadPicture(file.toStdString()).isNull());
        const Page page = Letter({Picture(file, {1000, 1000, 0, 0})});
        EXPECT_TRUE(RedBox(Paint(page)).isEmpty());
        EXPECT_TRUE(
            RedBox(Render(Pdf(Pages{Letter({Picture(file, {1000, 1000, 0, 0})})}))).isEmpty());
    }
}

TEST_F(PagePictures, ALandscapePageIsElevenInchesWide) {
    NeedPoppler();
    Item word;
    word.kind = ItemKind::Text;
    // The word spans 10000 to 10900, which fits a page 11000 wide but lies wholly outside an
    // upright one of 8500.
    word.rect = {10000, 8000, 900, 300};
    word.text = "Corner";
    const QString pdf = Pdf(Pages{Letter({word}, Paper::LetterLandscape())});
    // 11 x 8.5 inches times 72 points.
    EXPECT_TRUE(Tool("pdfinfo", {pdf}).contains(QRegularExpression("Page size:\\s+792 x 612")));
    const QString words = Tool("pdftotext", {"-bbox", pdf, "-"});
    static const QRegularExpression re(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>Corner<)re");
    const auto m = re.match(words);
    ASSERT_TRUE(m.hasMatch()) << words.toStdString();
    // Turns points back into 1/1000 inch: 720 points are 10000.
    EXPECT_NEAR(m.captured(1).toDouble() * 1000 / 72, 10000, 20);
    EXPECT_NEAR(m.captured(2).toDouble() * 1000 / 72, 8000, 60);
}

TEST_F(PagePictures, WrappedTextBreaksAlikeInPdfAndOnThePainter) {
    NeedPoppler();
    Item text;
    text.kind = ItemKind::Text;
    text.font = std::make_shared<FontSpec>(FontSpec{"Arial", 20});
    text.wrap = true;
    text.align = Align::Right;
    // The rectangle is 3000 wide, so the long runs must wrap, and 1500 high, too low for all the
    // lines at 20 points.
    text.rect = {1000, 1000, 3000, 1500};
    text.text = "Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota Kappa\r\nLambda\r\nMu Nu Xi "
                "Omicron Pi Rho Sigma Tau Upsilon Phi Chi Psi Omega";
    // LayOutWrapped stops at the rectangle's bottom, while WrapLines knows just the width and
    // returns every line. The second check proves that the text really is cut, without which the
    // later ones on the bottom edge would show nothing.
    const auto lines = LayOutWrapped(*text.font, text.text, text.rect);
    ASSERT_GE(lines.size(), 3u);
    ASSERT_GT(WrapLines(*text.font, text.text, text.rect.w).size(), lines.size());
    const QString pdf = Pdf(Pages{Letter({text})});
    const QString found = Tool("pdftotext", {"-bbox-layout", pdf, "-"});
    static const QRegularExpression re(
        R"re(<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re");
    // Left, top, right and bottom of each line, turned from points into the 1/1000 inch that the
    // layout uses.
    std::vector<std::array<double, 4>> pdfLines;
    for (auto it = re.globalMatch(found); it.hasNext();) {
        const auto m = it.next();
        pdfLines.push_back(
            {m.captured(1).toDouble() * 1000 / 72, m.captured(2).toDouble() * 1000 / 72,
             m.captured(3).toDouble() * 1000 / 72, m.captured(4).toDouble() * 1000 / 72});
    }
    // The counts must agree before the loop pairs lines by index.
    ASSERT_EQ(pdfLines.size(), lines.size()) << found.toStdString();
    for (size_t i = 0; i < lines.size(); ++i) {
        // Right-justified: every line ends at the rectangle's right edge.
        EXPECT_NEAR(pdfLines[i][2], 4000, 40) << lines[i].text;
        EXPECT_NEAR(pdfLines[i][1], lines[i].rect.y, 80) << lines[i].text;
    }
    // The bottom is 1000 + 1500 = 2500; the 1 allows for rounding in the points.
    EXPECT_LE(pdfLines.back()[3], 2500 + 1) << "nothing below the rectangle";
    EXPECT_FALSE(found.contains("Omega")) << "cut at the rectangle's bottom";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const WrappedLine& l) {
        return l.text == "Lambda";
    })) << "a line end starts a line of its own";

    // The painter puts the same lines in the same rows.
    const QImage painted = Paint(Letter({text}));
    const QImage printed = Render(pdf);
    // Marks the pixel rows that hold at least one pixel darker than mid-grey. The inner loop ends
    // at the first one found.
    auto inkRows = [](const QImage& img) {
        std::vector<bool> rows(size_t(img.height()));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width() && !rows[size_t(y)]; ++x)
                rows[size_t(y)] = qGray(img.pixel(x, y)) < 128;
        return rows;
    };
    const auto a = inkRows(painted), b = inkRows(printed);
    int differ = 0;
    for (size_t y = 0; y < a.size() && y < b.size(); ++y)
        differ += a[y] != b[y];
    // Smoothing may shift the top and bottom edge of a line by a row each, so two differing rows a
    // line are allowed. A line broken or placed differently would change many more.
    EXPECT_LE(differ, 2 * int(lines.size()));
}

} // namespace
} // namespace rt::print
