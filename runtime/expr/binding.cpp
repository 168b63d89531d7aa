// Bound names: the table filter, range, locator and order texts resolve through.
#include "runtime/expr/binding.h"

#include <algorithm>

namespace rt {

std::string Bindings::FoldName(std::string_view name) {
    // Names are nearly always ASCII; skip ICU for them.
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x80; })) {
        std::string key(name);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return key;
    }
    return FoldCase(name);
}

void Bindings::PushScope() {
    marks_.push_back(entries_.size());
}

void Bindings::PopScope() {
    if (marks_.empty())
        return;
    // Entries from the mark upward belong to the closing scope. They go from the back, so the
    // index of each live one is still the last in its name's chain; another order would pop the
    // wrong index. Entries that Unbind has already taken out of their chain are skipped.
    const std::size_t mark = marks_.back();
    marks_.pop_back();
    while (entries_.size() > mark) {
        Entry& e = entries_.back();
        if (e.live) {
            auto it = byName_.find(e.key);
            it->second.pop_back(); // the newest live entry of a name is the last one
            if (it->second.empty())
                byName_.erase(it);
        }
        entries_.pop_back();
    }
    ++generation_;
}

void Bindings::Bind(std::string_view name, NameKind kind, std::function<Value()> get,
                    std::function<void(const Value&)> set) {
    std::function<Value()> typed;
    if (kind.IsText())
        typed = [g = std::move(get)] {
            Value v = g();
            return v.IsText() ? v : Value(v.ToText());
        };
    else
        typed = [g = std::move(get)] {
            Value v = g();
            return v.IsText() ? Value(v.ToReal()) : v;
        };
    BoundName b{std::string(name), kind, std::move(typed), std::move(set)};
    std::string key = FoldName(name);
    ++generation_;

    // Indexes from scopeStart upward belong to the innermost scope. With marks_ ending in 3, a
    // name whose chain ends in 1 gets a new entry that hides the old one, while a chain ending in
    // 4 has entry 4 overwritten in place.
    const std::size_t scopeStart = marks_.empty() ? 0 : marks_.back();
    auto& chain = byName_[key];
    if (!chain.empty() && chain.back() >= scopeStart) {
        entries_[chain.back()].binding = std::move(b);
        return;
    }
    chain.push_back(entries_.size());
    entries_.push_back(Entry{std::move(b), std::move(key), true});
}

void Bindings::Bind(std::string_view name, std::string& text, std::size_t width) {
    Bind(
        name, NameKind::Text(width), [&text] { return Value(text); },
        [&text, width](const Value& v) {
            std::string s = v.ToText();
            text = width ? std::string(CutChars(s, width)) : std::move(s);
        });
}

void Bindings::Bind(std::string_view name, double& number) {
    Bind(
        name, NameKind::Number(), [&number] { return Value(number); },
        [&number](const Value& v) { number = v.ToReal(); });
}

bool Bindings::Unbind(std::string_view name) {
    auto it = byName_.find(FoldName(name));
    if (it == byName_.end())
        return false;
    // The entry stays in entries_ and is just marked dead, because byName_ and marks_ hold
    // positions that erasing it would shift. An outer binding of the same name becomes visible
    // again.
    entries_[it->second.back()].live = false;
    it->second.pop_back();
    if (it->second.empty())
        byName_.erase(it);
    ++generation_;
    return true;
}

// A chain is erased once it is empty, so back() has an element here. The whole local table, outer
// scopes included, is searched before the parent is asked.
const BoundName* Bindings::FindFolded(const std::string& key) const {
    auto it = byName_.find(key);
    if (it != byName_.end())
        return &entries_[it->second.back()].binding;
    return parent_ ? parent_->FindFolded(key) : nullptr;
}

const BoundName* Bindings::Find(std::string_view name) const {
    return FindFolded(FoldName(name));
}

Value Bindings::Get(std::string_view name) const {
    const BoundName* b = Find(name);
    return b ? b->get() : Value(std::string());
}

bool Bindings::Set(std::string_view name, const Value& value) const {
    const BoundName* b = Find(name);
    if (!b || !b->set)
        return false;
    b->set(value);
    return true;
}

std::size_t Bindings::Generation() const {
    // Neither counter is ever lowered, so a change on either side alters the sum.
    return generation_ + (parent_ ? parent_->Generation() : 0);
}

} // namespace rt
