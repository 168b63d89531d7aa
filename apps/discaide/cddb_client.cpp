// The lookup program's work (cddb_client.h): the query TDPI left, the protocol commands over
// HTTP, the replies and the entry written for TDPI.
#include "apps/discaide/cddb_client.h"

#include "runtime/base/text.h"
#include "runtime/ini/ini.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace discaide {

namespace {

// Looks up one disc on a CD-database server and leaves the entry in files. Lookup drives the work:
// it checks the stored query with ValidQuery, sends it through SendCommand, turns the reply into
// candidates with Matches, then sends a second command for the one picked and writes out its
// lines. SendCommand hands the collected body to ParseReply, so its callers see either a status
// code with lines or an error sentence. Both commands use one copy of the settings, which the user
// may have changed before the first.
bool AllDigits(const std::string& s, bool hex = false) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!(c >= '0' && c <= '9') && !(hex && c >= 'a' && c <= 'f'))
            return false;
    return true;
}

std::string StripLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// A line of the server's in a message: quoted, and short whatever the server sent.
std::string Quoted(const std::string& line) {
    // The line end goes before the cut, so the dots appear only when visible text was dropped. The
    // stripped copy needs a name because the cut result is a view.
    const std::string clean = StripLineEnd(line);
    const std::string_view shown = rt::CutChars(clean, 120);
    return "\"" + std::string(shown) + (shown.size() < clean.size() ? "...\"" : "\"");
}

// "30", or "0.7" for the short limits of tests.
std::string Seconds(int ms) {
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000);
    // Tenths are cut, not rounded: 1250 ms gives 1 and 250 / 100 = 2, so "1.2".
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100);
}

// A code outside three digits means the body did not come from the protocol at all. An empty body
// ends here too, because its code stays 0.
std::string ServerRefused(const Reply& reply) {
    if (reply.code < 100 || reply.code > 999)
        return "The server's answer is not a CD database reply: " + Quoted(reply.status);
    return "The CD database answered " + Quoted(reply.status);
}

} // namespace

// The defaults of ServerSettings serve as fallbacks for missing keys. The reply limits are not
// read, so they keep their built-in values.
ServerSettings LoadServerSettings() {
    ServerSettings s;
    s.server = rt::GetIni(kIniFile, kSettingsSection, "Server", s.server);
    s.port = static_cast<int>(rt::GetIniLong(kIniFile, kSettingsSection, "Port", s.port));
    s.path = rt::GetIni(kIniFile, kSettingsSection, "Path", s.path);
    s.user = rt::GetIni(kIniFile, kSettingsSection, "User", s.user);
    return s;
}

void SaveServerSettings(const ServerSettings& s) {
    rt::PutIni(kIniFile, kSettingsSection, "Server", s.server);
    rt::PutIni(kIniFile, kSettingsSection, "Port", std::to_string(s.port));
    rt::PutIni(kIniFile, kSettingsSection, "Path", s.path);
    rt::PutIni(kIniFile, kSettingsSection, "User", s.user);
}

bool ValidQuery(std::string_view query) {
    std::istringstream in{std::string(query)};
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    // The word count is tested first, because the later tests index w[0] and w[1]. Only lower-case
    // hex passes. Limiting the count to two digits keeps stoul below from throwing.
    if (w.size() < 4 || w[0].size() != 8 || !AllDigits(w[0], true) || !AllDigits(w[1]) ||
        w[1].size() > 2)
        return false;
    const std::size_t n = std::stoul(w[1]);
    // For "940a070c 2 150 21052 2570" n is 2 and there are 5 words: the id, the count, two frames
    // and the seconds.
    if (n < 1 || w.size() != n + 3)
        return false;
    for (std::size_t i = 2; i < w.size(); ++i)
        if (!AllDigits(w[i]) || w[i].size() > 7)
            return false;
    return true;
}

Reply ParseReply(const std::string& body) {
    Reply r;
    std::size_t at = 0;
    bool first = true;
    while (at < body.size()) {
        const std::size_t end = body.find('\n', at);
        // The line keeps its '\n' so that an entry can be written out as it came. A last line
        // without one runs to the end of the body.
        const std::string line = body.substr(at, end == std::string::npos ? end : end + 1 - at);
        at = end == std::string::npos ? body.size() : end + 1;
        if (first) {
            r.status = StripLineEnd(line);
            r.code = static_cast<int>(rt::TextToInt(r.status));
            first = false;
            continue;
        }
        // Anything after the dot is ignored. A body that ends without a dot still yields the lines
        // collected so far.
        if (StripLineEnd(line) == ".")
            break;
        r.lines.push_back(line);
    }
    return r;
}

std::vector<Match> Matches(const Reply& reply) {
    std::vector<Match> out;
    auto parse = [&](const std::string& text) {
        std::istringstream in(text);
        Match m;
        in >> m.category >> m.discId;
        // The rest of the line is the title, spaces included. It still starts with the space that
        // ended the disc id, so one is removed below.
        std::getline(in, m.title);
        m.title = StripLineEnd(m.title);
        if (!m.title.empty() && m.title.front() == ' ')
            m.title.erase(0, 1);
        // A line with fewer than two words is dropped, so there can be fewer matches than lines.
        if (!m.category.empty() && !m.discId.empty())
            out.push_back(m);
    };
    // "200 rock 940a070c A / B" is parsed from "rock" on. Without a space, find gives npos and
    // adding 1 wraps to 0, so the lone code is parsed as a category without an id and dropped.
    if (reply.code == 200)
        parse(reply.status.substr(reply.status.find(' ') + 1));
    else if (reply.code == 210 || reply.code == 211)
        for (const std::string& l : reply.lines)
            parse(l);
    return out;
}

std::optional<Reply> SendCommand(const ServerSettings& s, const std::string& command,
                                 std::string& error) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QString::fromStdString(s.server));
    url.setPort(s.port);
    url.setPath(QString::fromStdString(s.path));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("cmd"), QString::fromStdString(command));
    q.addQueryItem(QStringLiteral("hello"),
                   QString::fromStdString(s.user + " localhost DiscAide 2.0"));
    q.addQueryItem(QStringLiteral("proto"), QStringLiteral("6"));
    url.setQuery(q);
    if (!url.isValid()) {
        error = "invalid server " + s.server;
        return std::nullopt;
    }
    const std::string where = s.server + ":" + std::to_string(s.port);
    QNetworkAccessManager net;
    QNetworkReply* reply = net.get(QNetworkRequest(url));
    // Read as it comes, so nothing past the limit is ever held.
    reply->setReadBufferSize(64 * 1024);
    // The handlers below capture these locals by reference. They are connected with loop as
    // context, so they are disconnected when loop goes, before body and net do.
    std::string body, stopped;
    QEventLoop loop;
    QTimer silence, deadline;
    silence.setSingleShot(true);
    deadline.setSingleShot(true);
    auto stop = [&](const std::string& why) {
        // The first reason is kept, and it is set before abort, which itself makes the reply
        // finish and ends the loop.
        if (stopped.empty())
            stopped = why;
        reply->abort();
    };
    auto take = [&] {
        // Testing stopped ends the reading once stop was called. The body can pass the limit by at
        // most one 64 KB read.
        while (stopped.empty() && reply->bytesAvailable() > 0) {
            body += reply->read(64 * 1024).toStdString();
            if (body.size() > s.maxReplyBytes)
                stop("The CD database at " + where + " sent a reply of more than " +
                     std::to_string(s.maxReplyBytes / 1024) + " KB; no entry is that long.");
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        // A server that announces its length is refused before the body is collected. Without a
        // valid length, the count in take is what enforces the limit.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() > s.maxReplyBytes)
            stop("The CD database at " + where + " announced a reply of " +
                 std::to_string(length.toULongLong()) + " bytes; no entry is that long.");
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Only the silence timer restarts with new data. With the default limits, a server sending
        // a little every 20 seconds never trips the 30 second silence, but the deadline ends it at
        // 90.
        silence.start(s.silenceMs);
        take();
    });
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] {
        stop("The CD database at " + where + " did not answer: nothing came for " +
             Seconds(s.silenceMs) + " seconds.");
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        stop("The CD database at " + where + " did not finish its reply within " +
             Seconds(s.deadlineMs) + " seconds.");
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start(s.silenceMs);
    deadline.start(s.deadlineMs);
    // If the reply had already finished, no further signal would come to quit the loop.
    if (!reply->isFinished())
        loop.exec();
    // Data may still be buffered after the finish. This can also hit the size limit, so stopped is
    // tested afterwards.
    take();
    // This comes before the network error, because an aborted reply also has one, and its general
    // text would hide the real reason.
    if (!stopped.empty()) {
        error = stopped;
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        error = "The CD database cannot be reached: " + reply->errorString().toStdString();
        return std::nullopt;
    }
    return ParseReply(body);
}

int Lookup(const Interaction& how) {
    // Returns the error exit code, so each failure is a single return statement. Without a report
    // function the text is dropped.
    auto fail = [&](const std::string& text) {
        if (how.report)
            how.report(text);
        return 2;
    };
    // Tunedeck Pro leaves the query of the disc it read just before it starts this program.
    const std::string query = rt::GetIni(kIniFile, "CDDB", "CDDB");
    if (rt::Trim(query).empty())
        return fail("No disc to look up: DISCAIDE.INI in this folder holds no disc query. "
                    "Look the disc up from Tunedeck Pro, which reads the CD and leaves its "
                    "query there before it starts DiscAide.");
    if (!ValidQuery(query))
        return fail("The disc's query text cannot be sent: \"" + query +
                    "\" is not a CD database query.");
    ServerSettings settings = LoadServerSettings();
    if (!how.automatic) {
        // A missing ask function counts as the user stopping. Settings are saved only after a yes,
        // and automatic mode leaves the INI settings alone.
        if (!how.ask || !how.ask(settings))
            return 1;
        SaveServerSettings(settings);
    }
    std::string error;
    const auto found = SendCommand(settings, "cddb query " + query, error);
    if (!found)
        return fail(error);
    const std::vector<Match> matches = Matches(*found);
    if (matches.empty()) {
        // These codes promise a match, so an empty list means unreadable lines, which is an error
        // and not a disc that was not found.
        if (found->code == 200 || found->code == 210 || found->code == 211)
            return fail("The CD database's answer names a match that cannot be read: " +
                        Quoted(found->code == 200 || found->lines.empty() ? found->status
                                                                          : found->lines[0]));
        // Any other 2xx code is a normal answer without a match: 202 / 100 is 2, so the result is
        // 1 and nothing is reported.
        if (found->code / 100 == 2)
            return 1;
        return fail(ServerRefused(*found));
    }
    // The first match stands when it is the only one, in automatic mode, or when no choose
    // function is set.
    int pick = 0;
    if (matches.size() > 1 && !how.automatic && how.choose)
        pick = how.choose(matches);
    if (pick < 0 || pick >= static_cast<int>(matches.size()))
        return 1;
    const Match& m = matches[pick];
    const auto entry = SendCommand(settings, "cddb read " + m.category + " " + m.discId, error);
    if (!entry)
        return fail(error);
    if (entry->code != 210)
        return fail(ServerRefused(*entry));
    // Binary mode keeps the line ends as the server sent them, and trunc replaces an earlier
    // entry.
    std::ofstream out(kLogFile, std::ios::binary | std::ios::trunc);
    for (const std::string& line : entry->lines)
        out << line;
    // Closing first flushes the buffer, so the test below also catches a write that fails only
    // then.
    out.close();
    if (!out)
        return fail(std::string("Cannot write ") + kLogFile);
    // Written last, so the category changes only once its entry is complete in the log.
    rt::PutIni(kIniFile, "CDDB", "Category", m.category);
    return 0;
}

} // namespace discaide
