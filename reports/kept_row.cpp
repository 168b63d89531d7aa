// The kept row of a report source.
#include "reports/kept_row.h"

namespace tdp {

void KeptRow::Keep(std::string_view name) {
    const std::string key = rt::Bindings::FoldName(name);
    if (index_.count(key) || own_.count(key))
        return;
    index_.emplace(key, kept_.size());
    kept_.emplace_back(name);
    values_.push_back(names_.Get(name));
}

void KeptRow::Take() {
    for (std::size_t i = 0; i < kept_.size(); ++i)
        values_[i] = names_.Get(kept_[i]);
}

rt::Value KeptRow::Get(std::string_view name) {
    const std::string key = rt::Bindings::FoldName(name);
    if (auto own = own_.find(key); own != own_.end())
        return own->second;
    auto at = index_.find(key);
    if (at == index_.end()) {
        Keep(name);
        return values_.back();
    }
    return values_[at->second];
}

void KeptRow::Put(std::string_view name, rt::Value value) {
    own_[rt::Bindings::FoldName(name)] = std::move(value);
}

} // namespace tdp
