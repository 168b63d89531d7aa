// The shared text measure and line wrapping of printed text.
#include "runtime/print/text_measure.h"

#include "runtime/print/fonts.h"

#include <QFontMetricsF>
#include <QString>
#include <cmath>
#include <map>
#include <mutex>

namespace rt::print {

namespace {

struct Measure {
    std::mutex lock;
    TextWidthFunction width;
};

Measure& Shared() {
    static Measure m;
    return m;
}

// The metrics of a font, kept per thread: reports run on their own threads.
const QFontMetricsF& MetricsOf(const FontSpec& font) {
    thread_local std::map<std::tuple<std::string, double, bool, bool>, QFontMetricsF> cache;
    const auto key = std::make_tuple(font.face, font.points, font.bold, font.italic);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, QFontMetricsF(PaintFont(font))).first;
    return it->second;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The length of the UTF-8 character starting at `at`.
size_t CharLength(std::string_view text, size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return std::min(n, text.size() - at);
}

// Breaks one paragraph (no line ends in it) into `out`.
void WrapParagraph(const FontSpec& font, std::string_view para, double width,
                   std::vector<std::string>& out) {
    std::string line;
    size_t at = 0;
    while (at < para.size()) {
        // The next word with the blanks before it.
        size_t start = at;
        while (at < para.size() && IsBlank(para[at]))
            ++at;
        const size_t wordStart = at;
        while (at < para.size() && !IsBlank(para[at]))
            ++at;
        const std::string_view blanks = para.substr(start, wordStart - start);
        const std::string_view word = para.substr(wordStart, at - wordStart);
        std::string joined = line;
        joined += blanks;
        joined += word;
        if (TextWidth(font, joined) <= width || (line.empty() && word.empty())) {
            line = std::move(joined);
            continue;
        }
        if (!line.empty()) {
            out.push_back(std::move(line));
            line.clear();
        }
        // The word alone on a new line; broken between characters when it
        // is wider than the line.
        std::string piece;
        for (size_t c = 0; c < word.size();) {
            const size_t n = CharLength(word, c);
            std::string longer = piece;
            longer.append(word.substr(c, n));
            if (!piece.empty() && TextWidth(font, longer) > width) {
                out.push_back(std::move(piece));
                piece = std::string(word.substr(c, n));
            } else {
                piece = std::move(longer);
            }
            c += n;
        }
        line = std::move(piece);
    }
    out.push_back(std::move(line));
}

} // namespace

double TextWidth(const FontSpec& font, std::string_view text) {
    {
        Measure& m = Shared();
        std::lock_guard guard(m.lock);
        if (m.width)
            return m.width(font, text);
    }
    return MetricsOf(font).horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

double LineHeight(const FontSpec& font) {
    return MetricsOf(font).lineSpacing();
}

TextWidthFunction SetTextWidthFunction(TextWidthFunction width) {
    Measure& m = Shared();
    std::lock_guard guard(m.lock);
    return std::exchange(m.width, std::move(width));
}

std::vector<std::string> WrapLines(const FontSpec& font, std::string_view text, double width) {
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t end = text.find_first_of("\r\n", at);
        WrapParagraph(font, text.substr(at, end == std::string_view::npos ? text.npos : end - at),
                      width, out);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
        if (text[end] == '\r' && at < text.size() && text[at] == '\n')
            ++at;
    }
    // A text that ends with a line end has no empty line after it.
    if (out.size() > 1 && out.back().empty() && !text.empty() &&
        (text.back() == '\n' || text.back() == '\r'))
        out.pop_back();
    return out;
}

std::vector<WrappedLine> LayOutWrapped(const FontSpec& font, std::string_view text,
                                       const Rect& rect) {
    std::vector<WrappedLine> out;
    if (text.empty() || rect.w <= 0)
        return out;
    const double height = LineHeight(font);
    double top = rect.y;
    for (std::string& line : WrapLines(font, text, rect.w)) {
        // Only whole lines: what would reach below the rectangle is cut.
        if (top + height > rect.y + rect.h + 0.5)
            break;
        const Mils y = static_cast<Mils>(std::lround(top));
        out.push_back({std::move(line), {rect.x, y, rect.w, static_cast<Mils>(std::ceil(height))}});
        top += height;
    }
    return out;
}

} // namespace rt::print
