// Text helpers: UTF-8, fixed-width fields, case folding.
#include "runtime/base/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <unordered_set>

namespace rt {
namespace {

icu::UnicodeString ToIcu(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string FromIcu(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// ASCII text takes the fast path; anything else goes through ICU.
template <class IcuOp>
std::string MapCase(std::string_view s, char from, char to, IcuOp icuOp) {
    if (IsAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= from && c <= from + 25)
                c = static_cast<char>(c - from + to);
        return out;
    }
    icu::UnicodeString u = ToIcu(s);
    icuOp(u);
    return FromIcu(u);
}

// ICU's upper or lower case of every code point written in one or two UTF-8 bytes (Latin,
// Greek, Cyrillic, Hebrew, Arabic...), taken once: text filtered row by row is mostly in
// those scripts, and converting it for ICU costs far more than the mapping. A code point
// whose mapping depends on its neighbours (the final sigma) has no entry and leaves the
// whole text to ICU.
class TwoByteCases {
public:
    template <class IcuOp> explicit TwoByteCases(IcuOp icuOp) {
        auto map = [&](const icu::UnicodeString& in) {
            icu::UnicodeString u = in;
            icuOp(u);
            return u;
        };
        const icu::UnicodeString a("a"), alpha(static_cast<UChar32>(0x3B1));
        for (UChar32 c = 0x80; c < 0x800; ++c) {
            const icu::UnicodeString one(c);
            const icu::UnicodeString alone = map(one);
            bool free = true;
            for (const auto& side : {a, alpha})
                free = free && map(side + one) == map(side) + alone &&
                       map(one + side) == alone + map(side) &&
                       map(side + one + side) == map(side) + alone + map(side);
            if (free)
                alone.toUTF8String(mapped_[c]);
            known_[c] = free;
        }
    }

    // False when the text holds anything else than ASCII and mapped two-byte characters.
    bool Map(std::string_view s, char from, char to, std::string& out) const {
        out.clear();
        out.reserve(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < 0x80) {
                out += b >= static_cast<unsigned char>(from) &&
                               b <= static_cast<unsigned char>(from + 25)
                           ? static_cast<char>(b - from + to)
                           : static_cast<char>(b);
                continue;
            }
            // A lead byte C2..DF and one continuation byte: U+0080..U+07FF, never overlong.
            if (b < 0xC2 || b > 0xDF || i + 1 >= s.size())
                return false;
            const auto next = static_cast<unsigned char>(s[i + 1]);
            if ((next & 0xC0) != 0x80)
                return false;
            const auto c = static_cast<std::size_t>(((b & 0x1F) << 6) | (next & 0x3F));
            if (!known_[c])
                return false;
            out += mapped_[c];
            ++i;
        }
        return true;
    }

private:
    std::string mapped_[0x800];
    bool known_[0x800] = {};
};

template <class IcuOp>
std::string MapCaseTable(std::string_view s, char from, char to, const TwoByteCases& table,
                         IcuOp icuOp) {
    std::string out;
    if (table.Map(s, from, to, out))
        return out;
    return MapCase(s, from, to, icuOp);
}

void IcuUpper(icu::UnicodeString& u) {
    u.toUpper(icu::Locale::getRoot());
}

void IcuLower(icu::UnicodeString& u) {
    u.toLower(icu::Locale::getRoot());
}

}  // namespace

std::string FoldCase(std::string_view s) {
    if (IsAscii(s) || IsValidUtf8(s))
        return MapCase(s, 'A', 'a', [](icu::UnicodeString& u) { u.foldCase(); });
    // ICU would turn every byte that is no character into the same U+FFFD, so two texts
    // that differ only there would fold alike and collide in a unique key. Those bytes stay
    // as they are; the characters between them fold as usual.
    std::string out;
    out.reserve(s.size());
    const auto len = static_cast<int32_t>(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    int32_t i = 0;
    int32_t run = 0; // start of the valid text not folded yet
    while (i < len) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(p, i, len, c);
        if (c < 0) {
            out += FoldCase(s.substr(run, at - run));
            out.append(s.substr(at, i - at));
            run = i;
        }
    }
    out += FoldCase(s.substr(run));
    return out;
}

std::string Upper(std::string_view s) {
    static const TwoByteCases table(IcuUpper);
    return MapCaseTable(s, 'a', 'A', table, IcuUpper);
}

namespace {

// The code points some character upper-cases into (in its upper case's text) while its own
// folded form is not that of its upper case: ı gives I, yet folds to ı. U+FFFD stands for
// bytes that are no character, which folding keeps as they are.
const std::unordered_set<UChar32>& UpperTargetsFoldingApart() {
    static const std::unordered_set<UChar32> targets = [] {
        std::unordered_set<UChar32> out{0xFFFD};
        for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
            if (!u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_UPPERCASED))
                continue;
            icu::UnicodeString upper(c);
            IcuUpper(upper);
            icu::UnicodeString folded(c), upperFolded(upper);
            folded.foldCase();
            upperFolded.foldCase();
            if (folded == upperFolded)
                continue;
            for (int32_t i = 0; i < upper.length(); i = upper.moveIndex32(i, 1))
                out.insert(upper.char32At(i));
        }
        return out;
    }();
    return targets;
}

} // namespace

std::string FoldedStartOfUpper(std::string_view s) {
    // Upper and folded forms go code point by code point, so a text whose upper case starts
    // with the kept start is made of characters whose folded forms spell the start folded.
    const std::string upper = Upper(s);
    const auto& apart = UpperTargetsFoldingApart();
    const auto len = static_cast<int32_t>(upper.size());
    const auto* p = reinterpret_cast<const uint8_t*>(upper.data());
    int32_t i = 0, kept = 0;
    while (i < len) {
        UChar32 c;
        U8_NEXT(p, i, len, c);
        if (c < 0 || apart.count(c))
            break;
        kept = i;
    }
    return FoldCase(std::string_view(upper).substr(0, static_cast<std::size_t>(kept)));
}

std::string Lower(std::string_view s) {
    static const TwoByteCases table(IcuLower);
    return MapCaseTable(s, 'A', 'a', table, IcuLower);
}

std::string_view RTrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view LTrim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) { return LTrim(RTrim(s)); }

int ComparePadded(std::string_view a, std::string_view b) {
    int c = RTrim(a).compare(RTrim(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareFolded(std::string_view a, std::string_view b) {
    return ComparePadded(FoldCase(a), FoldCase(b));
}

std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::size_t BytesForChars(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n)
                return i;
            ++chars;
        }
        ++i;
    }
    return s.size();
}

std::string PadChars(std::string_view s, std::size_t n) {
    std::string_view cut = CutChars(s, n);
    std::string out(cut);
    out.append(n - CharCount(cut), ' ');
    return out;
}

bool IsValidUtf8(std::string_view s) {
    int32_t i = 0;
    const auto len = static_cast<int32_t>(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    while (i < len) {
        UChar32 c;
        U8_NEXT(p, i, len, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string FromOutsideText(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    // Windows-1252: 0x80-0x9F differ from Latin-1.
    static const char16_t k80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    icu::UnicodeString u;
    for (unsigned char c : bytes) {
        if (c >= 0x80 && c < 0xA0)
            u.append(static_cast<char16_t>(k80[c - 0x80]));
        else
            u.append(static_cast<char16_t>(c));
    }
    return FromIcu(u);
}

}  // namespace rt
