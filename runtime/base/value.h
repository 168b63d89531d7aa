// Field types of records and the one dynamic value used by pictures and
// expressions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

using Byte = std::uint8_t;   // BYTE: wraps modulo 256 on assignment (300 is kept as 44)
using Long = std::int32_t;   // LONG
using Date = std::int32_t;   // day number, day 0 = 28 December 1800 (and "none"); day 1 = 29 December
using Time = std::int32_t;   // hundredths of a second since midnight + 1; 0 = none

// A real number towards zero as a whole number; beyond the 64-bit range the
// nearest end of the range, NaN 0 (a plain cast is undefined there).
std::int64_t RealToInt(double d);

// Packed DECIMAL of `Digits` digits with `Places` of them after the point,
// held as an integer scaled by 10^Places. Assignment keeps the low digits
// when a value has more than the field can hold, as a packed field would.
template <int Digits, int Places = 0>
class Decimal {
    static_assert(Digits > 0 && Digits <= 18 && Places >= 0 && Places <= Digits);

public:
    static constexpr int kDigits = Digits;
    static constexpr int kPlaces = Places;
    static constexpr std::int64_t Pow10(int n) { return n == 0 ? 1 : 10 * Pow10(n - 1); }
    static constexpr std::int64_t kLimit = Pow10(Digits);
    static constexpr std::int64_t kScale = Pow10(Places);

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t whole) { SetScaled(whole * kScale); }
    static constexpr Decimal FromScaled(std::int64_t scaled) {
        Decimal d;
        d.SetScaled(scaled);
        return d;
    }
    constexpr std::int64_t Scaled() const { return scaled_; }
    constexpr void SetScaled(std::int64_t s) { scaled_ = s % kLimit; }
    double ToDouble() const { return static_cast<double>(scaled_) / static_cast<double>(kScale); }
    static Decimal FromDouble(double v) {
        const double s = v * static_cast<double>(kScale);
        return FromScaled(RealToInt(s < 0 ? s - 0.5 : s + 0.5));
    }
    constexpr auto operator<=>(const Decimal&) const = default;

private:
    std::int64_t scaled_ = 0;
};

// A value as pictures and expressions see it: a whole number, a real number
// or a text.
class Value {
public:
    Value() : v_(std::int64_t{0}) {}
    Value(std::int64_t i) : v_(i) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}

    bool IsText() const { return std::holds_alternative<std::string>(v_); }
    bool IsInt() const { return std::holds_alternative<std::int64_t>(v_); }
    bool IsReal() const { return std::holds_alternative<double>(v_); }
    bool IsNumber() const { return !IsText(); }

    // Numeric value; a text converts by its leading number ("12 ab" is 12;
    // blank or non-numeric text is 0).
    double ToReal() const;
    std::int64_t ToInt() const;
    // Text value; numbers print without trailing zeros.
    std::string ToText() const;

    const std::string& Text() const { return std::get<std::string>(v_); }

private:
    std::variant<std::int64_t, double, std::string> v_;
};

// Reads the numeric value of a text the way the runtime does for INI values
// and text-to-number assignment: leading blanks skipped, an optional sign,
// digits with an optional decimal point; anything else ends the number; no
// digits at all gives 0.
double TextToReal(std::string_view s);
// The same for a whole number, exactly: the digits before any decimal point;
// a number beyond the 64-bit range gives the nearest end of the range.
std::int64_t TextToInt(std::string_view s);

}  // namespace rt
