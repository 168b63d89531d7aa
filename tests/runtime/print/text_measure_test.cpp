// The shared text measure: line wrapping with a width function of the test's
// own, and whole lines cut at the rectangle's bottom.
#include "runtime/print/text_measure.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace rt::print {
namespace {

// Qt needs an application object before fonts can be measured. Calling this again does no harm: an
// existing instance is kept. The arguments are static because QGuiApplication holds on to them for
// its whole life. The offscreen platform lets the test run without a display, unless the
// environment names another.
void App() {
    static int argc = 1;
    static char name[] = "test_print";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// Every character 100 wide, whatever the font.
class FixedWidth : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The setter returns the function it replaces, which is kept for TearDown. The new one
        // counts bytes, which equals characters for the plain ASCII texts used here.
        was_ = SetTextWidthFunction([](const FontSpec&, std::string_view t) {
            return 100.0 * static_cast<double>(t.size());
        });
    }
    // The width function is shared by the whole program; left in place, it would give the later
    // tests false widths.
    void TearDown() override { SetTextWidthFunction(std::move(was_)); }
    TextWidthFunction was_;
    FontSpec font_{"Arial", 10};
};

TEST_F(FixedWidth, WrapsAtBlanksKeepsLineEndsAndBreaksLongWords) {
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
    };
    // "one two" is seven characters, 700 wide: it fits a width of exactly 700 and wraps at 699.
    // The blank at a break is dropped, leading blanks stay, and a final line end adds no empty
    // line.
    const Case cases[] = {
        {"", 1000, {""}},
        {"one two three", 1000, {"one two", "three"}},
        {"one two three", 700, {"one two", "three"}},
        {"one two three", 699, {"one", "two", "three"}},
        {"a\r\nb\nc\rd", 1000, {"a", "b", "c", "d"}},
        {"a\r\n\r\nb", 1000, {"a", "", "b"}},
        {"ends\r\n", 1000, {"ends"}},
        {"abcdefghij", 400, {"abcd", "efgh", "ij"}},
        {"xx abcdefghij", 400, {"xx", "abcd", "efgh", "ij"}},
        {"  lead", 1000, {"  lead"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapLines(font_, c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST_F(FixedWidth, LaysOutWholeLinesDownTheRectangle) {
    // Only the widths are replaced; the line height still comes from the font, so the expectations
    // are worked out from it and not written as numbers.
    const double h = LineHeight(font_);
    ASSERT_GT(h, 100);
    // Room for two lines and a half: the third line is cut.
    const Rect rect{1000, 2000, 500, static_cast<Mils>(h * 2.5)};
    // Two words with their blank need 700 and the width is 500, so each word gets its own line.
    // That makes four lines, of which only two fit whole.
    const auto lines = LayOutWrapped(font_, "aaa bbb ccc ddd", rect);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "aaa");
    EXPECT_EQ(lines[1].text, "bbb");
    EXPECT_EQ(lines[0].rect.x, 1000);
    EXPECT_EQ(lines[0].rect.y, 2000);
    // The height is fractional and the positions are whole numbers, hence the tolerance of 1.
    EXPECT_NEAR(lines[1].rect.y, 2000 + h, 1);
    EXPECT_EQ(lines[1].rect.w, 500);
    EXPECT_TRUE(LayOutWrapped(font_, "tall", {0, 0, 500, static_cast<Mils>(h / 2)}).empty());
}

TEST(TextWidth, IsThePaintersMeasureUnlessReplaced) {
    App();
    const FontSpec arial{"Arial", 10};
    const double a = TextWidth(arial, "Tunedeck");
    // A wide range, because the exact width depends on the fonts installed.
    EXPECT_GT(a, 300);
    EXPECT_LT(a, 800);
    // Twice the size should give about twice the width; 1.9 leaves room for rounding in the font's
    // metrics.
    EXPECT_GT(TextWidth({"Arial", 20}, "Tunedeck"), a * 1.9);
    auto was = SetTextWidthFunction([](const FontSpec&, std::string_view) { return 42.0; });
    EXPECT_EQ(TextWidth(arial, "Tunedeck"), 42.0);
    SetTextWidthFunction(std::move(was));
    // The exact old width must return, so neither the 42 nor anything derived from it may be
    // remembered.
    EXPECT_EQ(TextWidth(arial, "Tunedeck"), a);
}

} // namespace
} // namespace rt::print
