// The row a report source fetched, kept as values: a run prints a record in the tick after
// the one that read it, and meanwhile other windows may read other records into the shared
// record buffers. Names are kept from the first time they are asked for (the first record
// prints in the tick that read it, so that first answer is still the row's own).
#pragma once

#include "runtime/base/value.h"
#include "runtime/expr/binding.h"

#include <cstddef>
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
    // A kept name: its binding as last looked up (null: unbound), or a value of the source's
    // own, which Take leaves alone.
    struct Slot {
        std::string key; // the folded name
        const rt::BoundName* bound = nullptr;
        bool own = false;
    };
    // The slot of the name, or -1; the name folded into `folded_`.
    long Find(std::string_view name);
    void Resolve();

    const rt::Bindings& names_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<Slot> slots_;
    std::vector<rt::Value> values_; // in the order of slots_
    std::size_t generation_ = 0;    // of names_ when the bindings were looked up
    std::string folded_;
};

} // namespace tdp
