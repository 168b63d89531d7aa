// Binding a control to the program variable it shows and edits.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rt {

// Pairs a getter and a setter that carry a program variable to and from a Value, along with
// whether it is numeric and how many characters it holds. Each Bind overload captures its variable
// by reference, so the variable must outlive the Binding and every copy of it. A default-made
// Binding tests false, and the test looks at the getter alone.
struct Binding {
    std::function<Value()> get;
    std::function<void(const Value&)> set;
    bool numeric = false;
    int width = 0; // characters a text variable holds; 0 = no limit
    explicit operator bool() const { return static_cast<bool>(get); }
};

inline Binding Bind(std::string& v) {
    return {[&v] { return Value(v); }, [&v](const Value& x) { v = x.ToText(); }, false, 0};
}

// The capacity N becomes the width, so a FixedText<40> gives a limit of 40 characters.
template <std::size_t N> Binding Bind(FixedText<N>& v) {
    return {[&v] { return Value(v.str()); }, [&v](const Value& x) { v = x.ToText(); }, false,
            static_cast<int>(N)};
}

// Bytes wrap modulo 256 like the field they stand for.
inline Binding Bind(Byte& v) {
    return {[&v] { return Value(static_cast<std::int64_t>(v)); },
            [&v](const Value& x) { v = static_cast<Byte>(x.ToInt() & 0xFF); }, true, 0};
}

inline Binding Bind(Long& v) {
    return {[&v] { return Value(static_cast<std::int64_t>(v)); },
            [&v](const Value& x) { v = static_cast<Long>(x.ToInt()); }, true, 0};
}

inline Binding Bind(std::int64_t& v) {
    return {[&v] { return Value(v); }, [&v](const Value& x) { v = x.ToInt(); }, true, 0};
}

inline Binding Bind(double& v) {
    return {[&v] { return Value(v); }, [&v](const Value& x) { v = x.ToReal(); }, true, 0};
}

template <int D, int P> Binding Bind(Decimal<D, P>& v) {
    // With no decimal places the scaled integer is the value itself, so it travels as an integer
    // and avoids rounding through a double.
    if constexpr (P == 0)
        return {[&v] { return Value(v.Scaled()); },
                [&v](const Value& x) { v = Decimal<D, P>::FromScaled(x.ToInt()); }, true, 0};
    else
        return {[&v] { return Value(v.ToDouble()); },
                [&v](const Value& x) { v = Decimal<D, P>::FromDouble(x.ToReal()); }, true, 0};
}

} // namespace rt
