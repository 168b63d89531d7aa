// Text helpers shared by the whole runtime: UTF-8 in memory, fixed-width
// fields that behave as blank-padded, and the one case folding used by keys,
// locators and scroll-thumb steps alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// Folds letter case for comparison (Unicode simple+full case folding):
// "Björk" and "BJÖRK" fold to the same text. Invalid UTF-8 bytes are kept.
std::string FoldCase(std::string_view utf8);

// Upper and lower case of UTF-8 text (full Unicode mapping).
std::string Upper(std::string_view utf8);
std::string Lower(std::string_view utf8);

// What the folded form of every text whose upper case starts with Upper(utf8) starts with:
// the folded form of the longest start of Upper(utf8) that no character upper-cases into
// while folding otherwise. "Nina" gives "nina"; "Ina" gives "" (ı upper-cases to I but
// folds to itself), so a key range on folded texts finds every such text.
std::string FoldedStartOfUpper(std::string_view utf8);

// Trailing blanks (spaces only) removed / leading blanks removed / both.
std::string_view RTrim(std::string_view s);
std::string_view LTrim(std::string_view s);
std::string_view Trim(std::string_view s);

// Comparisons that ignore trailing blanks, as fixed-width fields compare.
int ComparePadded(std::string_view a, std::string_view b);
// Same, ignoring letter case (folded): the key order of the suite.
int CompareFolded(std::string_view a, std::string_view b);
inline bool EqualPadded(std::string_view a, std::string_view b) { return ComparePadded(a, b) == 0; }
inline bool EqualFolded(std::string_view a, std::string_view b) { return CompareFolded(a, b) == 0; }

// Number of code points in UTF-8 text.
std::size_t CharCount(std::string_view utf8);
// Byte length of the first n code points (never inside a UTF-8 sequence).
std::size_t BytesForChars(std::string_view utf8, std::size_t n);
// The first n code points of the text.
inline std::string_view CutChars(std::string_view utf8, std::size_t n) {
    return utf8.substr(0, BytesForChars(utf8, n));
}
// Text cut to n code points and padded with blanks to exactly n code points.
std::string PadChars(std::string_view utf8, std::size_t n);

// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view bytes);
// Outside text (CSV, clipboard, lookup results): UTF-8 when valid, else read
// as Windows-1252.
std::string FromOutsideText(std::string_view bytes);

// Text of exactly N characters that behaves like a blank-padded field:
// assignment cuts at N characters, comparisons ignore trailing blanks.
// Stored without the padding; Padded() gives the full width.
template <std::size_t N>
class FixedText {
public:
    static constexpr std::size_t kWidth = N;
    FixedText() = default;
    FixedText(std::string_view s) { Assign(s); }
    FixedText& operator=(std::string_view s) {
        Assign(s);
        return *this;
    }
    void Assign(std::string_view s) { value_ = std::string(RTrim(CutChars(s, N))); }
    void Clear() { value_.clear(); }
    // The text without trailing blanks.
    const std::string& str() const { return value_; }
    std::string Padded() const { return PadChars(value_, N); }
    bool empty() const { return value_.empty(); }
    operator std::string_view() const { return value_; }
    friend bool operator==(const FixedText& a, std::string_view b) { return EqualPadded(a.value_, b); }
    friend bool operator==(const FixedText& a, const FixedText& b) { return a.value_ == b.value_; }
    friend auto operator<=>(const FixedText& a, const FixedText& b) {
        return ComparePadded(a.value_, b.value_) <=> 0;
    }

private:
    std::string value_;
};

}  // namespace rt
