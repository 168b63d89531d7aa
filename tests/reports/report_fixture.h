// A small catalogue for the album and query reports, with non-ASCII names: albums by
// category, file number and release date, their songs, and helpers that run a source to
// its pages and read a column of them.
#pragma once

#include "core/settings.h"
#include "reports/criteria.h"
#include "reports/report_run.h"
#include "runtime/base/datetime.h"
#include "runtime/base/text.h"
#include "tests/core/start_fixture.h"

#include <chrono>

namespace tdp::reporttest {

struct AlbumRow {
    rt::Long id;
    const char* artist;
    const char* album;
    const char* media;
    const char* fileNumber;
    long category;
    rt::Long released;
};

struct SongRow {
    rt::Long album;
    const char* artist;
    const char* title;
    rt::Byte track;
    rt::Byte skips = 0;
    rt::Byte doNotPlay = 0;
    rt::Long bpm = 0;
    const char* mix = "";
    long category = 1;
    rt::Long released = 0;
    const char* media = "CD";
};

// A day in 1999.
inline const rt::Long kMay1999 = rt::DateFromYmd(1999, 5, 4);

// Album 4 has no file number (it is in no file-number list), 5 shares its file number with
// 2, every song of 6 is skipped, 7 has no songs.
inline const std::vector<AlbumRow> kAlbums = {
    {1, "Zoë Keating", "One Cello x 16", "CD", "A-001", 1, 1997},
    {2, "Ásgeir", "In the Silence", "Vinyl", "A-002", 2, kMay1999},
    {3, "The Ólafur", "Living Room", "CD", "B-001", 1, 0},
    {4, "THEME Park", "Théâtre", "LP", "", 2, 2999},
    {5, "theory", "The Album", "CD", "A-002", 2, 3000},
    {6, "Björk", "Homogenic", "CD", "C-001", 1, 0},
    {7, "Mùm", "Finally", "CD", "C-002", 2, 0},
};

inline const std::vector<SongRow> kAlbumSongs = {
    {1, "Zoë Keating", "Optimist", 2, 0, 0, 120},
    {1, "Zoë Keating", "Legions", 1},
    {2, "Ásgeir", "King and Cross", 1, 0, 0, 96, "Radio Edit"},
    {2, "Ásgeir (*)", "Torrent", 2},
    {3, "The Ólafur", "Near Light", 1},
    {5, "theory", "Théorème", 1},
    {6, "Björk", "Jóga (Skips)", 1},
    {6, "Björk", "Bachelorette", 2, 1},
    {6, "Björk", "Hunter", 3, 0, 1},
};

class ReportsFixture : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        fixture::CatalogueDir::SetUp();
        for (rt::DataFile* f : {&Categories, &Album, &Tunedeck})
            tdp::OpenDataFile(*f);
        for (auto [id, name] :
             {std::pair{1L, "Électro"}, std::pair{2L, "Folk"}, std::pair{3L, "Empty"}}) {
            Categories.Clear();
            CAT.CategoryID = rt::Decimal<11>(id);
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0);
        }
        tdp::SelectedOrAll = "All";
        ReportSelection = "";
        tdp::DateFormat = "";
        ReportCustomFont = 0;
    }

    static void AddAlbums(const std::vector<AlbumRow>& rows) {
        for (const AlbumRow& r : rows) {
            Album.Clear();
            ALB.AlbumID = r.id;
            ALB.Artist = r.artist;
            ALB.Album = r.album;
            ALB.Media = r.media;
            ALB.FileNumber = r.fileNumber;
            ALB.CategoryID = rt::Decimal<11>(r.category);
            ALB.ReleaseDate = r.released;
            ALB.AssociatedWAVFile = std::string(r.album) + ".wav";
            ASSERT_EQ(Album.Add(), 0);
        }
    }

    static void AddSongs(const std::vector<SongRow>& rows) {
        rt::Long id = 0;
        for (const SongRow& r : rows) {
            Tunedeck.Clear();
            TUN.ID = ++id;
            TUN.AlbumID = r.album;
            TUN.Artist = r.artist;
            TUN.Title = r.title;
            TUN.Mix = r.mix;
            TUN.Album = "Album " + std::to_string(r.album);
            TUN.Media = r.media;
            TUN.FileNumber = "F-" + std::to_string(id);
            TUN.TrackNumber = r.track;
            TUN.Side = 1;
            TUN.Skips = r.skips;
            TUN.DoNotPlay = r.doNotPlay;
            TUN.BeatsPerMinute = r.bpm;
            TUN.CategoryID = r.category;
            TUN.ReleaseDate = r.released;
            TUN.Time = 20501;
            TUN.UserDefinedKeyField = "Ñ-key";
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
    }

    void AddCatalogue() {
        AddAlbums(kAlbums);
        AddSongs(kAlbumSongs);
    }

    struct Outcome {
        rt::print::Pages pages;
        bool opened = false;
        Ending ending = Ending::Nothing;
    };
    // Runs the source to its end in preview, with the date setting laid over the model.
    static Outcome RunSource(RecordSource& source, rt::print::ReportModel& model) {
        using namespace std::chrono_literals;
        ReportRun run(model, source, true, [](rt::print::ReportModel& m) {
            rt::print::ReplaceDatePictures(m, tdp::DateFormat.str());
        });
        while (!run.Tick(10ms)) {
        }
        Outcome out;
        out.ending = run.Finish();
        out.opened = run.Opened();
        out.pages = run.TakePages();
        return out;
    }

    // The texts (trailing blanks removed) at `x` between `top` and `bottom`, in print order.
    static std::vector<std::string> Column(const rt::print::Pages& pages, rt::print::Mils x,
                                           rt::print::Mils top, rt::print::Mils bottom = 9000) {
        std::vector<std::string> out;
        for (const auto& p : pages)
            for (const rt::print::Item* it : p.Texts())
                if (it->rect.x == x && it->rect.y >= top && it->rect.y < bottom)
                    out.push_back(std::string(rt::RTrim(it->text)));
        return out;
    }
    // The column of the detail control `index` of the model.
    static std::vector<std::string>
    DetailColumn(const rt::print::Pages& pages, const rt::print::ReportModel& model, size_t index) {
        const rt::print::Band* d = model.Find(rt::print::BandKind::Detail);
        return Column(pages, model.body.x + d->controls.at(index).rect.x, model.body.y,
                      model.body.y + model.body.h);
    }
};

} // namespace tdp::reporttest
