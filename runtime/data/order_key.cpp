// Order keys and their store; see order_key.h.
#include "runtime/data/order_key.h"

#include <algorithm>
#include <cstring>

namespace rt::detail {

namespace {

// The tag is inverted along with the value in a descending part, so texts then sort before numbers
// there.
constexpr char kNumber = 0x01;
constexpr char kText = 0x02;

} // namespace

void AppendOrderValue(const SqlValue& v, bool descending, std::string& key) {
    const std::size_t start = key.size();
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        key += kNumber;
        // As unsigned numbers, -1 becomes 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, so
        // negatives compare lower.
        const std::uint64_t bits = static_cast<std::uint64_t>(*n) ^ (std::uint64_t{1} << 63);
        for (int shift = 56; shift >= 0; shift -= 8)
            key += static_cast<char>((bits >> shift) & 0xff);
    } else {
        key += kText;
        for (const char ch : std::get<std::string>(v)) {
            key += ch;
            // "a" ends 61 00 00 while "a\0b" goes on 61 00 FF, so the third byte puts the shorter
            // text first.
            if (ch == '\0')
                key += '\xff';
        }
        key += '\0';
        key += '\0';
    }
    // Starts at this value's tag: the parts already in the key keep their own direction.
    if (descending)
        for (std::size_t i = start; i < key.size(); ++i)
            key[i] = static_cast<char>(~key[i]);
}

std::vector<SqlValue> OrderValues(std::string_view key, const std::vector<bool>& descending) {
    std::vector<SqlValue> out;
    std::size_t at = 0;
    for (std::size_t part = 0; part < descending.size() && at < key.size(); ++part) {
        const char flip = descending[part] ? '\xff' : '\0';
        auto byte = [&](std::size_t i) { return static_cast<char>(key[i] ^ flip); };
        if (byte(at++) == kNumber) {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8 && at < key.size(); ++i)
                bits = (bits << 8) | static_cast<unsigned char>(byte(at++));
            out.emplace_back(static_cast<std::int64_t>(bits ^ (std::uint64_t{1} << 63)));
            continue;
        }
        std::string text;
        while (at < key.size()) {
            const char ch = byte(at++);
            if (ch != '\0') {
                text += ch;
                continue;
            }
            // A key cut off after a single zero byte is read as if the text closed there.
            const char next = at < key.size() ? byte(at++) : '\0';
            if (next == '\0')
                break; // the closing pair
            text += '\0';
        }
        out.emplace_back(std::move(text));
    }
    return out;
}

int CompareOrderKeys(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    // memcmp compares bytes as unsigned, which the flipped sign bit and the inverted bytes rely
    // on.
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::uint64_t OrderKeyPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    // A number's key is nine bytes with its tag, so 0 to 255 all give the same prefix and need the
    // full comparison.
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

std::string_view OrderKeyStore::Add(std::string_view key) {
    // A key is never split: what is left of the last block is given up, and a key longer than
    // kBlock gets a block of its own size.
    if (blocks_.empty() || size_ - used_ < key.size()) {
        size_ = std::max(kBlock, key.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size_));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    if (!key.empty())
        std::memcpy(at, key.data(), key.size());
    used_ += key.size();
    return {at, key.size()};
}

void OrderKeyStore::Clear() {
    // Every view handed out by Add() dangles from here on.
    blocks_.clear();
    used_ = size_ = 0;
}

} // namespace rt::detail
