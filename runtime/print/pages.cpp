// Pages kept in an unnamed temporary file, read back on demand.
#include "runtime/print/pages.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace rt::print {

namespace {

// The page's bytes are only ever read back by the process that wrote them:
// native byte order and layout.
template <typename T> void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length goes first, because the text may hold any byte and so has no end mark; Reader::Text
// relies on it.
void PutText(std::string& out, const std::string& text) {
    Put(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Reads values back in the order and with the types Put wrote them. It keeps a reference, so the
// bytes must outlive it.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    template <typename T> T Get() {
        T value{};
        // Past the end a value reads as zero, and at_ still moves on, so the reads after it come
        // up empty too.
        if (at_ + sizeof value <= bytes_.size())
            std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::string Text() {
        const auto n = Get<std::uint32_t>();
        // substr throws when it starts beyond the end, which an earlier short read can cause; a
        // length that is too large it merely cuts.
        if (at_ >= bytes_.size())
            return {};
        std::string text = bytes_.substr(at_, n);
        at_ += n;
        return text;
    }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

// The file's blocks are let go of as it closes: for the pages of a long
// report that takes the disk tens of milliseconds, which no window should
// wait for, so a thread of the system closes a large file.
void CloseFile(int file, std::int64_t size) {
    if (size >= (16 << 20)) {
        // Starting a thread can throw, and the callers are a destructor and a noexcept move, where
        // an escaping exception would end the program.
        try {
            std::thread([file] { ::close(file); }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: closed here after all.
        }
    }
    ::close(file);
}

} // namespace

Pages::Pages(std::initializer_list<Page> pages) {
    for (const Page& page : pages)
        push_back(page);
}

Pages::Pages(Pages&& other) noexcept {
    *this = std::move(other);
}

// This object's own file is closed first, as its descriptor is about to be overwritten. The other
// object gives up its descriptor (-1), so the file is closed once, and is left empty.
Pages& Pages::operator=(Pages&& other) noexcept {
    if (this == &other)
        return *this;
    if (file_ >= 0)
        CloseFile(file_, fileEnd_);
    slots_ = std::move(other.slots_);
    file_ = std::exchange(other.file_, -1);
    fileFailed_ = std::exchange(other.fileFailed_, false);
    fileEnd_ = std::exchange(other.fileEnd_, 0);
    defaultFont_ = std::exchange(other.defaultFont_, false);
    fonts_ = std::move(other.fonts_);
    fontIndex_ = std::move(other.fontIndex_);
    read_ = std::move(other.read_);
    // The clock comes along with the pages read: their `used` marks only compare rightly with
    // marks counted on from the same clock.
    clock_ = other.clock_;
    other.slots_.clear();
    other.fonts_.clear();
    other.fontIndex_.clear();
    other.read_.clear();
    return *this;
}

Pages::~Pages() {
    if (file_ >= 0)
        CloseFile(file_, fileEnd_);
}

// Looks in the slot, then among the pages read, then in the file. Though const, it changes read_,
// clock_ and buffer_. For a page not held in its slot, the reference lasts only until enough other
// pages are read or spilled to push it out. The index is not checked; at() does that.
const Page& Pages::operator[](size_t index) const {
    const Slot& slot = slots_[index];
    if (slot.held)
        return *slot.held;
    for (Read& r : read_) {
        if (r.index == index) {
            r.used = ++clock_;
            return *r.page;
        }
    }
    buffer_.resize(slot.length);
    size_t done = 0;
    while (done < slot.length) {
        const ssize_t n = ::pread(file_, buffer_.data() + done, slot.length - done,
                                  static_cast<off_t>(slot.offset + static_cast<off_t>(done)));
        if (n <= 0)
            break; // a file that cannot be read back gives an empty page
        done += static_cast<size_t>(n);
    }
    buffer_.resize(done);
    std::unique_ptr<Page> page = done == slot.length ? Decode(buffer_) : std::make_unique<Page>();
    // The empty page still gets its 1-based number: index 4 becomes page 5.
    if (done != slot.length)
        page->number = static_cast<int>(index) + 1;
    Read fresh{index, std::move(page), ++clock_};
    if (read_.size() < kKept) {
        read_.push_back(std::move(fresh));
        return *read_.back().page;
    }
    // With the cache full, the page with the lowest mark, the one used longest ago, makes way.
    Read* oldest = &read_.front();
    for (Read& r : read_) {
        if (r.used < oldest->used)
            oldest = &r;
    }
    *oldest = std::move(fresh);
    return *oldest->page;
}

const Page& Pages::at(size_t index) const {
    if (index >= slots_.size())
        throw std::out_of_range("page " + std::to_string(index + 1) + " of " +
                                std::to_string(slots_.size()));
    return (*this)[index];
}

// Adding a page completes the one before it, which goes to the file. After three calls with a
// working file, pages 1 and 2 are in the file and page 3 is held in its slot.
void Pages::push_back(Page page) {
    if (!slots_.empty())
        Spill(slots_.back());
    Slot slot;
    slot.held = std::make_unique<Page>(std::move(page));
    slots_.push_back(std::move(slot));
}

// Only the page added last can still be changed, as its slot holds it until the next push_back.
// There must be at least one page.
Page& Pages::Last() {
    Slot& slot = slots_.back();
    if (!slot.held)
        throw std::logic_error("the last page is complete");
    return *slot.held;
}

// Counts the pages held in their slots; copies among the pages read are not included.
size_t Pages::InMemory() const {
    size_t n = 0;
    for (const Slot& s : slots_)
        n += s.held != nullptr;
    return n;
}

// Moves a page from its slot to the end of the file. `slot` must be an element of slots_, since
// its index is worked out from its address. After one failure nothing more is spilled, while pages
// already written are still read from the file.
void Pages::Spill(Slot& slot) {
    if (!slot.held || fileFailed_)
        return;
    if (file_ < 0) {
        // Unnamed once open: nothing is left behind whatever ends the program.
        QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tdp-pages-XXXXXX"));
        file_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (file_ < 0) {
            fileFailed_ = true;
            return;
        }
        ::unlink(name.constData());
    }
    const std::string bytes = Encode(*slot.held);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(file_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(fileEnd_ + static_cast<off_t>(done)));
        if (n <= 0) {
            // Out of room: this page and the ones after it stay in memory.
            fileFailed_ = true;
            return;
        }
        done += static_cast<size_t>(n);
    }
    // The end moves only after a whole page is written, so a broken write leaves no slot pointing
    // at it. With the end at 1000, a page of 300 bytes gets offset 1000 and the end becomes 1300.
    slot.offset = fileEnd_;
    slot.length = static_cast<std::uint32_t>(bytes.size());
    fileEnd_ += static_cast<std::int64_t>(bytes.size());
    // Kept among the pages read, so that a reference to it stays good a while.
    const size_t index = static_cast<size_t>(&slot - slots_.data());
    // Moving the page out leaves slot.held null, which is what tells operator[] to look in the
    // file.
    Read r{index, std::move(slot.held), ++clock_};
    if (read_.size() < kKept) {
        read_.push_back(std::move(r));
        return;
    }
    Read* oldest = &read_.front();
    for (Read& k : read_) {
        if (k.used < oldest->used)
            oldest = &k;
    }
    *oldest = std::move(r);
}

// Fonts of spilled pages come from fonts_, so the file is not read again; only held pages are
// searched. A null entry stands for the default font.
std::vector<const FontSpec*> Pages::TextFonts() const {
    std::vector<const FontSpec*> out;
    for (const auto& f : fonts_)
        out.push_back(f.get());
    if (defaultFont_)
        out.push_back(nullptr);
    for (const Slot& s : slots_) {
        if (!s.held)
            continue;
        for (const Item& it : s.held->items) {
            if (it.kind == ItemKind::Text &&
                std::find(out.begin(), out.end(), it.font.get()) == out.end())
                out.push_back(it.font.get());
        }
    }
    return out;
}

// Fonts are told apart by address, not by content. fonts_ shares ownership, so an address stays
// taken and its index stays true after the page is gone. The first font gets 0, the next 1, and no
// font gives -1.
int Pages::FontIndex(const std::shared_ptr<const FontSpec>& font) {
    if (!font)
        return -1;
    auto [it, added] = fontIndex_.try_emplace(font.get(), static_cast<int>(fonts_.size()));
    if (added)
        fonts_.push_back(font);
    return it->second;
}

// Decode must read the same fields in the same order and types; change both together.
std::string Pages::Encode(const Page& page) {
    std::string out;
    out.reserve(64 + page.items.size() * 64);
    Put(out, page.paper.width);
    Put(out, page.paper.height);
    Put(out, page.number);
    Put(out, static_cast<std::uint32_t>(page.items.size()));
    for (const Item& it : page.items) {
        Put(out, static_cast<std::uint8_t>(it.kind));
        Put(out, it.rect.x);
        Put(out, it.rect.y);
        Put(out, it.rect.w);
        Put(out, it.rect.h);
        PutText(out, it.text);
        if (it.kind == ItemKind::Text && !it.font)
            defaultFont_ = true;
        Put(out, FontIndex(it.font));
        Put(out, static_cast<std::uint8_t>(it.align));
        Put(out, it.rotation);
        // Three flags share a byte: a filled, wrapped item gives 1 + 4 = 5.
        Put(out, static_cast<std::uint8_t>(it.filled | (it.ownSize << 1) | (it.wrap << 2)));
        Put(out, it.fill);
        Put(out, it.penWidth);
        Put(out, it.penColor);
    }
    return out;
}

std::unique_ptr<Page> Pages::Decode(const std::string& bytes) const {
    Reader in(bytes);
    auto page = std::make_unique<Page>();
    page->paper.width = in.Get<Mils>();
    page->paper.height = in.Get<Mils>();
    page->number = in.Get<int>();
    const auto count = in.Get<std::uint32_t>();
    // An item takes more than one byte, so a count above the number of bytes cannot be right and
    // is cut before memory is asked for.
    page->items.resize(std::min<size_t>(count, bytes.size()));
    for (Item& it : page->items) {
        it.kind = static_cast<ItemKind>(in.Get<std::uint8_t>());
        it.rect.x = in.Get<Mils>();
        it.rect.y = in.Get<Mils>();
        it.rect.w = in.Get<Mils>();
        it.rect.h = in.Get<Mils>();
        it.text = in.Text();
        const int font = in.Get<int>();
        // An index of -1 leaves the font null, as it was when the page was encoded.
        if (font >= 0 && static_cast<size_t>(font) < fonts_.size())
            it.font = fonts_[static_cast<size_t>(font)];
        it.align = static_cast<Align>(in.Get<std::uint8_t>());
        it.rotation = in.Get<int>();
        const auto flags = in.Get<std::uint8_t>();
        it.filled = flags & 1;
        it.ownSize = flags & 2;
        it.wrap = flags & 4;
        it.fill = in.Get<Rgb>();
        it.penWidth = in.Get<Mils>();
        it.penColor = in.Get<Rgb>();
    }
    return page;
}

} // namespace rt::print
