// Scroll-thumb steps; see thumb_steps.h.
#include "engines/thumb_steps.h"

#include "runtime/base/text.h"

#include <algorithm>
#include <cstdint>
#include <set>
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
    std::vector<std::string> alphabet; // characters in key order (by code point)
    std::string prefix;
    std::int64_t lowNumber = 0;
    std::int64_t highNumber = 0;
    long count = 0;
};
TextState gText;

constexpr std::size_t kTailLength = 4;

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

// A key as the data layer compares it: folded, without trailing blanks; cut to `width`
// characters.
std::string Folded(std::string_view key, std::size_t width) {
    const std::string folded = rt::FoldCase(rt::RTrim(key));
    return std::string(rt::RTrim(rt::CutChars(folded, width)));
}

bool Between(const std::string& c, char low, char high) {
    return c.size() == 1 && c[0] >= low && c[0] <= high;
}

// The characters the keys hold past their common prefix, each bringing its kind: the keys
// between them most likely use the same ones. UTF-8 sorts bytewise in code point order,
// which is the data layer's order of folded text.
std::vector<std::string> Alphabet(const std::vector<std::string>& low,
                                  const std::vector<std::string>& high, std::size_t from) {
    std::set<std::string> taken;
    auto range = [&](char first, char last) {
        for (char c = first; c <= last; ++c)
            taken.insert(std::string(1, c));
    };
    for (const auto* key : {&low, &high})
        for (std::size_t i = from; i < key->size(); ++i) {
            const std::string& c = (*key)[i];
            if (c.size() == 1 && static_cast<unsigned char>(c[0]) <= ' ')
                continue; // the blank is the zero digit; control characters count as it
            if (Between(c, '0', '9'))
                range('0', '9');
            else if (Between(c, 'a', 'z'))
                range('a', 'z');
            else
                taken.insert(c);
        }
    return {taken.begin(), taken.end()};
}

// The 4 characters of a key after the prefix as a number in base L + 1: a character's
// place in the alphabet, 0 for a blank and where the key ends.
std::int64_t TailNumber(const std::vector<std::string>& key, std::size_t from,
                        const std::vector<std::string>& alphabet) {
    const std::int64_t base = static_cast<std::int64_t>(alphabet.size()) + 1;
    std::int64_t v = 0;
    for (std::size_t k = 0; k < kTailLength; ++k) {
        std::int64_t digit = 0;
        if (from + k < key.size()) {
            auto it = std::lower_bound(alphabet.begin(), alphabet.end(), key[from + k]);
            if (it != alphabet.end() && *it == key[from + k])
                digit = (it - alphabet.begin()) + 1;
        }
        v = v * base + digit;
    }
    return v;
}

std::string TailText(std::int64_t v, const std::vector<std::string>& alphabet) {
    const std::int64_t base = static_cast<std::int64_t>(alphabet.size()) + 1;
    std::string tail;
    for (std::size_t k = 0; k < kTailLength; ++k) {
        const std::int64_t digit = v % base;
        v /= base;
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

void InitTextSteps(long width, int /*flags*/, rt::Byte /*force*/, std::string_view firstKey,
                   std::string_view lastKey) {
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    const std::vector<std::string> low = Chars(Folded(firstKey, w));
    std::vector<std::string> high = Chars(Folded(lastKey, w));

    std::size_t same = 0;
    while (same < low.size() && same < high.size() && low[same] == high[same])
        ++same;
    gText.prefix.clear();
    for (std::size_t i = 0; i < same; ++i)
        gText.prefix += low[i];
    gText.alphabet = Alphabet(low, high, same);

    // A short last key is raised above every key that begins with it; with one key (first
    // equal to last) every step is that key. Raising never moves the prefix: the first key
    // is not above the last.
    if (high.size() < w && high != low && !gText.alphabet.empty())
        high.resize(w + 1, gText.alphabet.back());

    gText.lowNumber = TailNumber(low, same, gText.alphabet);
    gText.highNumber = TailNumber(high, same, gText.alphabet);
    gText.count = 0;
}

std::string NextTextStep() {
    const long n = std::clamp(++gText.count, 1L, 100L);
    // At most 4 digits of a few hundred characters: the product stays far inside 64 bits.
    const std::int64_t v = gText.lowNumber + (gText.highNumber - gText.lowNumber) * (n - 1) / 99;
    return gText.prefix + TailText(v, gText.alphabet);
}

int TextStepPosition(std::span<const std::string> steps, std::string_view key) {
    if (steps.empty())
        return 101;
    const std::string folded = Folded(key, rt::CharCount(steps.front()));
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (rt::RTrim(steps[i]).compare(folded) >= 0)
            return i == 0 ? 0 : static_cast<int>(i) + 1;
    return 101;
}

} // namespace tdp
