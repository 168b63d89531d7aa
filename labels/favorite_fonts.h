// Favourite fonts: the named text styles of the `Fonts` file that label designs point at by
// id. Size, colour and style are kept as text and read as numbers only when applied, in the
// encoding the report fonts use: colour 0xRRGGBB written in decimal, style = weight
// (400 normal, 700 bold) + 0x1000 italic + 0x2000 underline + 0x4000 strike-out.
#pragma once

#include "runtime/base/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace rt {
class Window;
namespace print {
struct FontSpec;
}
} // namespace rt

namespace tdp {

inline constexpr int kFontStyleItalic = 0x1000;
inline constexpr int kFontStyleUnderline = 0x2000;
inline constexpr int kFontStyleStrikeOut = 0x4000;

// A stored font read for applying: each number only when its text is one.
struct FavoriteFont {
    std::string face;
    std::optional<int> size;
    std::optional<int> colour; // 0xRRGGBB
    std::optional<int> style;
};

// The text as a whole decimal number (blanks around allowed); none for anything else, so a
// size "12pt" leaves the size as designed.
std::optional<int> FontNumber(std::string_view text);

// Reads the font (the record stays in the Fonts buffer); none for id 0 or a font that
// cannot be read. The Fonts file must be open.
std::optional<FavoriteFont> ReadFavoriteFont(rt::Long fontId);

// Gives control `control` of `window` the font; id 0 or a missing font changes nothing.
void ApplyFavoriteFont(rt::Long fontId, rt::Window& window, int control);
// The same for a report control's font.
void ApplyFavoriteFont(rt::Long fontId, rt::print::FontSpec& font);

// One line for the label forms: 60 characters, or "Default Font".
std::string DescribeFavoriteFont(rt::Long fontId);

// The style number of a font choice, and back.
int FontStyleNumber(bool bold, bool italic, bool underline = false, bool strikeOut = false);

} // namespace tdp
