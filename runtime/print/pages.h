// The pages of a report run. A run of a million songs makes tens of
// thousands of pages, more than memory should hold: every page but the one
// being filled goes to an unnamed temporary file and is read back when the
// preview, the printer or PDF asks for it. A page that cannot be written
// (no temporary file, a full disk) simply stays in memory.
//
// Reading is by index, like a vector. The reference handed out stays valid
// while at most kKept other pages are read (a few recent pages are kept), so
// it is for drawing or inspecting one page at a time, not for holding.
#pragma once

#include "runtime/print/page.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt::print {

class Pages {
public:
    static constexpr size_t kKept = 16;

    Pages() = default;
    Pages(std::initializer_list<Page> pages);
    Pages(Pages&& other) noexcept;
    Pages& operator=(Pages&& other) noexcept;
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;
    ~Pages();

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    const Page& operator[](size_t index) const;
    // As [], but an index beyond the last page throws std::out_of_range.
    const Page& at(size_t index) const;
    const Page& front() const { return (*this)[0]; }
    const Page& back() const { return (*this)[size() - 1]; }

    // Appends a page; the page before it is complete and goes to the file.
    void push_back(Page page);
    // The last page, still being filled.
    Page& Last();

    // How many pages are held in memory beyond those being read (pages that
    // could not be written out), for tests and figures.
    size_t InMemory() const;
    // The faces the pages' texts use, each once (null: the default face).
    std::vector<const FontSpec*> TextFonts() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Page;
        using difference_type = std::ptrdiff_t;
        using pointer = const Page*;
        using reference = const Page&;
        const_iterator(const Pages* pages, size_t at) : pages_(pages), at_(at) {}
        reference operator*() const { return (*pages_)[at_]; }
        pointer operator->() const { return &(*pages_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }

    private:
        const Pages* pages_;
        size_t at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Slot {
        std::int64_t offset = -1; // in the file; -1 while the page is in `held`
        std::uint32_t length = 0;
        std::unique_ptr<Page> held;
    };
    struct Read {
        size_t index;
        std::unique_ptr<Page> page;
        std::uint64_t used;
    };

    void Spill(Slot& slot);
    std::string Encode(const Page& page);
    std::unique_ptr<Page> Decode(const std::string& bytes) const;
    int FontIndex(const std::shared_ptr<const FontSpec>& font);

    std::vector<Slot> slots_;
    int file_ = -1;
    bool fileFailed_ = false;
    bool defaultFont_ = false; // a text written out has no face of its own
    std::int64_t fileEnd_ = 0;
    // The faces items share, written as indexes so that items read back
    // share them again.
    std::vector<std::shared_ptr<const FontSpec>> fonts_;
    std::unordered_map<const FontSpec*, int> fontIndex_;
    // Pages read back lately, most used last.
    mutable std::vector<Read> read_;
    mutable std::uint64_t clock_ = 0;
    mutable std::string buffer_;
};

} // namespace rt::print
