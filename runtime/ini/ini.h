// INI files: sections of "key=value" lines, read and written by the rules
// below (QSettings would rewrite keys and values).
//
// - Section and key names compare case-insensitively (Unicode case folding).
//   Keys may hold ':', '?', '~' and blanks; they cannot hold '='.
// - Blanks (spaces and tabs) around a section name, a key and a value are
//   not part of them: "  Width = 640  " is key "Width", value "640". Every
//   other byte of a value is kept as written, quotes included.
// - A line whose first non-blank character is ';' is a comment. A section
//   name ends at the first ']' of its line; the rest is a comment. Lines
//   that are neither section headers nor "key=value" are kept but never
//   match.
// - The first section of a name and the first key of a name in it count.
// - A missing file, section or key gives the default; a key present with an
//   empty value gives "".
// - Every call reads the file afresh, so another window's or process's
//   write is seen at once. A write changes or adds only its own line (and
//   the section header) and keeps every other line, comment and the order
//   of the file. Each line keeps its own line end (CR LF or LF, mixed files
//   stay mixed); a new line takes the first line's (LF in a new file), and
//   a last line without a line end gets one only when a line follows it.
//   A new key goes after the last line of its section, a new section at the
//   end of the file.
// - A write replaces the file through a temporary file, so a crash never
//   leaves half a file, and the new file keeps the old one's permissions
//   and owner (see locked_file.h). A file the user may not write is never
//   replaced, even where its folder would allow it. Writers of one file
//   take turns, so programs and threads writing one file at once lose no
//   change. Writes never throw: failures return false.
// - Files are UTF-8; a file that is not valid UTF-8 is read as
//   Windows-1252 (and written back as UTF-8 when it is changed).
//
// File names: ".\NAME" or "./NAME" lives in the current directory; a bare
// "NAME" lives in $XDG_CONFIG_HOME/tunedeck/ (default ~/.config/tunedeck/,
// created by the first write); a name with a directory is used as it is.
// Backslashes count as directory separators; trailing blanks are ignored.
// The file's own name matches whatever its case: an existing
// "discaide.ini" serves ".\DISCAIDE.INI"; a new file takes the spelling of
// the name that creates it.
#pragma once

#include "runtime/base/value.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace rt {

// The value of key in section, or def when the file, section or key is
// missing.
std::string GetIni(std::string_view file, std::string_view section, std::string_view key,
                   std::string_view def = {});

// Numeric reads: the value's leading number (TextToInt), an empty or
// non-numeric value giving 0. A missing key gives the default, itself text
// ("150") or a number. Long wraps modulo 2^32, Byte modulo 256.
Long GetIniLong(std::string_view file, std::string_view section, std::string_view key,
                std::string_view def);
Long GetIniLong(std::string_view file, std::string_view section, std::string_view key,
                Long def = 0);
Byte GetIniByte(std::string_view file, std::string_view section, std::string_view key,
                std::string_view def);
Byte GetIniByte(std::string_view file, std::string_view section, std::string_view key,
                Long def = 0);

// Writes value to key in section, creating the file, section or key as
// needed. False when the file cannot be read or written, or when a name or
// the value cannot be stored in a line-based file (a line break in any of
// them, a section with ']', an empty key, a key with '=' or starting with
// '[' or ';').
bool PutIni(std::string_view file, std::string_view section, std::string_view key,
            std::string_view value);

// The path a name resolves to: the existing file whatever the case of its
// name, else the path a write would create.
std::filesystem::path IniFilePath(std::string_view file);

} // namespace rt
