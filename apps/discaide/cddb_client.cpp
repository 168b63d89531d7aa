// The lookup program's work (cddb_client.h): the query TDPI left, the protocol commands over
// HTTP, the replies and the entry written for TDPI.
#include "apps/discaide/cddb_client.h"

#include "runtime/base/text.h"
#include "runtime/ini/ini.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace discaide {

namespace {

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

} // namespace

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
    if (w.size() < 4 || w[0].size() != 8 || !AllDigits(w[0], true) || !AllDigits(w[1]) ||
        w[1].size() > 2)
        return false;
    const std::size_t n = std::stoul(w[1]);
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
        const std::string line = body.substr(at, end == std::string::npos ? end : end + 1 - at);
        at = end == std::string::npos ? body.size() : end + 1;
        if (first) {
            r.status = StripLineEnd(line);
            r.code = static_cast<int>(rt::TextToInt(r.status));
            first = false;
            continue;
        }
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
        std::getline(in, m.title);
        m.title = StripLineEnd(m.title);
        if (!m.title.empty() && m.title.front() == ' ')
            m.title.erase(0, 1);
        if (!m.category.empty() && !m.discId.empty())
            out.push_back(m);
    };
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
    QNetworkAccessManager net;
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = net.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        error = reply->errorString().toStdString();
        return std::nullopt;
    }
    return ParseReply(reply->readAll().toStdString());
}

int Lookup(const Interaction& how) {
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
        if (!how.ask || !how.ask(settings))
            return 1;
        SaveServerSettings(settings);
    }
    std::string error;
    const auto found = SendCommand(settings, "cddb query " + query, error);
    if (!found)
        return fail("The CD database cannot be reached: " + error);
    const std::vector<Match> matches = Matches(*found);
    if (matches.empty())
        return found->code == 202 || found->code / 100 == 2 ? 1 : fail(found->status);
    int pick = 0;
    if (matches.size() > 1 && !how.automatic && how.choose)
        pick = how.choose(matches);
    if (pick < 0 || pick >= static_cast<int>(matches.size()))
        return 1;
    const Match& m = matches[pick];
    const auto entry = SendCommand(settings, "cddb read " + m.category + " " + m.discId, error);
    if (!entry)
        return fail("The CD database cannot be reached: " + error);
    if (entry->code != 210)
        return fail(entry->status);
    std::ofstream out(kLogFile, std::ios::binary | std::ios::trunc);
    for (const std::string& line : entry->lines)
        out << line;
    out.close();
    if (!out)
        return fail(std::string("Cannot write ") + kLogFile);
    rt::PutIni(kIniFile, "CDDB", "Category", m.category);
    return 0;
}

} // namespace discaide
