// The row a report source fetched, kept as values: a run prints a record in the tick after
// the one that read it, and meanwhile other windows may read other records into the shared
// record buffers. Names are kept from the first time they are asked for (the first record
// prints in the tick that read it, so that first answer is still the row's own).
#pragma once

#include "runtime/base/value.h"
#include "runtime/expr/binding.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tdp {

class KeptRow {
public:
    explicit KeptRow(const rt::Bindings& names) : names_(names) {}

    // Keeps the name from the next Take on (and reads it now).
    void Keep(std::string_view name);
    // Reads every kept name from the record buffers: call right after a fetch.
    void Take();
    // The value the name had at the last Take (a name not kept yet is kept from now on).
    rt::Value Get(std::string_view name);
    // A value the source worked out for the row itself (year text, display title).
    void Put(std::string_view name, rt::Value value);

private:
    const rt::Bindings& names_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<std::string> kept_; // the bound names, in the order of values_
    std::vector<rt::Value> values_;
    std::unordered_map<std::string, rt::Value> own_;
};

} // namespace tdp
