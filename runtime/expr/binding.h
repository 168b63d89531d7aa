// Bound names: the table through which filter, range, locator and order
// texts reach record fields, memos, globals and window locals at run time.
//
// A name ("TUN:Artist", "GLO:Side", "BRW1::Sort4:Reset:CAT:CategoryID") is
// bound to a getter and an optional setter of an rt::Value, plus its kind so
// that comparisons and the SQL translation know whether it is text or a
// number. Names match case-insensitively. Bindings live in nested scopes: a
// window or report run pushes a scope on entry and pops it on exit, and an
// inner binding hides an outer one of the same name until its scope ends.
//
// One Bindings object belongs to one run or window; process-wide globals can
// live in a parent object that several runs share (lookups fall back to the
// parent), so two runs never unbind each other's names.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace rt {

enum class Kind { kText, kNumber };

// What a bound name holds: text of `width` characters (0 = no fixed width,
// e.g. a memo or a C string), or a number.
struct NameKind {
    Kind kind = Kind::kText;
    std::size_t width = 0;

    static NameKind Text(std::size_t width = 0) { return {Kind::kText, width}; }
    static NameKind Number() { return {Kind::kNumber, 0}; }
    bool IsText() const { return kind == Kind::kText; }
};

struct BoundName {
    std::string name; // as bound, for messages
    NameKind kind;
    std::function<Value()> get;
    std::function<void(const Value&)> set; // empty: read-only
};

class Bindings {
public:
    explicit Bindings(const Bindings* parent = nullptr) : parent_(parent) {}
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;

    // Opens a scope; bindings made until the matching PopScope() end with it.
    void PushScope();
    // Ends the innermost scope (no effect when only the base scope is open).
    void PopScope();
    std::size_t ScopeDepth() const { return marks_.size(); }

    // Pushes a scope for the lifetime of the object.
    class Scope {
    public:
        explicit Scope(Bindings& b) : b_(b) { b_.PushScope(); }
        ~Scope() { b_.PopScope(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Bindings& b_;
    };

    // Binds a name in the innermost scope. Binding a name again in the same
    // scope replaces that binding; in an inner scope it hides the outer one.
    // The getter's value is converted to the kind (text getters always give
    // text, number getters a number).
    void Bind(std::string_view name, NameKind kind, std::function<Value()> get,
              std::function<void(const Value&)> set = {});

    // Field and variable conveniences; the object must outlive the binding.
    template <std::size_t N> void Bind(std::string_view name, FixedText<N>& field) {
        Bind(
            name, NameKind::Text(N), [&field] { return Value(field.str()); },
            [&field](const Value& v) { field = v.ToText(); });
    }
    // Memos and other plain texts; `width` cuts assignments (0 = no limit).
    void Bind(std::string_view name, std::string& text, std::size_t width = 0);
    template <typename T>
    requires(std::integral<T> && !std::same_as<T, bool>) void Bind(std::string_view name,
                                                                   T& number) {
        // Assignment converts like the field type does (a BYTE wraps).
        Bind(
            name, NameKind::Number(),
            [&number] { return Value(static_cast<std::int64_t>(number)); },
            [&number](const Value& v) { number = static_cast<T>(v.ToInt()); });
    }
    void Bind(std::string_view name, double& number);
    template <int D, int P> void Bind(std::string_view name, Decimal<D, P>& number) {
        Bind(
            name, NameKind::Number(),
            [&number] {
                if constexpr (P == 0)
                    return Value(number.Scaled());
                else
                    return Value(number.ToDouble());
            },
            [&number](const Value& v) { number = Decimal<D, P>::FromDouble(v.ToReal()); });
    }

    // Removes the innermost visible binding of the name made in this object;
    // false when there is none.
    bool Unbind(std::string_view name);

    // The visible binding of a name (here, else in the parent), or nullptr;
    // valid until the next change of the bindings.
    const BoundName* Find(std::string_view name) const;
    bool IsBound(std::string_view name) const { return Find(name) != nullptr; }

    // Reads / writes a bound value. Get of an unbound name gives blank text;
    // Set returns false for an unbound or read-only name.
    Value Get(std::string_view name) const;
    bool Set(std::string_view name, const Value& value) const;

    // Changes whenever a binding is added or removed here or in the parent,
    // so callers may cache what they looked up.
    std::size_t Generation() const;

    // The key names are matched by, and the lookup by such a key (for
    // callers that fold a name once and look it up many times).
    static std::string FoldName(std::string_view name);
    const BoundName* FindFolded(const std::string& key) const;

private:
    struct Entry {
        BoundName binding;
        std::string key;
        bool live = true;
    };
    const Bindings* parent_;
    std::vector<Entry> entries_;     // in binding order
    std::vector<std::size_t> marks_; // entries_.size() at each PushScope
    std::unordered_map<std::string, std::vector<std::size_t>>
        byName_; // live entries, innermost last
    std::size_t generation_ = 0;
};

} // namespace rt
