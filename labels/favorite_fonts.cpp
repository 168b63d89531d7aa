// Reading, describing and applying favourite fonts.
#include "labels/favorite_fonts.h"

#include "core/files.h"
#include "runtime/base/text.h"
#include "runtime/print/report_model.h"
#include "runtime/ui/window.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>
#include <charconv>

namespace tdp {

// Reads a stored font from the Fonts file and applies it to a window control or a report font, or
// describes it in a line. All of these go through ReadFavoriteFont, which fills the shared FON
// buffer and turns its text fields into optional numbers. A field that is no whole number stays
// empty, and the matching attribute keeps its designed value.
std::optional<int> FontNumber(std::string_view text) {
    text = rt::Trim(text);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The weight stays below 0x1000, so adding the flags never disturbs it: bold italic is 700 + 4096
// = 4796, and 4796 & 0xFFF gives 700 again.
int FontStyleNumber(bool bold, bool italic, bool underline, bool strikeOut) {
    return (bold ? 700 : 400) + (italic ? kFontStyleItalic : 0) +
           (underline ? kFontStyleUnderline : 0) + (strikeOut ? kFontStyleStrikeOut : 0);
}

std::optional<FavoriteFont> ReadFavoriteFont(rt::Long fontId) {
    if (fontId == 0)
        return std::nullopt;
    // The key is looked up from the buffer, so whatever FON held before is overwritten.
    FON.FONTID = fontId;
    if (Fonts.Get(FON_KeyFontID) != 0)
        return std::nullopt;
    FavoriteFont f;
    f.face = FON.TYPEFACE.str();
    f.size = FontNumber(FON.SIZE.str());
    f.colour = FontNumber(FON.COLOUR.str());
    f.style = FontNumber(FON.STYLE.str());
    return f;
}

void ApplyFavoriteFont(rt::Long fontId, rt::Window& window, int control) {
    const auto f = ReadFavoriteFont(fontId);
    QWidget* widget = f ? window.Widget(control) : nullptr;
    if (!widget)
        return;
    QFont font = widget->font();
    if (!f->face.empty())
        font.setFamily(QString::fromStdString(rt::DesignFont(f->face)));
    // Qt accepts only point sizes above zero.
    if (f->size && *f->size > 0)
        font.setPointSize(*f->size);
    if (f->style) {
        // A style without a weight, such as 0, is raised to 100 by the clamp.
        font.setWeight(QFont::Weight(std::clamp(*f->style & 0xFFF, 100, 900)));
        font.setItalic(*f->style & kFontStyleItalic);
        font.setUnderline(*f->style & kFontStyleUnderline);
        font.setStrikeOut(*f->style & kFontStyleStrikeOut);
    }
    widget->setFont(font);
    if (f->colour) {
        QPalette palette = widget->palette();
        const QColor colour(QRgb(*f->colour & 0xFFFFFF));
        // Qt draws entry text with one role and label text with the other, so both are set.
        palette.setColor(QPalette::Text, colour);
        palette.setColor(QPalette::WindowText, colour);
        widget->setPalette(palette);
    }
}

void ApplyFavoriteFont(rt::Long fontId, rt::print::FontSpec& font) {
    const auto f = ReadFavoriteFont(fontId);
    if (!f)
        return;
    if (!f->face.empty())
        font.face = f->face;
    if (f->size)
        font.points = *f->size;
    if (f->colour)
        font.color = static_cast<rt::print::Rgb>(*f->colour) & 0xFFFFFF;
    if (f->style) {
        // A report font knows only bold or not, so weights from 600 up count as bold.
        font.bold = (*f->style & 0xFFF) >= 600;
        font.italic = *f->style & kFontStyleItalic;
        font.underline = *f->style & kFontStyleUnderline;
        font.strikeOut = *f->style & kFontStyleStrikeOut;
    }
}

std::string DescribeFavoriteFont(rt::Long fontId) {
    // Called also for its side effect: it leaves the record in FON, whose raw text is shown below
    // even where it is not a number.
    if (!ReadFavoriteFont(fontId))
        return "Default Font";
    const std::string text = FON.TYPEFACE.str() + " " + FON.SIZE.str() +
                             "  Colour:  " + FON.COLOUR.str() + "  Style:  " + FON.STYLE.str();
    return rt::PadChars(text, 60);
}

} // namespace tdp
