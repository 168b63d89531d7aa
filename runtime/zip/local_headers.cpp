// Local headers checked against the central directory.
#include "runtime/zip/local_headers.h"

#include "runtime/zip/kit.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rt::zipkit {

namespace {

// Finds the directory at the end of an archive, loads it, parses it into entries and compares the
// header in front of a member's data with its entry. FindDirectory yields the range to load, Zip64
// widens 32-bit fields, and Agree compares two Entry values built from the two header layouts.
// Entry names are borrowed pointers, into the loaded directory or into File's window, so the
// directory buffer must stay put while entries are in use, and a local entry must be finished with
// before the next View call. The first mismatch ends the check.
constexpr std::uint32_t kLocal = 0x04034b50, kCentral = 0x02014b50, kEnd = 0x06054b50,
                        kEnd64 = 0x06064b50, kLocator64 = 0x07064b50;
constexpr size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22, kLocatorSize = 20,
                 kEnd64Size = 56;
constexpr std::uint32_t kMax32 = 0xffffffff;
constexpr size_t kWindow = 1 << 20;

std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(U16(p)) | static_cast<std::uint32_t>(U16(p + 2)) << 16;
}
std::uint64_t U64(const unsigned char* p) {
    return static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
}

// Owns the descriptor. When open or fstat fails the size stays 0, so FindDirectory sees too few
// bytes and the check ends with zerr::Format, with no separate error path.
class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0)
            size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::uint64_t Size() const { return size_; }

    bool Read(std::uint64_t at, size_t length, unsigned char* to) const {
        // Subtracting from the size avoids the overflow that at + length could have. With a size
        // of 100, 20 bytes at 90 are refused, as 20 > 10.
        if (at > size_ || length > size_ - at)
            return false;
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd_, to + done, length - done, static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // `length` bytes at `at` through a window of the file: headers in file order cost few reads.
    const unsigned char* View(std::uint64_t at, size_t length) {
        if (at >= windowAt_ && length <= window_.size() &&
            at - windowAt_ <= window_.size() - length)
            return window_.data() + (at - windowAt_);
        if (at > size_ || length > size_ - at)
            return nullptr;
        // Loads at least the bytes asked for, otherwise up to 1 MiB, cut off at the end of the
        // file. Resizing can move the buffer and the read overwrites it, so pointers from earlier
        // View calls are dead from here.
        window_.resize(
            static_cast<size_t>(std::min<std::uint64_t>(std::max(length, kWindow), size_ - at)));
        windowAt_ = at;
        return Read(at, window_.size(), window_.data()) ? window_.data() : nullptr;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
    std::vector<unsigned char> window_;
    std::uint64_t windowAt_ = 0;
};

struct Entry {
    std::uint16_t needed, flags, method, time, date;
    std::uint32_t crc;
    std::uint64_t packed, size, offset;
    const unsigned char* name;
    std::uint16_t nameLength;
};

struct Directory {
    std::uint64_t offset = 0, size = 0, entries = 0;
};

// The end of the central directory (with its zip64 record when there is one).
bool FindDirectory(File& file, Directory& dir) {
    const std::uint64_t size = file.Size();
    if (size < kEndSize)
        return false;
    // The record is 22 bytes followed by a comment of at most 65535, so the last 65557 bytes are
    // enough to search.
    const size_t tail = static_cast<size_t>(std::min<std::uint64_t>(size, kEndSize + 65535));
    std::vector<unsigned char> buf(tail);
    if (!file.Read(size - tail, tail, buf.data()))
        return false;
    // Starts at the last spot where a whole record fits and goes back. Testing before the
    // decrement lets index 0 be tried: with a 22-byte file k starts at 1 and the body runs with 0.
    for (size_t k = tail - kEndSize + 1; k-- > 0;) {
        const unsigned char* e = buf.data() + k;
        if (U32(e) != kEnd)
            continue;
        const std::uint64_t at = size - tail + k;
        dir.entries = U16(e + 10);
        dir.size = U32(e + 12);
        dir.offset = U32(e + 16);
        unsigned char loc[kLocatorSize];
        // A zip64 locator sits right before the end record and holds the wide record's position at
        // byte 8. The wide values replace the narrow ones; a locator that leads nowhere rules out
        // this candidate and the search goes on.
        if (at >= kLocatorSize && file.Read(at - kLocatorSize, kLocatorSize, loc) &&
            U32(loc) == kLocator64) {
            unsigned char e64[kEnd64Size];
            if (!file.Read(U64(loc + 8), kEnd64Size, e64) || U32(e64) != kEnd64)
                continue;
            dir.entries = U64(e64 + 32);
            dir.size = U64(e64 + 40);
            dir.offset = U64(e64 + 48);
        }
        // Text in a comment may look like the record: the one that fits is taken.
        if (dir.offset <= at && dir.size <= at - dir.offset)
            return true;
    }
    return false;
}

// The zip64 values an entry's extra field holds for its fields set to the most they can hold.
bool Zip64(const unsigned char* extra, size_t length, Entry& e, bool sizeMax, bool packedMax,
           bool offsetMax, bool local) {
    // With no field at its maximum the extra field isn't looked at here, which is why
    // CheckLocalHeaders runs WellFormed on local ones separately.
    if (!sizeMax && !packedMax && !offsetMax)
        return true;
    for (size_t k = 0; k + 4 <= length;) {
        const std::uint16_t id = U16(extra + k), n = U16(extra + k + 2);
        if (k + 4 + n > length)
            return false;
        if (id != 1) {
            k += 4 + n;
            continue;
        }
        const unsigned char* p = extra + k + 4;
        size_t left = n;
        // Takes the next 8 bytes for one field, so calls must follow the stored order: size,
        // packed, offset. In a central entry with the offset alone at its maximum, the offset is
        // the first 8 bytes. A local block with one maxed size must still hold 16 bytes, and the
        // other size is stepped over.
        auto take = [&](bool wanted, std::uint64_t& to) {
            // A local header holds both sizes whichever of them overflowed.
            if (!wanted && !local)
                return true;
            if (left < 8)
                return false;
            if (wanted)
                to = U64(p);
            p += 8;
            left -= 8;
            return true;
        };
        return take(sizeMax, e.size) && take(packedMax, e.packed) &&
               (local || take(offsetMax, e.offset));
    }
    return false;
}

// An extra field is blocks of an id, a length and that many bytes; a few zero bytes may pad it.
bool WellFormed(const unsigned char* extra, size_t length) {
    size_t k = 0;
    // k stays within length, so the subtraction can't wrap. In 11 bytes, a block with 4 bytes of
    // data takes 8 and the last 3 must be zero.
    while (length - k >= 4) {
        k += 4 + U16(extra + k + 2);
        if (k > length)
            return false;
    }
    for (; k < length; ++k)
        if (extra[k] != 0)
            return false;
    return true;
}

// The directory may ask for a newer version than the local header, but not an older one. Lengths
// are compared before memcmp, so it reads within both names.
bool Agree(const Entry& central, const Entry& local) {
    if (central.needed < local.needed || central.method != local.method ||
        central.time != local.time || central.date != local.date ||
        central.nameLength != local.nameLength ||
        std::memcmp(central.name, local.name, central.nameLength) != 0)
        return false;
    if (central.crc == local.crc && central.packed == local.packed && central.size == local.size)
        return true;
    // The values may follow the data instead, the local header holding zeros.
    return (local.flags & 0x8) && local.crc == 0 && local.packed == 0 && local.size == 0;
}

} // namespace

int CheckLocalHeaders(const std::string& archive) {
    File file(archive);
    Directory dir;
    if (!FindDirectory(file, dir))
        return zerr::Format;
    // FindDirectory has checked that the directory ends before the end record, so this allocation
    // can't exceed the file's size.
    std::vector<unsigned char> cd(static_cast<size_t>(dir.size));
    if (!file.Read(dir.offset, cd.size(), cd.data()))
        return zerr::Structure;
    std::vector<Entry> entries;
    // The entry count is a claim from the file; an entry takes at least 46 bytes, which caps the
    // reservation.
    entries.reserve(static_cast<size_t>(std::min<std::uint64_t>(dir.entries, cd.size() / 46)));
    for (size_t k = 0; k + kCentralSize <= cd.size() && U32(cd.data() + k) == kCentral;) {
        const unsigned char* c = cd.data() + k;
        const std::uint16_t nameLength = U16(c + 28), extraLength = U16(c + 30);
        const size_t next = k + kCentralSize + nameLength + extraLength + U16(c + 32);
        if (next > cd.size())
            return zerr::Structure;
        Entry e{U16(c + 6),  U16(c + 8),  U16(c + 10), U16(c + 12),      U16(c + 14), U32(c + 16),
                U32(c + 20), U32(c + 24), U32(c + 42), c + kCentralSize, nameLength};
        if (!Zip64(c + kCentralSize + nameLength, extraLength, e, e.size == kMax32,
                   e.packed == kMax32, e.offset == kMax32, false))
            return zerr::Structure;
        entries.push_back(e);
        k = next;
    }
    if (entries.size() != dir.entries)
        return zerr::Structure;
    // In file order, so the local headers are read through one window going forwards.
    std::vector<const Entry*> order(entries.size());
    for (size_t k = 0; k < entries.size(); ++k)
        order[k] = &entries[k];
    std::sort(order.begin(), order.end(),
              [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
    for (const Entry* c : order) {
        const std::uint64_t end = c->offset + kLocalSize + c->nameLength + c->packed;
        if (end < c->offset || end > dir.offset)
            return zerr::Structure;
        const unsigned char* h = file.View(c->offset, kLocalSize);
        if (!h || U32(h) != kLocal)
            return zerr::Structure;
        const std::uint16_t nameLength = U16(h + 26), extraLength = U16(h + 28);
        // The first View gave the fixed part, enough to learn both lengths; this one asks for the
        // whole header and may move the window, so h is taken again.
        h = file.View(c->offset, kLocalSize + nameLength + extraLength);
        if (!h)
            return zerr::Structure;
        Entry l{U16(h + 4),  U16(h + 6),  U16(h + 8), U16(h + 10),    U16(h + 12), U32(h + 14),
                U32(h + 18), U32(h + 22), c->offset,  h + kLocalSize, nameLength};
        if (!WellFormed(h + kLocalSize + nameLength, extraLength) ||
            !Zip64(h + kLocalSize + nameLength, extraLength, l, l.size == kMax32,
                   l.packed == kMax32, false, true) ||
            !Agree(*c, l))
            return zerr::Structure;
    }
    return 0;
}

} // namespace rt::zipkit
