#include "runtime/base/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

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
    return MapCase(s, 'a', 'A', [](icu::UnicodeString& u) { u.toUpper(icu::Locale::getRoot()); });
}

std::string Lower(std::string_view s) {
    return MapCase(s, 'A', 'a', [](icu::UnicodeString& u) { u.toLower(icu::Locale::getRoot()); });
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
