// Internal to runtime/zip: its own sources (and their tests) include it, no other library.
// The traditional zip encryption, the one every unzip reads ("unzip -P"). It
// is weak protection. libzip reads it but cannot write it, so an archive that
// is to be encrypted is written plainly first and then copied member by
// member, each member's stored bytes encrypted on the way.
#pragma once

#include "runtime/zip/kit.h"

#include <cstdint>
#include <string>

namespace rt::zipkit {

class PkwareCipher {
public:
    explicit PkwareCipher(const std::string& password);
    std::uint8_t Encrypt(std::uint8_t plain);

private:
    void Update(std::uint8_t c);
    std::uint8_t Stream() const;
    std::uint32_t k0_ = 305419896u, k1_ = 591751049u, k2_ = 878082192u;
};

// Writes `to` (through a temporary file beside it, renamed into place) from
// the plain archive `from`, every member encrypted with the password (those
// encrypted before must have the same one). 0 or a kit error number; `to` is untouched on failure.
int EncryptArchive(const std::string& from, const std::string& to, const std::string& password,
                   ZipProgress* progress);

} // namespace rt::zipkit
