// The kept row of a report source.
#include "reports/kept_row.h"

#include <algorithm>

namespace tdp {

// Names are looked up a few times for every row printed: folded into one buffer, without
// allocating, when they are ASCII (as Bindings::FoldName folds them).
long KeptRow::Find(std::string_view name) {
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x80; })) {
        folded_.assign(name);
        for (char& c : folded_)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    } else {
        folded_ = rt::Bindings::FoldName(name);
    }
    const auto at = index_.find(folded_);
    return at == index_.end() ? -1 : static_cast<long>(at->second);
}

// The bindings as they stand now (a binding found earlier may have gone since).
void KeptRow::Resolve() {
    generation_ = names_.Generation();
    for (Slot& s : slots_)
        if (!s.own)
            s.bound = names_.FindFolded(s.key);
}

void KeptRow::Keep(std::string_view name) {
    if (Find(name) >= 0)
        return;
    if (names_.Generation() != generation_)
        Resolve();
    index_.emplace(folded_, slots_.size());
    const rt::BoundName* bound = names_.FindFolded(folded_);
    slots_.push_back(Slot{folded_, bound, false});
    values_.push_back(bound ? bound->get() : rt::Value(std::string()));
}

void KeptRow::Take() {
    if (names_.Generation() != generation_)
        Resolve();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.own)
            values_[i] = s.bound ? s.bound->get() : rt::Value(std::string());
    }
}

rt::Value KeptRow::Get(std::string_view name) {
    long at = Find(name);
    if (at < 0) {
        Keep(name);
        at = static_cast<long>(values_.size()) - 1;
    }
    return values_[static_cast<std::size_t>(at)];
}

void KeptRow::Put(std::string_view name, rt::Value value) {
    long at = Find(name);
    if (at < 0) {
        at = static_cast<long>(slots_.size());
        index_.emplace(folded_, slots_.size());
        slots_.push_back(Slot{folded_, nullptr, true});
        values_.emplace_back();
    }
    slots_[static_cast<std::size_t>(at)].own = true;
    slots_[static_cast<std::size_t>(at)].bound = nullptr;
    values_[static_cast<std::size_t>(at)] = std::move(value);
}

} // namespace tdp
