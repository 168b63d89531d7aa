// Internal to runtime/data: its own sources (and their tests) include it, no other library.
// Order keys: a record's order values written as one byte string, so that comparing two keys
// byte by byte compares the records as the walk orders them, and a store that holds millions
// of them in a few large blocks.
//
// Each value is a tag and its bytes: a number as eight bytes with the sign bit flipped, most
// significant first, before any text; a text as its bytes (a zero byte written as 0x00 0xFF)
// and a closing 0x00 0x00, so that a text sorts after every text it starts with. A descending
// part has every byte of its value inverted. No value's bytes start another's, so keys of the
// same parts compare the way their values do, part after part, and a key of the first k parts
// compares with a full key by its own length.
// Internal to the data layer.
#pragma once

#include "runtime/data/db.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::detail {

// Appends `v` to `key`, inverted when `descending`.
void AppendOrderValue(const SqlValue& v, bool descending, std::string& key);

// The values written in `key`; `descending` says how each was written. Stops at the end of
// the key (a shorter key gives fewer values).
std::vector<SqlValue> OrderValues(std::string_view key, const std::vector<bool>& descending);

// -1, 0 or 1 as `a` sorts before, with or after `b`; equal when either ends where the other
// goes on (a key of fewer parts than the other).
int CompareOrderKeys(std::string_view a, std::string_view b);

// The first eight bytes of `key`, zero-padded, as a number that orders as the keys do (ties
// say nothing).
std::uint64_t OrderKeyPrefix(std::string_view key);

// Keys copied into blocks that never move, each reached by the view Add() returns; dropping
// the store gives its blocks back at once rather than one key at a time.
class OrderKeyStore {
public:
    std::string_view Add(std::string_view key);
    void Clear();

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, size_ = 0; // in the last block
};

} // namespace rt::detail
