// A small catalogue with non-ASCII names for the designed reports, the report engine's files
// with the designer's types, designs written through the engine, and helpers that run a
// member's source to its pages and read those pages back as lines.
#pragma once

#include "core/files.h"
#include "core/start.h"
#include "designer/designed_members.h"
#include "designer/designed_source.h"
#include "designer/designer_data.h"
#include "reports/report_run.h"
#include "runtime/engine/design_files.h"
#include "runtime/engine/design_store.h"
#include "runtime/querywiz/fields.h"
#include "tests/core/start_fixture.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tdp::designedtest {

// One control of a test design: a field (name), a text ("=text") or an image ("#name"); a
// field may have a display picture.
struct C {
    std::string what;
    rt::print::Mils x = 0;
    std::string picture{};
};
// A section of a test design: 5 page header, 6 page footer, 7 detail of `level`.
struct S {
    int section;
    int level;
    std::vector<C> controls;
};

class DesignedFixture : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        fixture::CatalogueDir::SetUp();
        rt::engine::ClearDesignFiles();
        SetDesignerReportTypes();
        Glo_Layoutfile_Name = "r_layout.tps";
        SETRPTDESFILENAMES();
        use_ = std::make_unique<FileUse>();
        for (rt::DataFile* f : {&Album, &Categories, &Media, &Tunedeck, &PlaylistDetails,
                                &PlaylistMaster, &R_Design, &R_StdDes, &R_Types})
            use_->Add(*f);
        use_->Open();
        AddCatalogue();
    }
    void TearDown() override {
        use_.reset();
        for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout})
            f->Close();
        fixture::CatalogueDir::TearDown();
    }

    std::string Path(const std::string& file) const { return dir_ + "/" + file; }

    void AddCatalogue() {
        for (auto [id, name] : {std::pair{1L, "Électro"}, std::pair{2L, "Folk"}}) {
            Categories.Clear();
            CAT.CategoryID = rt::Decimal<11>(id);
            CAT.Category = name;
            ASSERT_EQ(Categories.Add(), 0);
        }
        Categories.Clear();
        CAT.CategoryID = rt::Decimal<11>(3); // no name: in no name order
        ASSERT_EQ(Categories.Add(), 0);
        for (const char* name : {"Vinyl", "CD", ""}) {
            Media.Clear();
            MED.Media = name;
            ASSERT_EQ(Media.Add(), 0);
        }
        struct A {
            rt::Long id;
            const char *artist, *album, *fileNumber;
            long category;
            const char* image;
        };
        for (const A& a : {A{1, "Zoë Keating", "One Cello x 16", "A-001", 1, "img1.png"},
                           A{2, "Ásgeir", "In the Silence", "A-002", 2, "missing.png"},
                           A{3, "Björk", "Homogenic", "", 9, "notimage.png"}}) {
            Album.Clear();
            ALB.AlbumID = a.id;
            ALB.Artist = a.artist;
            ALB.Album = a.album;
            ALB.FileNumber = a.fileNumber;
            ALB.CategoryID = rt::Decimal<11>(a.category);
            ALB.AssociatedImage = Path(a.image);
            ASSERT_EQ(Album.Add(), 0);
        }
        struct T {
            rt::Long album;
            const char *artist, *title;
            rt::Byte chart;
            rt::Long category;
            const char* udk;
            rt::Long bpm;
            const char *mix, *media;
        };
        // Song 4 shares its title with song 3; song 5's album and category do not exist; song 6
        // has nothing but its media and file number, so the sparse keys leave it out.
        rt::Long id = 0;
        for (const T& t : {T{1, "Zoë Keating", "Optimist", 3, 1, "Ñ-1", 120, "Live", "CD"},
                           T{1, "Zoë Keating", "Legions", 1, 1, "Ñ-2", 90, "Edit", "CD"},
                           T{2, "Ásgeir", "Jóga", 2, 2, "Ñ-3", 100, "Radio", "Vinyl"},
                           T{3, "Björk", "Jóga", 0, 0, "", 0, "", ""},
                           T{99, "Mùm", "Green Grass", 5, 9, "Ñ-5", 80, "Mix", "CD"},
                           T{0, "", "", 0, 0, "", 0, "", "CD"}}) {
            Tunedeck.Clear();
            TUN.ID = ++id;
            TUN.AlbumID = t.album;
            TUN.Artist = t.artist;
            TUN.Title = t.title;
            TUN.Album = t.album == 99 || t.album == 0 ? "" : t.artist;
            TUN.ChartNumber = t.chart;
            TUN.CategoryID = t.category;
            TUN.UserDefinedKeyField = t.udk;
            TUN.BeatsPerMinute = t.bpm;
            TUN.Mix = t.mix;
            TUN.Media = t.media;
            TUN.FileNumber = "F-" + std::to_string(id);
            // Album, side and track all zero: the album order leaves the song out.
            TUN.Side = t.album == 0 ? 0 : 1;
            TUN.TrackNumber = t.album == 0 ? 0 : static_cast<rt::Byte>(id);
            TUN.Notes = "notes " + std::to_string(id);
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
        struct P {
            rt::Long id;
            const char* description;
        };
        for (const P& p : {P{1, "Ærø hits"}, P{2, "Öl"}, P{3, "Empty"}, P{4, ""}}) {
            PlaylistMaster.Clear();
            PLD.PlaylistID = p.id;
            PLD.PlaylistDescription = p.description;
            ASSERT_EQ(PlaylistMaster.Add(), 0);
        }
        struct E {
            rt::Long playlist;
            long seq, song;
        };
        // Playlist 1's third entry names a song that is gone.
        for (const E& e : {E{1, 2, 3}, E{1, 1, 1}, E{1, 3, 77}, E{2, 1, 2}, E{4, 1, 5}}) {
            PlaylistDetails.Clear();
            PLA.PlaylistID = e.playlist;
            PLA.PlaylistSeq = rt::Decimal<11>(e.seq);
            PLA.ID = rt::Decimal<11>(e.song);
            ASSERT_EQ(PlaylistDetails.Add(), 0);
        }
    }

    // Saves a design of `type` under `name` (each section 200 high).
    static void Design(const std::string& type, const std::string& name,
                       const std::vector<S>& sections) {
        rt::engine::Design d;
        d.typeName = type;
        d.name = name;
        for (const S& s : sections) {
            rt::engine::DesignSection out;
            out.section = s.section;
            out.level = s.section == 7 ? s.level : 0;
            out.height = 200;
            for (const C& c : s.controls) {
                rt::engine::DesignControl dc;
                dc.rect = {c.x, 0, 1500, 180};
                if (c.what.starts_with("=")) {
                    dc.kind = rt::engine::ControlKind::Text;
                    dc.text = c.what.substr(1);
                } else if (c.what.starts_with("#")) {
                    dc.kind = rt::engine::ControlKind::Image;
                    dc.fieldName = c.what.substr(1);
                } else {
                    dc.kind = rt::engine::ControlKind::Field;
                    dc.fieldName = c.what;
                    dc.picture = c.picture;
                }
                out.controls.push_back(dc);
            }
            d.sections.push_back(out);
        }
        ASSERT_NE(rt::engine::SaveDesign(d), 0);
    }

    struct Outcome {
        rt::print::Pages pages;
        Ending ending = Ending::Nothing;
        std::vector<DesignedSource::Deferred> deferred;
    };

    // Runs the member's source through the named design to its end, in preview.
    static Outcome RunMember(const DesignedMember& m, const std::string& design,
                             DesignedRunValues values = {}) {
        rt::print::ReportModel model = DesignedStructure(m);
        DesignedSource source(m, values);
        ReportRun run(model, source, true, [&](rt::print::ReportModel& mm) {
            source.LoadDesign(mm, std::string(m.typeName), design);
        });
        while (!run.Tick(std::chrono::milliseconds(10))) {
        }
        Outcome out;
        out.ending = run.Finish();
        out.pages = run.TakePages();
        out.deferred = source.DeferredImages();
        return out;
    }

    // The text items of the pages, one line per row ("a|b|c"), top to bottom.
    static std::vector<std::string> Lines(const rt::print::Pages& pages) {
        std::vector<std::string> out;
        for (const rt::print::Page& p : pages) {
            std::map<rt::print::Mils, std::string> rows;
            std::map<rt::print::Mils, bool> started;
            for (const rt::print::Item* it : p.Texts()) {
                std::string& row = rows[it->rect.y];
                if (started[it->rect.y])
                    row += "|";
                started[it->rect.y] = true;
                row += it->text;
            }
            for (auto& [y, row] : rows)
                out.push_back(row);
        }
        return out;
    }

    // The files of the image items, in page order.
    static std::vector<std::string> Images(const rt::print::Pages& pages) {
        std::vector<std::string> out;
        for (const rt::print::Page& p : pages)
            for (const rt::print::Item& it : p.items)
                if (it.kind == rt::print::ItemKind::Image)
                    out.push_back(it.text);
        return out;
    }

    static const DesignedMember& Member(std::string_view name) {
        const DesignedMember* m = FindDesignedMember(name);
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }

    std::unique_ptr<FileUse> use_;
};

} // namespace tdp::designedtest
