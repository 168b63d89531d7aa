// The 100 key values that place a page-loaded browse's scroll thumb: spread
// evenly between the first and the last key of the file in a sort order,
// computed from those two keys alone. One state per kind for the whole
// program: a browse calls the Init function once and the Next function 100
// times in a row, without giving way in between.
#pragma once

#include "runtime/base/value.h"

#include <string>
#include <string_view>

namespace tdp {

// Numeric keys: call n (1 to 100) returns low + (high - low) / 99 * (n - 1),
// exactly low at n = 1 and exactly high from n = 100 on.
void InitNumberSteps(double high, double low);
double NextNumberStep();

// Alphabet bits for text steps.
enum TextStepFlags : int {
    kStepUpperLetters = 1, // upper-case letters
    kStepPunctuation = 2,  // the blank and 29 other punctuation characters
    kStepDigits = 4,       // "0123456789"
    kStepLowerLetters = 8, // with 1: lower-case letters too, and no upper-casing
};

// Text keys of `width` characters. force != 0 replaces the flags by 1.
// Each step is the common prefix of the two keys followed by a 4-character
// tail counted in base L + 1 over the alphabet of L characters.
//
// Text is Unicode: the alphabet is drawn from U+0001..U+00FF. Letters are
// the Latin-1 letters that have a case: upper case when rt::Upper leaves
// them as they are and rt::Lower changes them (A-Z, À-Þ without ×), lower
// case the other way round (a-z, ß-ÿ without ÷, µ). The alphabet is
// ordered as keys compare, by folded code point (rt::CompareFolded), so the
// steps ascend in key order; a middle step that would fall below the step
// before it (keys holding characters outside the alphabet) repeats it.
void InitTextSteps(long width, int flags, rt::Byte force, std::string_view firstKey,
                   std::string_view lastKey);
std::string NextTextStep();

} // namespace tdp
