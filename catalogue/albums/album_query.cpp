// Album queries over the album's fields, its songs and its category.
#include "catalogue/albums/album_query.h"

#include "core/files.h"
#include "runtime/base/text.h"
#include "runtime/data/slices.h"
#include "runtime/data/value_scan.h"
#include "runtime/data/view.h"
#include "runtime/expr/binding.h"
#include "runtime/expr/expr.h"
#include "runtime/ui/thread.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace tdp {

namespace {

bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' ||
           (static_cast<unsigned char>(c) & 0x80);
}

// The keyword `word` (AND, OR) at `at`, standing alone.
bool KeywordAt(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    if (at > 0 && NameChar(text[at - 1]))
        return false;
    const std::size_t end = at + word.size();
    return end == text.size() || !NameChar(text[end]);
}

// Cuts `text` at every top-level `word`.
std::vector<std::string> CutAt(std::string_view text, std::string_view word) {
    std::vector<std::string> out;
    int depth = 0;
    char quote = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote)
                    ++i; // a doubled quote stands for itself
                else
                    quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (depth == 0 && KeywordAt(text, i, word)) {
            out.emplace_back(rt::Trim(text.substr(from, i - from)));
            i += word.size() - 1;
            from = i + 1;
        }
    }
    out.emplace_back(rt::Trim(text.substr(from)));
    return out;
}

// Which record a condition looks at: the song when it names a song field, else the category
// when it names a category field, else the album.
enum class Subject { Album, Song, Category };

struct Named {
    bool song = false, album = false, category = false;
};

// The files whose fields the term names, by their prefixes outside quoted text.
Named NamedFiles(std::string_view term) {
    Named named;
    char quote = 0;
    for (std::size_t i = 0; i < term.size(); ++i) {
        const char c = term[i];
        if (quote) {
            if (c == quote)
                quote = 0; // a doubled quote reopens at once
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (!NameChar(c) || (i > 0 && NameChar(term[i - 1])))
            continue;
        const std::string prefix = rt::Upper(term.substr(i, 4));
        named.song = named.song || prefix == "TUN:";
        named.album = named.album || prefix == "ALB:";
        named.category = named.category || prefix == "CAT:";
    }
    return named;
}

Subject SubjectOf(std::string_view term) {
    const Named named = NamedFiles(term);
    return named.song ? Subject::Song : named.category ? Subject::Category : Subject::Album;
}

// A condition that holds for the albums of `ids` alone (none when it is empty), or for every
// album once the songs have changed since the ids were found.
std::string IdChain(const std::vector<std::int64_t>& ids) {
    std::string out;
    for (const std::int64_t id : ids)
        out += "ALB:AlbumID = " + std::to_string(id) + " OR ";
    return out + AlbumQuery::kSongsChanged + " = 1";
}

std::string Joined(const std::vector<std::string>& terms) {
    std::string out;
    for (const auto& t : terms)
        out += (out.empty() ? "(" : " AND (") + t + ")";
    return out;
}

} // namespace

std::vector<std::vector<std::string>> SplitQuery(std::string_view filter) {
    std::vector<std::vector<std::string>> out;
    if (rt::Trim(filter).empty())
        return out;
    for (const std::string& group : CutAt(filter, "OR"))
        out.push_back(CutAt(group, "AND"));
    return out;
}

struct AlbumQuery::Names {
    rt::Bindings names;
    Names() {
        rt::BindFields(names, Album);
        rt::BindFields(names, Categories);
        rt::BindFields(names, Tunedeck);
    }
};

// One OR-joined part: its album conditions, and those on the songs and the category.
struct AlbumQuery::Group {
    rt::Expression album;
    rt::Expression category;
    bool songs = false;
    // Song conditions over song fields alone. The first albums asked are looked up one by
    // one through the songs' album key, which is all a page needs when many albums pass;
    // past a few thousand the albums that pass are found in one pass over the songs, kept
    // while the song file stays as it was.
    rt::Expression songCondition;
    int probes = 0;
    std::vector<std::int64_t> passing; // ascending album ids
    rt::ChangeMark mark;
    bool known = false;
    // Song conditions that also name the album's fields: the album's songs that meet them,
    // asked album by album, since their values change with the album.
    std::unique_ptr<rt::View> songView;
    bool songViewOpen = false;
};

AlbumQuery::AlbumQuery() : names_(std::make_unique<Names>()) {}
AlbumQuery::~AlbumQuery() = default;

bool AlbumQuery::Set(std::string_view filter) {
    std::vector<std::unique_ptr<Group>> groups;
    bool related = false;
    std::vector<std::string> albumParts;
    bool everyGroupHasAlbumPart = true;
    for (const auto& terms : SplitQuery(filter)) {
        std::vector<std::string> album, song, category;
        for (const auto& t : terms) {
            switch (SubjectOf(t)) {
            case Subject::Album:
                album.push_back(t);
                break;
            case Subject::Song:
                song.push_back(t);
                break;
            case Subject::Category:
                category.push_back(t);
                break;
            }
        }
        auto g = std::make_unique<Group>();
        auto parse = [&](const std::vector<std::string>& part, rt::Expression& into) {
            if (part.empty())
                return true;
            auto parsed = rt::Parse(Joined(part), names_->names);
            if (!parsed.ok())
                return false;
            into = parsed.expr;
            return true;
        };
        if (!parse(album, g->album) || !parse(category, g->category))
            return false;
        bool perAlbum = false;
        for (const auto& t : song) {
            const Named named = NamedFiles(t);
            perAlbum = perAlbum || named.album || named.category;
        }
        if (!song.empty() && !perAlbum) {
            g->songs = true;
            auto parsed = rt::Parse(Joined(song), names_->names);
            if (!parsed.ok())
                return false;
            g->songCondition = parsed.expr;
        } else if (!song.empty()) {
            g->songs = true;
            g->songView = std::make_unique<rt::View>(Tunedeck);
            g->songView->Order(TUN_KeyAlbumID);
            // The album's fields in a song condition take the album's values.
            if (g->songView->Filter("(TUN:AlbumID = ALB:AlbumID) AND " + Joined(song),
                                    names_->names) != 0)
                return false;
        }
        related = related || g->songs || !category.empty();
        // What the album view can test of this group: its album conditions, and the albums
        // its songs allow when they are few.
        std::vector<std::string> viewPart = album;
        if (g->songs && !g->songView && FewPassing(*g))
            viewPart.push_back(IdChain(g->passing));
        if (viewPart.empty())
            everyGroupHasAlbumPart = false;
        else
            albumParts.push_back(Joined(viewPart));
        groups.push_back(std::move(g));
    }
    groups_ = std::move(groups);
    related_ = related;
    if (!related_) {
        viewFilter_ = std::string(rt::Trim(filter));
    } else if (everyGroupHasAlbumPart) {
        // Every album kept meets the album conditions of one of the groups.
        viewFilter_.clear();
        for (const auto& part : albumParts)
            viewFilter_ += (viewFilter_.empty() ? "(" : " OR (") + part + ")";
    } else {
        viewFilter_.clear();
    }
    return true;
}

bool AlbumQuery::FewPassing(Group& g) {
    // A list of album ids the album view can test in SQL; a longer one costs more than
    // asking album by album while a page fills, since that many albums pass.
    constexpr std::size_t kFewAlbums = 500;
    static const int albumId = Tunedeck.Decl().FieldIndex("TUN:AlbumID");
    rt::ChangeMark mark;
    if (!Tunedeck.IsOpen() || rt::ReadChangeMark(Tunedeck, mark) != 0)
        return false;
    std::vector<std::int64_t> ids;
    const rt::SlicePause pause([] { rt::Yield(); });
    if (rt::DistinctNumbers(Tunedeck, albumId, g.songCondition, names_->names, ids, kFewAlbums) !=
            0 ||
        ids.size() > kFewAlbums)
        return false;
    g.passing = std::move(ids);
    g.known = true;
    g.mark = mark;
    viewMark_ = mark;
    viewIds_ = true;
    return true;
}

bool AlbumQuery::SongsChanged() const {
    rt::ChangeMark now;
    return viewIds_ && (rt::ReadChangeMark(Tunedeck, now) != 0 || now != viewMark_);
}

bool AlbumQuery::SongsPass(Group& g) {
    // Enough to cost about as much as a pass over a million songs.
    constexpr int kProbesBeforePass = 2000;
    static const int albumId = Tunedeck.Decl().FieldIndex("TUN:AlbumID");
    const auto id = static_cast<std::int64_t>(ALB.AlbumID);
    rt::ChangeMark now;
    if (rt::ReadChangeMark(Tunedeck, now) != 0)
        return false;
    if (g.known && now != g.mark) {
        g.known = false; // the songs changed: ask album by album again for a while
        g.probes = 0;
    }
    if (!g.known && g.probes < kProbesBeforePass) {
        bool met = false;
        if (rt::AnyRecordWith(Tunedeck, albumId, id, g.songCondition, names_->names, met) == 0) {
            ++g.probes;
            return met;
        }
        g.probes = kProbesBeforePass; // not for SQL: the evaluator's pass
    }
    if (!g.known) {
        // The mark is read first: a write during the pass shows at the next album. The
        // pass lets the windows run between its slices; the album being tested is put back
        // in the buffer afterwards, whatever other threads read meanwhile.
        const rt::RecordCopy album(Album);
        const std::int64_t pointer = Album.Pointer();
        {
            const rt::SlicePause pause([] { rt::Yield(); });
            g.known = rt::DistinctNumbers(Tunedeck, albumId, g.songCondition, names_->names,
                                          g.passing) == 0;
        }
        album.Restore(Album);
        Album.SetCurrent(pointer, 0, false);
        g.mark = now;
        if (!g.known)
            return false;
    }
    return std::binary_search(g.passing.begin(), g.passing.end(), id);
}

bool AlbumQuery::Accepts() {
    if (!related_)
        return true;
    for (auto& g : groups_) {
        if (!g->album.empty() && !g->album.Test(names_->names))
            continue;
        if (!g->category.empty()) {
            const rt::RecordCopy saved(Categories);
            const std::int64_t pointer = Categories.Pointer();
            Categories.Clear();
            CAT.CategoryID = ALB.CategoryID;
            if (ALB.CategoryID.Scaled() == 0 || Categories.Get(CAT_KeyCategoryID) != 0)
                Categories.Clear(); // no category: its fields read blank
            const bool met = g->category.Test(names_->names);
            saved.Restore(Categories);
            Categories.SetCurrent(pointer, 0, false);
            if (!met)
                continue;
        }
        if (g->songs && !g->songView) {
            if (!SongsPass(*g))
                continue;
        } else if (g->songs) {
            if (!g->songViewOpen)
                g->songViewOpen = g->songView->Open() == 0;
            if (!g->songViewOpen)
                continue;
            const rt::RecordCopy saved(Tunedeck);
            const std::int64_t pointer = Tunedeck.Pointer();
            g->songView->Reset(); // takes the album's id as it is now
            const bool met = g->songView->Next() == 0;
            saved.Restore(Tunedeck);
            Tunedeck.SetCurrent(pointer, 0, false);
            if (!met)
                continue;
        }
        return true;
    }
    return false;
}

} // namespace tdp
