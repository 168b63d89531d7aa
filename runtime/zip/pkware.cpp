// The traditional zip encryption.
#include "runtime/zip/pkware.h"

#include "runtime/zip/kit_state.h"
#include "runtime/zip/work_file.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace rt::zipkit {

namespace {

// Rewrites an archive with its members encrypted, without compressing them again. EncryptArchive
// opens the source and a temporary file; Write then emits a local header and the encrypted bytes
// member by member, followed by the directory and end records. Offsets in the directory come from
// the position Out keeps, so output has to be written strictly in sequence. Copy feeds the stored
// bytes through a PkwareCipher, whose keys change with the plaintext. The temporary file is
// renamed over the target after it has been flushed and synced.
std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t c) {
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t v = n;
            for (int k = 0; k < 8; ++k)
                v = (v & 1) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            t[n] = v;
        }
        return t;
    }();
    return table[(crc ^ c) & 0xff] ^ (crc >> 8);
}

// Appends through a 1 MiB buffer. pos_ counts bytes accepted, not written, so offsets are right
// before a flush. The first error sticks: later writes are skipped and the buffer is dropped, so
// callers must look at Error() or Flush()'s result.
class Out {
public:
    explicit Out(int fd) : fd_(fd) { buf_.reserve(1 << 20); }
    void U16(std::uint32_t v) { Put(v, 2); }
    void U32(std::uint64_t v) { Put(v, 4); }
    void U64(std::uint64_t v) { Put(v, 8); }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        buf_.insert(buf_.end(), b, b + n);
        pos_ += n;
        if (buf_.size() >= (1u << 20))
            Flush();
    }
    std::uint64_t Pos() const { return pos_; }
    int Error() const { return error_; }
    bool Flush() {
        size_t off = 0;
        while (off < buf_.size() && !error_) {
            const ssize_t n = ::write(fd_, buf_.data() + off, buf_.size() - off);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                error_ = n < 0 ? errno : EIO;
            else
                off += static_cast<size_t>(n);
        }
        buf_.clear();
        return !error_;
    }

private:
    void Put(std::uint64_t v, int n) {
        std::uint8_t b[8];
        for (int i = 0; i < n; ++i)
            b[i] = static_cast<std::uint8_t>(v >> (8 * i));
        Bytes(b, static_cast<size_t>(n));
    }
    int fd_;
    std::vector<std::uint8_t> buf_;
    std::uint64_t pos_ = 0;
    int error_ = 0;
};

// packed counts the 12 bytes of encryption header as well as the data, and offset is where the
// member's local header starts in the new file.
struct Member {
    std::string name, comment;
    std::uint16_t method = 0, flags = 0, time = 0, date = 0;
    std::uint32_t crc = 0, attributes = 0;
    std::uint8_t opsys = ZIP_OPSYS_UNIX;
    std::uint64_t size = 0, packed = 0, offset = 0;
};

// Packs local time into 5 bits of hours, 6 of minutes and 5 of two-second steps: 13:45:30 gives
// 26624 + 1440 + 15 = 28079. Years count from 1980 and can't go lower, so an earlier time becomes
// the first day of 1980.
void DosTime(time_t t, std::uint16_t& time, std::uint16_t& date) {
    struct tm tm {};
    localtime_r(&t, &tm);
    if (tm.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    date =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

constexpr std::uint32_t kMax32 = 0xffffffffu;

void Header(Out& out, const Member& m, bool central) {
    // One oversized value moves both sizes to the zip64 block, since a local header's block must
    // carry the pair. A size of 5 GiB packed to 1 GiB sets both 32-bit fields to 0xffffffff and
    // makes an extra field of 4 + 16 = 20 bytes.
    const bool big = m.size >= kMax32 || m.packed >= kMax32;
    const bool farOff = central && m.offset >= kMax32;
    std::vector<std::uint64_t> extra;
    if (big) {
        extra.push_back(m.size);
        extra.push_back(m.packed);
    }
    if (farOff)
        extra.push_back(m.offset);
    const std::uint16_t need = (big || farOff) ? 45 : 20;
    out.U32(central ? 0x02014b50u : 0x04034b50u);
    if (central)
        out.U16((static_cast<std::uint32_t>(m.opsys) << 8) | 63);
    out.U16(need);
    out.U16(m.flags);
    out.U16(m.method);
    out.U16(m.time);
    out.U16(m.date);
    out.U32(m.crc);
    out.U32(big ? kMax32 : m.packed);
    out.U32(big ? kMax32 : m.size);
    out.U16(static_cast<std::uint32_t>(m.name.size()));
    out.U16(extra.empty() ? 0 : static_cast<std::uint32_t>(4 + 8 * extra.size()));
    if (central) {
        out.U16(static_cast<std::uint32_t>(m.comment.size()));
        out.U16(0);
        out.U16(0);
        out.U32(m.attributes);
        out.U32(farOff ? kMax32 : m.offset);
    }
    out.Bytes(m.name.data(), m.name.size());
    if (!extra.empty()) {
        out.U16(1);
        out.U16(static_cast<std::uint32_t>(8 * extra.size()));
        for (std::uint64_t v : extra)
            out.U64(v);
    }
    if (central)
        out.Bytes(m.comment.data(), m.comment.size());
}

int Copy(zip_t* za, zip_uint64_t i, Member& m, bool encrypt, const std::string& password, Out& out,
         ZipProgress* progress) {
    zip_file_t* f = zip_fopen_index(za, i, ZIP_FL_COMPRESSED);
    if (!f)
        return KitError(zip_error_code_zip(zip_get_error(za)), 0);
    // One cipher runs through the 12-byte head and then the data, since its keys depend on the
    // bytes before; the next member starts again from the password.
    PkwareCipher cipher(password);
    if (encrypt) {
        static std::random_device rd;
        std::uint8_t head[12];
        for (int k = 0; k < 11; ++k)
            head[k] = static_cast<std::uint8_t>(rd());
        // The last head byte is the CRC's top byte, 0x12 for 0x12345678, which lets a reader turn
        // down a wrong password early, though about 1 in 256 slips through.
        head[11] = static_cast<std::uint8_t>(m.crc >> 24);
        for (std::uint8_t& b : head)
            b = cipher.Encrypt(b);
        out.Bytes(head, sizeof head);
    }
    std::vector<std::uint8_t> buf(1 << 16);
    std::uint64_t done = 0;
    for (;;) {
        if (AbortAsked(progress)) {
            zip_fclose(f);
            return zerr::Aborted;
        }
        const zip_int64_t n = zip_fread(f, buf.data(), buf.size());
        if (n < 0) {
            // The error belongs to f, so it is fetched before closing.
            const int e = KitError(zip_error_code_zip(zip_file_get_error(f)), 0);
            zip_fclose(f);
            return e;
        }
        if (n == 0)
            break;
        if (encrypt)
            for (zip_int64_t k = 0; k < n; ++k)
                buf[static_cast<size_t>(k)] = cipher.Encrypt(buf[static_cast<size_t>(k)]);
        out.Bytes(buf.data(), static_cast<size_t>(n));
        done += static_cast<std::uint64_t>(n);
        if (out.Error())
            break;
    }
    zip_fclose(f);
    // The local header with m.packed is already written, so the copied bytes must add up to it:
    // 112 packed needs 100 here, the head not being counted in done.
    if (done != m.packed - (encrypt ? 12 : 0))
        return zerr::ArchiveError;
    return 0;
}

int Write(zip_t* za, const std::string& password, Out& out, ZipProgress* progress) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<Member> members;
    members.reserve(static_cast<size_t>(count));
    for (zip_int64_t k = 0; k < count; ++k) {
        const auto i = static_cast<zip_uint64_t>(k);
        zip_stat_t zs;
        if (zip_stat_index(za, i, ZIP_FL_ENC_RAW, &zs) != 0)
            return zerr::ArchiveError;
        Member m;
        m.name = zs.name;
        const bool already = zs.encryption_method != ZIP_EM_NONE;
        m.method = zs.comp_method;
        m.crc = zs.crc;
        m.size = zs.size;
        // Members encrypted before are read back decrypted and encrypted anew.
        if (already && zs.comp_size < 12)
            return zerr::ArchiveError;
        // A plain member of 100 stored bytes becomes 112; one already encrypted at 112 stays 112,
        // its old head replaced by a new one.
        m.packed = (already ? zs.comp_size - 12 : zs.comp_size) + 12;
        DosTime(zs.mtime, m.time, m.date);
        // Bit 0 marks encryption. Bit 3 stays clear because the CRC and sizes are known before the
        // data, so no descriptor follows it.
        m.flags = 0x1;
        for (unsigned char c : m.name)
            if (c >= 0x80)
                m.flags |= 0x800;
        zip_uint8_t opsys = ZIP_OPSYS_UNIX;
        zip_file_get_external_attributes(za, i, 0, &opsys, &m.attributes);
        m.opsys = opsys;
        zip_uint32_t clen = 0;
        if (const char* c = zip_file_get_comment(za, i, &clen, ZIP_FL_ENC_RAW))
            m.comment.assign(c, clen);
        // Taken before Header advances the position, as the directory entry must point at the
        // local header's first byte.
        m.offset = out.Pos();
        if (progress)
            progress->Item(m.name);
        Header(out, m, false);
        if (const int e = Copy(za, i, m, true, password, out, progress))
            return e;
        if (out.Error())
            break;
        members.push_back(std::move(m));
    }
    const std::uint64_t cdStart = out.Pos();
    for (const Member& m : members)
        Header(out, m, true);
    const std::uint64_t cdEnd = out.Pos();
    const std::uint64_t n = members.size();
    if (n >= 0xffff || cdStart >= kMax32 || cdEnd - cdStart >= kMax32) {
        out.U32(0x06064b50u);
        // The record's length leaves out its signature and this field: 56 - 12 = 44.
        out.U64(44);
        out.U16(45);
        out.U16(45);
        out.U32(0);
        out.U32(0);
        out.U64(n);
        out.U64(n);
        out.U64(cdEnd - cdStart);
        out.U64(cdStart);
        out.U32(0x07064b50u);
        out.U32(0);
        out.U64(cdEnd);
        out.U32(1);
    }
    int clen = 0;
    const char* comment = zip_get_archive_comment(za, &clen, ZIP_FL_ENC_RAW);
    out.U32(0x06054b50u);
    out.U16(0);
    out.U16(0);
    // Capped values tell a reader to look in the zip64 record.
    out.U16(n >= 0xffff ? 0xffff : static_cast<std::uint32_t>(n));
    out.U16(n >= 0xffff ? 0xffff : static_cast<std::uint32_t>(n));
    out.U32(std::min<std::uint64_t>(cdEnd - cdStart, kMax32));
    out.U32(std::min<std::uint64_t>(cdStart, kMax32));
    out.U16(static_cast<std::uint32_t>(comment ? clen : 0));
    if (comment)
        out.Bytes(comment, static_cast<size_t>(clen));
    return 0;
}

} // namespace

PkwareCipher::PkwareCipher(const std::string& password) {
    for (unsigned char c : password)
        Update(c);
}

// The keys are chained: k0_ feeds k1_, and k1_ feeds k2_, so the order matters. The byte must be
// plaintext, since a reader repeats these steps from what it has decrypted.
void PkwareCipher::Update(std::uint8_t c) {
    k0_ = Crc32Byte(k0_, c);
    k1_ = (k1_ + (k0_ & 0xff)) * 134775813u + 1;
    k2_ = Crc32Byte(k2_, static_cast<std::uint8_t>(k1_ >> 24));
}

std::uint8_t PkwareCipher::Stream() const {
    // Unsigned 32-bit arithmetic: a uint16_t would be promoted to int and the product overflow.
    const std::uint32_t t = (k2_ | 2) & 0xffffu;
    // With t = 258 the product is 258 * 259 = 66822, shifted to 261 and cut to the byte 5.
    return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

std::uint8_t PkwareCipher::Encrypt(std::uint8_t plain) {
    // The key byte comes from the state before this byte is mixed in, because a reader has to
    // decrypt it before it can update.
    const std::uint8_t s = Stream();
    Update(plain);
    return plain ^ s;
}

int EncryptArchive(const std::string& from, const std::string& to, const std::string& password,
                   ZipProgress* progress) {
    int err = 0;
    zip_t* za = zip_open(from.c_str(), ZIP_RDONLY, &err);
    if (!za)
        return KitError(err, errno);
    zip_set_default_password(za, password.c_str());
    const std::string temp = MakeWorkFile(to);
    const int fd = temp.empty() ? -1 : ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        if (!temp.empty())
            ::unlink(temp.c_str());
        zip_discard(za);
        return zerr::TempFile;
    }
    // The replaced archive's permission bits carry over to the new file; a new archive gets 0644.
    struct stat st {};
    ::fchmod(fd, ::stat(to.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    Out out(fd);
    int e = Write(za, password, out, progress);
    zip_discard(za);
    if (!e && (!out.Flush() || ::fsync(fd) != 0))
        e = 1;
    if (!e && out.Error())
        e = 1;
    if (e == 1)
        e = (out.Error() == ENOSPC || out.Error() == EDQUOT || errno == ENOSPC) ? zerr::DiskFull
                                                                                : zerr::Zipping;
    ::close(fd);
    if (!e && ::rename(temp.c_str(), to.c_str()) != 0)
        e = zerr::ReplaceArchive;
    if (e)
        ::unlink(temp.c_str());
    return e;
}

} // namespace rt::zipkit
