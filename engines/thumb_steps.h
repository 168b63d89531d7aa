// The 100 key values that place a page-loaded browse's scroll thumb: spread
// evenly between the first and the last key of the file in a sort order,
// computed from those two keys alone. One state per kind for the whole
// program: a browse calls the Init function once and the Next function 100
// times in a row, without giving way in between.
#pragma once

#include "runtime/base/value.h"

#include <span>
#include <string>
#include <string_view>

namespace tdp {

// Numeric keys: call n (1 to 100) returns low + (high - low) / 99 * (n - 1),
// exactly low at n = 1 and exactly high from n = 100 on.
void InitNumberSteps(double high, double low);
double NextNumberStep();

// Text keys of `width` characters, compared as the data layer orders them:
// case-folded, by code point, trailing blanks ignored.
//
// Each step is the common prefix of the two folded keys followed by a
// 4-character tail counted in base L + 1 over an alphabet of L characters;
// step n lies (n - 1) / 99 of the way from the first key's tail to the last
// key's. The alphabet is made from the characters the two keys hold after
// their prefix, whatever they are: a digit brings all ten digits, a letter
// a-z all of a-z, any other character itself. A last key shorter than the
// width is padded with the alphabet's last character, so that step 100
// stands above every key that begins with it. Steps are folded text, so a
// browse can locate at them as they are, and they ascend in key order.
//
// `flags` and `force` are the member tables' guess at the keys' characters
// (1 letters, 2 punctuation, 4 digits). They no longer narrow or widen the
// alphabet: a guess that leaves the keys' characters out makes every step
// alike (file numbers under "letters"), and one that adds characters the
// keys lack crowds the thumb into a corner.
void InitTextSteps(long width, int flags, rt::Byte force, std::string_view firstKey,
                   std::string_view lastKey);
std::string NextTextStep();

// Where a text key stands among the 100 steps NextTextStep gave: 0 when step
// 1 is not below it, n when step n (2 to 100) is the first not below it, 101
// when every step is below it. The key is compared folded and cut to the
// steps' length: the first key gives 0, and a key that begins with the last
// one never stands above step 100.
int TextStepPosition(std::span<const std::string> steps, std::string_view key);

} // namespace tdp
