// The direct PDF writer, read back with the poppler tools: texts in faces
// other than Latin, turned texts, clipping, boxes, lines and pictures, the
// fonts it embeds, and jobs that end early.
#include "runtime/print/fonts.h"
#include "runtime/print/page_job.h"
#include "runtime/print/page_painter.h"
#include "runtime/print/pdf_writer.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace rt::print {
namespace {

void App() {
    static int argc = 1;
    static char name[] = "test_print";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::shared_ptr<FontSpec> Font(const char* face, double points = 10) {
    return std::make_shared<FontSpec>(FontSpec{face, points});
}

Item TextItem(Rect r, std::string text, Align align = Align::Left, int rotation = 0) {
    Item it;
    it.kind = ItemKind::Text;
    it.rect = r;
    it.text = std::move(text);
    it.align = align;
    it.rotation = rotation;
    it.font = Font("Arial");
    return it;
}

Item Shape(ItemKind kind, Rect r, Mils pen, bool filled = false, Rgb fill = kWhite) {
    Item it;
    it.kind = kind;
    it.rect = r;
    it.penWidth = pen;
    it.filled = filled;
    it.fill = fill;
    return it;
}

Page Letter(std::vector<Item> items) {
    Page p;
    p.paper = Paper::Letter();
    p.number = 1;
    p.items = std::move(items);
    return p;
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax; // in 1/1000 inch
};

std::vector<Word> WordsOf(const QString& pdf) {
    const QString html = Tool("pdftotext", {"-bbox", pdf, "-"});
    std::vector<Word> out;
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    const double mils = 1000.0 / 72;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5), m.captured(1).toDouble() * mils,
                       m.captured(2).toDouble() * mils, m.captured(3).toDouble() * mils,
                       m.captured(4).toDouble() * mils});
    }
    return out;
}

const Word* Find(const std::vector<Word>& words, const QString& text) {
    for (const auto& w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

class PdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        for (const char* tool : {"pdfinfo", "pdftotext", "pdffonts", "pdftoppm"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << "poppler-utils not installed";
        }
        ASSERT_TRUE(dir_.isValid());
    }

    QString Write(const Pages& pages, const char* name = "out.pdf") {
        const QString pdf = dir_.filePath(name);
        auto job = PageJob::ToPdf(pages, pdf, "Björk");
        EXPECT_TRUE(RunToEnd(*job));
        return pdf;
    }

    // A page at 100 dots an inch: one pixel is 10/1000 inch.
    QImage Render(const QString& pdf, int page = 1) {
        const QString base = dir_.filePath("look");
        const QString n = QString::number(page);
        Tool("pdftoppm", {"-png", "-r", "100", "-f", n, "-l", n, "-singlefile", pdf, base});
        return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir_;
};

TEST_F(PdfWriterTest, TextsOfEveryScriptStaySearchableInEmbeddedFonts) {
    Item bold = TextItem({1000, 2000, 4000, 250}, "Motörhead");
    bold.font = std::make_shared<FontSpec>(FontSpec{"Arial", 12, true});
    const QString pdf = Write({Letter({
        TextItem({1000, 1000, 4000, 200}, "Björk"),
        bold,
        TextItem({1000, 3000, 4000, 200}, "Ελληνικά Кириллица"),
        TextItem({1000, 4000, 4000, 200}, "東京 Tokyo"),
    })});
    const QString text = Tool("pdftotext", {pdf, "-"});
    for (const char* want : {"Björk", "Motörhead", "Ελληνικά Кириллица", "東京 Tokyo"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();

    // Every face is embedded as a CID TrueType subset with a ToUnicode map;
    // the CJK characters come from the fallback face of the face table.
    const QString fonts = Tool("pdffonts", {pdf});
    const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_GE(rows.size(), 3) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QString::fromLatin1(kFallbackFaces[0]).remove(' ')))
        << fonts.toStdString();
    for (const QString& row : rows)
        EXPECT_TRUE(
            row.contains(QRegularExpression(R"(CID TrueType\s+Identity-H\s+yes\s+yes\s+yes)")))
            << row.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSans-Bold")) << fonts.toStdString();
    EXPECT_TRUE(Tool("pdfinfo", {pdf}).contains("Björk"));

    // The CJK text is drawn, not left as missing-glyph boxes: a missing
    // glyph in these faces is an empty outline.
    const QImage img = Render(pdf);
    int dark = 0;
    for (int y = 400; y < 420; ++y)
        for (int x = 100; x < 125; ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

// Hebrew and Arabic read back in reading order, Arabic with its letters
// joined, and the PDF page looks like the preview's.
TEST_F(PdfWriterTest, RightToLeftTextsReadInOrderAndLookAsPreviewed) {
    struct Case {
        const char* what;
        std::string text;
        Align align;
        bool readBack; // pdftotext cannot order a Latin run inside a Hebrew line
    };
    const std::vector<Case> cases = {
        {"Hebrew", "שלום עולם", Align::Left, true},
        {"Arabic", "سلام عليكم لا", Align::Right, true},
        {"mixed", "Track 12 - שלום - Live at Yarkon Park", Align::Left, true},
        {"Hebrew first", "שיר 12 Love", Align::Center, false},
    };
    // A page each: pdftotext takes the direction of a page from most of its letters.
    Pages pages;
    for (const Case& c : cases) {
        pages.push_back(Letter({TextItem({1000, 1000, 5000, 250}, c.text, c.align)}));
        pages.Last().number = static_cast<int>(pages.size());
    }
    const QString pdf = Write(pages);
    // Reading order, without the direction marks pdftotext adds and the
    // spaces it moves about at the edges of a right-to-left run.
    auto bare = [](QString s) {
        static const QRegularExpression marks(
            QStringLiteral(R"([\s\x{202A}-\x{202E}\x{2066}-\x{2069}])"));
        return s.remove(marks);
    };
    const QStringList lines = Tool("pdftotext", {"-layout", pdf, "-"}).split('\n');
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString want = QString::fromStdString(c.text);
        bool found = false;
        for (const QString& line : lines)
            found = found || bare(line) == bare(want);
        EXPECT_TRUE(found || !c.readBack) << lines.join('\n').toStdString();
        // The same ink in the same columns: same order, same joined forms.
        const QImage printed = Render(pdf, static_cast<int>(i) + 1);
        QImage preview(850, 1100, QImage::Format_RGB32);
        preview.fill(Qt::white);
        QPainter painter(&preview);
        PaintPage(painter, pages[i], 0.1);
        painter.end();
        int both = 0, either = 0;
        for (int x = 0; x < 850; ++x) {
            bool a = false, b = false;
            for (int y = 100; y < 125; ++y) {
                a = a || qGray(printed.pixel(x, y)) < 128;
                b = b || qGray(preview.pixel(x, y)) < 128;
            }
            both += a && b;
            either += a || b;
        }
        ASSERT_GT(either, 20);
        EXPECT_GT(both, either * 9 / 10) << both << " of " << either << " columns alike";
    }
    // Joined Arabic is narrower than its letters standing alone, and the
    // file's word is as wide as the preview's (the ligature of lam and alef
    // read back as its two letters above).
    const auto words = WordsOf(pdf);
    const QFont font = PaintFont(FontSpec{"Arial", 10});
    const QString salam = QString::fromUtf8("سلام");
    QString onTheLine = salam; // -bbox gives a word's letters left to right
    std::reverse(onTheLine.begin(), onTheLine.end());
    const Word* w = Find(words, onTheLine);
    ASSERT_TRUE(w);
    QTextLayout shaped(salam, font);
    shaped.beginLayout();
    shaped.createLine();
    shaped.endLayout();
    const double joined = shaped.lineAt(0).naturalTextWidth();
    double alone = 0;
    for (QChar ch : salam) {
        QTextLayout one(QString(ch), font);
        one.beginLayout();
        one.createLine();
        one.endLayout();
        alone += one.lineAt(0).naturalTextWidth();
    }
    ASSERT_LT(joined, alone - 20);
    EXPECT_NEAR(w->xMax - w->xMin, joined, 8);
}

// A text is as wide in the file as the screen measures it, kerning
// included ("11", "AV"), so that right-aligned columns end where the preview
// shows them.
TEST_F(PdfWriterTest, TextsMeasureAsOnTheScreen) {
    const std::vector<std::string> texts = {"CD-1119", "AVATAR", "Tyrwhitt", "Björk", "1111"};
    std::vector<Item> items;
    for (size_t i = 0; i < texts.size(); ++i)
        items.push_back(TextItem({1000, 1000 + 400 * static_cast<int>(i), 5000, 200}, texts[i]));
    const auto words = WordsOf(Write({Letter(items)}));
    const QFontMetricsF screen(PaintFont(FontSpec{"Arial", 10}));
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Word* w = Find(words, QString::fromStdString(text));
        ASSERT_TRUE(w);
        EXPECT_NEAR(w->xMin, 1000, 4);
        EXPECT_NEAR(w->xMax - w->xMin, screen.horizontalAdvance(QString::fromStdString(text)),
                    4); // 0.1 mm
    }
}

// Turned text reads along its control: 90 degrees from bottom to top at the
// control's left edge, 270 from top to bottom at its right edge.
TEST_F(PdfWriterTest, TurnedTextsStayInsideTheirControls) {
    const Rect up{1000, 1000, 200, 3000}, down{3000, 1000, 200, 3000};
    const QString pdf = Write({Letter({
        TextItem(up, "Upwards", Align::Left, 90),
        TextItem(down, "Downwards", Align::Right, 270),
    })});
    const auto words = WordsOf(pdf);
    for (auto [text, r] : {std::pair{"Upwards", up}, std::pair{"Downwards", down}}) {
        SCOPED_TRACE(text);
        const Word* w = Find(words, text);
        ASSERT_TRUE(w);
        EXPECT_GE(w->xMin, r.x - 5);
        EXPECT_LE(w->xMax, r.x + r.w + 5);
        EXPECT_GE(w->yMin, r.y - 5);
        EXPECT_LE(w->yMax, r.y + r.h + 5);
        EXPECT_GT(w->yMax - w->yMin, 3 * (w->xMax - w->xMin)) << "runs down the page";
    }
    // Left-aligned upwards text starts at the control's bottom; right-aligned
    // downwards text ends there too.
    EXPECT_NEAR(Find(words, "Upwards")->yMax, up.y + up.h, 10);
    EXPECT_NEAR(Find(words, "Downwards")->yMax, down.y + down.h, 10);

    // Drawn, not only placed: ink inside the upwards control, none beside it.
    const QImage img = Render(pdf);
    auto ink = [&](int x0, int x1) {
        int n = 0;
        for (int y = 300; y < 400; ++y)
            for (int x = x0; x < x1; ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(ink(100, 120), 20);
    EXPECT_EQ(ink(125, 290), 0);
}

// A text wider than its control is cut at the control's edges (the side
// its alignment overflows), and a text that fits is whole.
TEST_F(PdfWriterTest, WideTextsAreCutAtTheirControl) {
    const std::string wide = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    const QString pdf = Write({Letter({
        TextItem({1000, 1000, 1000, 200}, wide),
        TextItem({4000, 2000, 1000, 200}, wide, Align::Right),
        TextItem({4000, 3000, 1000, 200}, wide, Align::Center),
    })});
    const QImage img = Render(pdf);
    auto ink = [&](int row, int x0, int x1) {
        int n = 0;
        for (int y = row + 2; y < row + 16; ++y)
            for (int x = x0; x < x1; ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    struct Case {
        const char* what;
        int row, inside0, inside1;
    };
    for (const Case& c : {Case{"left", 100, 100, 200}, Case{"right", 200, 400, 500},
                          Case{"center", 300, 400, 500}}) {
        SCOPED_TRACE(c.what);
        EXPECT_GT(ink(c.row, c.inside0 + 1, c.inside1 - 1), 100);
        EXPECT_EQ(ink(c.row, c.inside1 + 1, c.inside1 + 200), 0);
        EXPECT_EQ(ink(c.row, std::max(0, c.inside0 - 200), c.inside0 - 1), 0);
    }
}

TEST_F(PdfWriterTest, DrawsBoxesLinesFillsPicturesAndTextLines) {
    const QString png = dir_.filePath("red.png");
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(png));
    Item picture;
    picture.kind = ItemKind::Image;
    picture.rect = {5000, 1000, 1000, 500};
    picture.text = png.toStdString();
    Item onGrey = TextItem({1000, 4000, 2000, 200}, "");
    onGrey.filled = true;
    onGrey.fill = 0x00FF00;
    // Blanks draw nothing but their underline or strike-out.
    auto lined = [](Mils y, bool under) {
        Item it = TextItem({1000, y, 3000, 400}, "          ");
        FontSpec font{"Arial", 20};
        (under ? font.underline : font.strikeOut) = true;
        it.font = std::make_shared<FontSpec>(font);
        return it;
    };
    const QString pdf = Write({Letter({
        lined(7000, true),
        lined(8000, false),
        Shape(ItemKind::Box, {1000, 1000, 2000, 1000}, 20, true, 0x0000FF),
        Shape(ItemKind::Line, {1000, 3000, 3000, 0}, 30),
        Shape(ItemKind::Box, {1000, 5000, 2000, 1000}, 0), // no pen, no fill: nothing
        onGrey,
        picture,
    })});
    const QImage img = Render(pdf);
    EXPECT_EQ(img.pixelColor(200, 150), QColor(0, 0, 255)) << "filled box";
    EXPECT_EQ(img.pixelColor(100, 150), QColor(0, 0, 0)) << "its outline";
    EXPECT_EQ(img.pixelColor(250, 300), QColor(0, 0, 0)) << "line";
    EXPECT_EQ(img.pixelColor(250, 310), QColor(255, 255, 255)) << "line is 30/1000 inch";
    EXPECT_EQ(img.pixelColor(100, 550), QColor(255, 255, 255)) << "box without pen";
    EXPECT_EQ(img.pixelColor(200, 410), QColor(0, 255, 0)) << "text background";
    EXPECT_EQ(img.pixelColor(550, 125), QColor(255, 0, 0)) << "picture";
    EXPECT_EQ(img.pixelColor(550, 160), QColor(255, 255, 255)) << "picture's height";
    // Underline and strike-out lie where the preview draws them.
    const Page page = Letter({lined(7000, true), lined(8000, false)});
    QImage preview(850, 1100, QImage::Format_RGB32);
    preview.fill(Qt::white);
    QPainter painter(&preview);
    PaintPage(painter, page, 0.1);
    painter.end();
    auto inkRows = [](const QImage& im, int top) {
        std::vector<int> rows;
        for (int y = top; y < top + 40; ++y) {
            if (qGray(im.pixel(150, y)) < 160)
                rows.push_back(y);
        }
        return rows;
    };
    for (int top : {700, 800}) {
        SCOPED_TRACE(top);
        const auto want = inkRows(preview, top), got = inkRows(img, top);
        ASSERT_FALSE(want.empty());
        ASSERT_FALSE(got.empty());
        EXPECT_NEAR(got.front(), want.front(), 1);
        EXPECT_NEAR(got.back(), want.back(), 1);
    }
}

// A face with no TrueType outlines cannot be embedded by glyph id: such
// pages go through Qt's PDF device and still come out whole.
TEST_F(PdfWriterTest, FacesWithoutTrueTypeOutlinesStillPrint) {
    Item it = TextItem({1000, 1000, 4000, 200}, "Nimbus");
    it.font = Font("Nimbus Sans");
    const Pages pages = {Letter({it})};
    if (PdfWriter::Handles(pages))
        GTEST_SKIP() << "no face without TrueType outlines installed";
    EXPECT_TRUE(Tool("pdftotext", {Write(pages), "-"}).contains("Nimbus"));
}

// Printing to a PDF file (a printer set to PDF output) is no real printer:
// it takes the direct writer too, copies as repeated pages.
TEST_F(PdfWriterTest, PrintingToAPdfFileWritesItDirectly) {
    const Pages pages = {Letter({TextItem({1000, 1000, 2000, 200}, "Zürich")})};
    const QString pdf = dir_.filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setDocName("Songs by Artist");
    auto job = PageJob::ToPrinter(pages, printer, 3, true);
    ASSERT_TRUE(RunToEnd(*job));
    const QString info = Tool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Producer:\s+Tunedeck)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Title:\s+Songs by Artist)")));
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+3\b)")));
}

// A job cancelled, or ended by a failure, leaves no half file behind it
// unreported: a cancelled PDF holds the pages sent so far.
TEST_F(PdfWriterTest, CancelledAndFailedJobs) {
    Pages pages;
    for (int i = 1; i <= 50; ++i) {
        Page p = Letter({TextItem({1000, 1000, 2000, 200}, "Page " + std::to_string(i))});
        p.number = i;
        pages.push_back(std::move(p));
    }
    const QString pdf = dir_.filePath("cancelled.pdf");
    auto job = PageJob::ToPdf(pages, pdf, "Songs");
    job->Step(std::chrono::nanoseconds(1));
    job->Cancel();
    EXPECT_FALSE(job->Failed());
    EXPECT_LT(job->PagesDone(), 50);
    EXPECT_TRUE(
        Tool("pdfinfo", {pdf})
            .contains(QRegularExpression(QString(R"(Pages:\s+%1\b)").arg(job->PagesDone()))));

    auto bad = PageJob::ToPdf(pages, dir_.filePath("missing/folder/x.pdf"), "Songs");
    EXPECT_FALSE(RunToEnd(*bad));
    EXPECT_TRUE(bad->Failed());
}

// A disk that fills up under a job: the job fails with the system's reason and
// leaves no file a reader could not open.
TEST_F(PdfWriterTest, AFullDiskLeavesNoUnreadableFile) {
    Pages pages;
    for (int i = 1; i <= 20; ++i)
        pages.push_back(Letter({TextItem({1000, 1000, 2000, 200}, "Page " + std::to_string(i))}));

    // The file is a device that is always full.
    const QString full = dir_.filePath("full.pdf");
    ASSERT_TRUE(QFile::link("/dev/full", full));
    auto job = PageJob::ToPdf(pages, full, "Songs");
    EXPECT_FALSE(RunToEnd(*job));
    EXPECT_EQ(job->Error(), "No space left on device");
    EXPECT_FALSE(QFileInfo(full).isSymLink()) << "the file is left";

    // The file may grow only so far: it is cut short on the disk.
    const QString cut = dir_.filePath("cut.pdf");
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    job = PageJob::ToPdf(pages, cut, "Songs");
    const bool done = RunToEnd(*job);
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(done);
    EXPECT_EQ(job->Error(), "File too large");
    EXPECT_FALSE(QFile::exists(cut));

    // With room again the same job writes a file that opens.
    job = PageJob::ToPdf(pages, cut, "Songs");
    ASSERT_TRUE(RunToEnd(*job));
    EXPECT_TRUE(job->Error().empty());
    EXPECT_TRUE(Tool("pdfinfo", {cut}).contains(QRegularExpression(R"(Pages:\s+20\b)")));
}

// The same for the files Qt writes: a face that cannot be embedded, and a
// printer set to write a grey PDF file.
TEST_F(PdfWriterTest, AFullDiskLeavesNoUnreadableFileWhenQtWritesIt) {
    Pages pages;
    for (int i = 1; i <= 20; ++i) {
        Item it = TextItem({1000, 1000, 2000, 200}, "Page " + std::to_string(i));
        it.font = Font("Nimbus Sans");
        pages.push_back(Letter({it}));
        pages.Last().number = i;
    }
    if (PdfWriter::Handles(pages))
        GTEST_SKIP() << "no face without TrueType outlines installed";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setColorMode(QPrinter::GrayScale);
    struct Case {
        const char* what;
        std::function<std::unique_ptr<PageJob>(const QString&)> start;
    };
    const Case cases[] = {
        {"face Qt embeds",
         [&](const QString& path) { return PageJob::ToPdf(pages, path, "Songs"); }},
        {"grey PDF printer",
         [&](const QString& path) {
             printer.setOutputFileName(path);
             return PageJob::ToPrinter(pages, printer, 1, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString full = dir_.filePath(QString("full-%1.pdf").arg(&c - cases));
        ASSERT_TRUE(QFile::link("/dev/full", full));
        auto job = c.start(full);
        EXPECT_FALSE(RunToEnd(*job));
        EXPECT_EQ(job->Error(), "No space left on device");
        EXPECT_FALSE(QFileInfo(full).isSymLink()) << "the file is left";

        const QString cut = dir_.filePath(QString("cut-%1.pdf").arg(&c - cases));
        rlimit was{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = was;
        small.rlim_cur = 4000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        job = c.start(cut);
        const bool done = RunToEnd(*job);
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(done);
        EXPECT_EQ(job->Error(), "File too large");
        EXPECT_FALSE(QFile::exists(cut));

        job = c.start(cut);
        ASSERT_TRUE(RunToEnd(*job)) << job->Error();
        EXPECT_TRUE(job->Error().empty());
        EXPECT_TRUE(Tool("pdfinfo", {cut}).contains(QRegularExpression(R"(Pages:\s+20\b)")));
    }
}

// A disk that takes nothing for a while (a pipe nobody reads yet): every step
// of the job still comes back within its slice, the job does not end before
// its file is out, and once the bytes are taken the file is whole.
TEST_F(PdfWriterTest, AStalledDiskHoldsNoStep) {
    Pages pages;
    for (int i = 1; i <= 300; ++i) {
        std::vector<Item> items;
        for (int line = 0; line < 10; ++line)
            items.push_back(
                TextItem({1000, 1000 + line * 250, 6000, 200},
                         "Síða " + std::to_string(i) + " lína " + std::to_string(line)));
        pages.push_back(Letter(std::move(items)));
        pages.Last().number = i;
    }
    // More than a pipe holds, so that the writer must wait for its reader.
    ASSERT_GT(QFileInfo(Write(pages, "reference.pdf")).size(), 1 << 16);

    const QString fifo = dir_.filePath("stalled.pdf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> go{false};
    QByteArray got;
    std::thread reader([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY);
        if (fd < 0)
            return;
        // A writer that waits for the disk on the caller's side is let go
        // after a while all the same, so that it fails rather than hangs.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!go && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        char buf[1 << 16];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
            if (n > 0)
                got.append(buf, n);
            else if (errno != EINTR)
                break;
        }
        ::close(fd);
    });
    auto job = PageJob::ToPdf(pages, fifo, "Songs");
    bool done = false;
    double longest = 0;
    const auto stalled = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (!done && std::chrono::steady_clock::now() < stalled) {
        const auto t = std::chrono::steady_clock::now();
        done = job->Step(std::chrono::milliseconds(10));
        longest = std::max(
            longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t)
                         .count());
    }
    EXPECT_FALSE(done) << "the job ended while its file could not be written";
    EXPECT_LT(longest, 500) << "a step waited for the disk";
    go = true;
    EXPECT_TRUE(RunToEnd(*job)) << job->Error();
    reader.join();
    QFile copy(dir_.filePath("taken.pdf"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(got);
    copy.close();
    EXPECT_TRUE(
        Tool("pdfinfo", {copy.fileName()}).contains(QRegularExpression(R"(Pages:\s+300\b)")));
    EXPECT_TRUE(Tool("pdftotext", {"-f", "300", "-l", "300", copy.fileName(), "-"})
                    .contains(QString::fromUtf8("Síða 300 lína 9")));
}

// A file written over a longer one keeps nothing of it: the old bytes past
// the new end would be read as the file's end.
TEST_F(PdfWriterTest, ReplacingALongerFileLeavesNothingOfIt) {
    const QString pdf = dir_.filePath("replaced.pdf");
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(3 << 20, 'x'));
    }
    Write({Letter({TextItem({1000, 1000, 2000, 200}, "Zürich")})}, "replaced.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_LT(file.size(), 1 << 20);
    EXPECT_TRUE(file.readAll().endsWith("%%EOF\n"));
    EXPECT_TRUE(Tool("pdftotext", {pdf, "-"}).contains(QString::fromUtf8("Zürich")));
}

} // namespace
} // namespace rt::print
