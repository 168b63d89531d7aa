// Internal to runtime/base: its own sources (and their tests) include it, no other library.
// The layouts of the date and time pictures: the built-in ones, the system
// ones taken from the locale through ICU, and writing a date or a time by
// them. Used by the picture engine only.
#pragma once

#include "runtime/base/datetime.h"
#include "runtime/base/picture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace rt::detail {

struct Names {
    std::array<std::string, 12> months;
    std::array<std::string, 12> monthsShort;
    std::array<std::string, 7> weekdays; // Sunday first
    std::array<std::string, 7> weekdaysShort;
    std::string am = "AM";
    std::string pm = "PM";
};

// A name as the reader looks for it: case-folded, with what it stands for
// (a month 1..12, or 1 AM and 2 PM).
struct FoldedName {
    std::string text;
    int value = 0;
};

// Every name a layout may have written, the locale's and the built-in
// English ones, longest first so that the longer of two names that begin
// alike is tried first.
struct ReadNames {
    std::vector<FoldedName> months;
    std::vector<FoldedName> weekdays;
    std::vector<FoldedName> markers; // AM/PM, and their first letters
};

// One field or literal of a layout.
struct Tok {
    char letter = 0; // 0: literal
    int count = 0;
    std::string lit;
};

struct SystemFormats;

struct Layout {
    std::vector<Tok> toks;
    std::shared_ptr<const SystemFormats> system; // keeps the names alive
    const Names* names = nullptr;
    const ReadNames* readNames = nullptr;
};

inline bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Day, month, year, hour, minute and second fields shown as numbers.
bool IsNumberField(const Tok& t);
// The AM/PM mark, and the day periods ("in the morning") that some locales
// use in its place.
bool IsMarker(const Tok& t);

const Names& BuiltinNames();

// The layout of a date or time picture, with the names it writes.
Layout DateLayout(const Picture& p);
Layout TimeLayout(const Picture& p);

std::string FormatDateToks(const std::vector<Tok>& toks, const Ymd& ymd, int weekday,
                           const Names& names);
// A clock time shows 12-hour fields with their AM/PM mark. A duration (a
// day or more, or below zero) has no half of the day: its 12-hour fields
// show the whole hours and the mark is left out, so that it reads back.
std::string FormatTimeToks(const std::vector<Tok>& toks, const Hms& hms, const Names& names,
                           bool duration);

// Characters a date or time picture takes at most.
int DateTimeWidth(const Picture& p);

} // namespace rt::detail
