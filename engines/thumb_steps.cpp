// Scroll-thumb steps; see thumb_steps.h.
#include "engines/thumb_steps.h"

#include "runtime/base/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tdp {
namespace {

struct NumberState {
    double low = 0;
    double high = 0;
    double step = 0;
    long count = 0;
};
NumberState gNumber;

struct TextState {
    std::vector<std::string> alphabet; // in key order
    std::string prefix;
    std::string lowTail;
    std::string highTail;
    std::int64_t lowNumber = 0;
    std::int64_t highNumber = 0;
    std::int64_t step = 0;
    long count = 0;
    std::string previous; // the step returned last
};
TextState gText;

constexpr int kTailLength = 4;

// The 30 punctuation characters, the pound sign and the blank among them.
constexpr std::u32string_view kPunctuation = U"`!\"\u00A3$%^&*()'-=_+][#;~@:/.,?\\| ";
static_assert(kPunctuation.size() == 30);

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

enum class Kind { Other, Digit, Punctuation, Upper, Lower };

// Classes of U+0001..U+00FF, worked out once.
const std::array<Kind, 256>& Kinds() {
    static const std::array<Kind, 256> kinds = [] {
        std::array<Kind, 256> k{};
        for (char32_t c = 1; c < 256; ++c) {
            const std::string s = Utf8(c);
            if (c >= U'0' && c <= U'9')
                k[c] = Kind::Digit;
            else if (kPunctuation.find(c) != std::u32string_view::npos)
                k[c] = Kind::Punctuation;
            else if (rt::Upper(s) == s && rt::Lower(s) != s)
                k[c] = Kind::Upper;
            else if (rt::Lower(s) == s && rt::Upper(s) != s)
                k[c] = Kind::Lower;
            else
                k[c] = Kind::Other;
        }
        return k;
    }();
    return kinds;
}

std::vector<std::string> Alphabet(int flags) {
    std::vector<std::string> out;
    const auto& kinds = Kinds();
    for (char32_t c = 1; c < 256; ++c) {
        bool take = false;
        switch (kinds[c]) {
        case Kind::Digit:
            take = flags & kStepDigits;
            break;
        case Kind::Punctuation:
            take = flags & kStepPunctuation;
            break;
        case Kind::Upper:
            take = flags & kStepUpperLetters;
            break;
        case Kind::Lower:
            take = (flags & kStepUpperLetters) && (flags & kStepLowerLetters);
            break;
        case Kind::Other:
            break;
        }
        if (take)
            out.push_back(Utf8(c));
    }
    // Keys compare folded: "[" sorts below every letter there, though not
    // below "Z" by code.
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return rt::FoldCase(a) < rt::FoldCase(b);
    });
    return out;
}

// The characters of UTF-8 text, each as its own bytes.
std::vector<std::string> Chars(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i + 1;
        while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80)
            ++j;
        out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::vector<std::string> Fitted(std::string_view key, std::size_t width) {
    std::vector<std::string> chars = Chars(rt::CutChars(key, width));
    chars.resize(width, " ");
    return chars;
}

std::vector<std::string> Tail(const std::vector<std::string>& key, std::size_t from, bool upper) {
    std::vector<std::string> tail(kTailLength, " ");
    for (int k = 0; k < kTailLength && from + k < key.size(); ++k) {
        tail[k] = key[from + k];
        if (upper) {
            std::string u = rt::Upper(tail[k]);
            if (rt::CharCount(u) == 1) // "ß" would become two
                tail[k] = std::move(u);
        }
    }
    return tail;
}

std::string Join(const std::vector<std::string>& chars) {
    std::string s;
    for (const auto& c : chars)
        s += c;
    return s;
}

std::int64_t TailNumber(const std::vector<std::string>& tail,
                        const std::vector<std::string>& alphabet) {
    const std::int64_t base = static_cast<std::int64_t>(alphabet.size()) + 1;
    int lastNonBlank = -1;
    for (int k = 0; k < kTailLength; ++k)
        if (tail[k] != " ")
            lastNonBlank = k;
    std::int64_t v = 0;
    for (int k = 0; k < kTailLength; ++k) {
        std::int64_t digit = 0;
        if (k <= lastNonBlank) {
            auto it = std::find(alphabet.begin(), alphabet.end(), tail[k]);
            if (it != alphabet.end())
                digit = (it - alphabet.begin()) + 1;
        }
        v = v * base + digit;
    }
    return v;
}

std::string TailText(std::int64_t v, const std::vector<std::string>& alphabet) {
    const std::int64_t base = static_cast<std::int64_t>(alphabet.size()) + 1;
    std::string tail;
    for (int k = 0; k < kTailLength; ++k) {
        std::int64_t digit = v % base;
        if (digit < 0)
            digit += base;
        v = (v - digit) / base;
        // A zero digit is a blank: it sorts below every character taken.
        tail.insert(0, digit == 0 ? std::string(" ") : alphabet[digit - 1]);
    }
    return tail;
}

} // namespace

void InitNumberSteps(double high, double low) {
    gNumber.low = low;
    gNumber.high = high;
    gNumber.step = (high - low) / 99.0;
    gNumber.count = 0;
}

double NextNumberStep() {
    const long n = ++gNumber.count;
    if (n <= 1)
        return gNumber.low;
    if (n >= 100)
        return gNumber.high;
    return gNumber.low + gNumber.step * static_cast<double>(n - 1);
}

void InitTextSteps(long width, int flags, rt::Byte force, std::string_view firstKey,
                   std::string_view lastKey) {
    if (force != 0)
        flags = kStepUpperLetters;
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    gText.alphabet = Alphabet(flags);

    const std::vector<std::string> low = Fitted(firstKey, w);
    std::vector<std::string> high = Fitted(lastKey, w);
    // A short last key is raised above every key that begins with it; with
    // one key (first equal to last) every step is that key.
    const std::string_view highText = rt::RTrim(rt::CutChars(lastKey, w));
    const std::size_t highLength = rt::CharCount(highText);
    if (highLength < w && !gText.alphabet.empty() &&
        highText != rt::RTrim(rt::CutChars(firstKey, w))) {
        high.resize(highLength);
        high.resize(w + 1, gText.alphabet.back());
    }

    std::size_t same = 0;
    while (same < w && low[same] == high[same])
        ++same;
    gText.prefix = Join(std::vector<std::string>(low.begin(), low.begin() + same));

    const bool upper = (flags & kStepUpperLetters) && !(flags & kStepLowerLetters);
    const std::vector<std::string> lowTail = Tail(low, same, upper);
    const std::vector<std::string> highTail = Tail(high, same, upper);
    gText.lowTail = Join(lowTail);
    gText.highTail = Join(highTail);
    gText.lowNumber = TailNumber(lowTail, gText.alphabet);
    gText.highNumber = TailNumber(highTail, gText.alphabet);
    gText.step = (gText.highNumber - gText.lowNumber) / 99;
    gText.count = 0;
    gText.previous.clear();
}

std::string NextTextStep() {
    const long n = ++gText.count;
    const std::string last = gText.prefix + gText.highTail;
    std::string step;
    if (n <= 1) {
        step = gText.prefix + gText.lowTail;
    } else if (n >= 100) {
        step = last;
    } else {
        step = gText.prefix + TailText(gText.lowNumber + gText.step * (n - 1), gText.alphabet);
        if (rt::CompareFolded(step, last) > 0)
            step = last;
        if (rt::CompareFolded(step, gText.previous) < 0)
            step = gText.previous;
    }
    gText.previous = step;
    return step;
}

} // namespace tdp
