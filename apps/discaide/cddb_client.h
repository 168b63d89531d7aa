// The disc lookup program's work: asks a CD-database server over HTTP for the disc whose
// query text TDPI left in ".\DISCAIDE.INI", and leaves the entry found in "CDDB_LOG.TXT"
// and its category in [CDDB] "Category".
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace discaide {

inline constexpr const char* kIniFile = ".\\DISCAIDE.INI";
inline constexpr const char* kLogFile = "CDDB_LOG.TXT";
// Our own settings, beside TDPI's sections of the same file.
inline constexpr const char* kSettingsSection = "DiscAide";

struct ServerSettings {
    std::string server = "gnudb.gnudb.org";
    int port = 80;
    std::string path = "/~cddb/cddb.cgi";
    std::string user = "tunedeck";
    // Limits of one reply (not kept in the INI): an entry is a few kilobytes, and a server
    // that sends nothing, or sends without end, must not hold the lookup for ever.
    std::size_t maxReplyBytes = 1 << 20;
    int silenceMs = 30000;  // nothing received for this long
    int deadlineMs = 90000; // the whole reply, however it trickles in
};

ServerSettings LoadServerSettings();
void SaveServerSettings(const ServerSettings& s);

// A query text is "<8 hex digits> <n> <n start frames> <seconds>", nothing else: anything
// else (such as TDPI's note that the text did not fit) is never sent.
bool ValidQuery(std::string_view query);

struct Match {
    std::string category, discId, title;
};

// A server reply: the status code and the lines after the status line, up to the "." that
// ends a list (line ends as sent).
struct Reply {
    int code = 0;
    std::string status;
    std::vector<std::string> lines; // each with its own line end
};
Reply ParseReply(const std::string& body);

// The matches of a query reply (200 one, 210/211 several, others none).
std::vector<Match> Matches(const Reply& reply);

// One protocol command over HTTP; nothing when no whole reply came (error set to a sentence
// for the user: the server cannot be reached, went silent, was too slow or sent too much).
std::optional<Reply> SendCommand(const ServerSettings& s, const std::string& command,
                                 std::string& error);

// What the program does once: 0 when an entry was written, 1 when nothing was found or the
// user stopped, 2 on an error. `choose` picks one of several matches (an index, or -1 to
// stop); `ask` may change the server settings before the first command (false: stop).
struct Interaction {
    bool automatic = true;
    std::function<int(const std::vector<Match>&)> choose;
    std::function<bool(ServerSettings&)> ask;
    std::function<void(const std::string&)> report; // errors for the user
};
int Lookup(const Interaction& how);

} // namespace discaide
