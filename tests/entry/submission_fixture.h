// A catalogue folder for the submission's tests: albums and songs as the tests need them,
// the lookup settings file, and a stand-in mailer that notes each run.
#pragma once

#include "cd_fixture.h"
#include "core/files.h"
#include "core/start.h"
#include "entry/program_launch.h"
#include "entry/submission_file.h"
#include "runtime/ini/ini.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace subtest {

namespace fs = std::filesystem;

struct Song {
    int track;
    std::string title;
    std::string artist = "Smith, John";
    std::string notes = {};
    int side = 1;
    std::string offset = {};
};

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's lines without their CR LF.
inline std::vector<std::string> FileLines(const fs::path& p) {
    std::vector<std::string> out;
    std::string bytes = ReadBytes(p);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        out.push_back(bytes.substr(at, end - at));
        at = end == std::string::npos ? bytes.size() : end + 2;
    }
    return out;
}

class SubmissionDir : public cdtest::CdDir {
protected:
    void SetUp() override {
        CdDir::SetUp();
        bin_ = fs::current_path() / "bin";
        fs::create_directories(bin_);
        tdp::SetProgramFolder(bin_);
        Mailer();
        rt::PutIni(tdp::kLookupIniFile, "Settings", "CDDBCategory", "rock");
        rt::PutIni(tdp::kLookupIniFile, "Settings", "Revision", "0");
        rt::PutIni(tdp::kLookupIniFile, "Settings", "EmailAddress", "me@example.org");
    }
    void TearDown() override {
        tdp::SetProgramFolder({});
        CdDir::TearDown();
    }

    // The stand-in mailer: notes that it ran (in the folder it was started in) and keeps a
    // copy of the file it found there.
    void Mailer() {
        const fs::path p = bin_ / "discpost";
        std::ofstream(p) << "#!/bin/sh\necho ran >> ran.txt\ncp CDDBSUBM.TXT sent.txt\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    int MailerRuns() { return static_cast<int>(cdtest::Lines("ran.txt").size()); }

    // A saved album, left in the album buffer.
    void AddAlbum(rt::Long id, const std::string& artist, const std::string& title,
                  const std::string& query = {}, rt::Long category = 0) {
        tdp::FileUse use{&Album};
        use.Open();
        Album.Clear();
        ALB.AlbumID = id;
        ALB.Artist = artist;
        ALB.Album = title;
        ALB.XCCD = "1001d002";
        ALB.CDDBSTRING = query;
        ALB.CategoryID = category;
        ALB.FileNumber = "F" + std::to_string(id);
        ASSERT_EQ(Album.Add(), 0);
    }
    void AddSongs(rt::Long albumId, const std::vector<Song>& songs) {
        tdp::FileUse use{&Tunedeck};
        use.Open();
        const AlbumRecord album = ALB;
        for (const Song& s : songs) {
            Tunedeck.Clear();
            TUN.ID = ++lastSong_;
            TUN.AlbumID = albumId;
            TUN.Side = static_cast<rt::Byte>(s.side);
            TUN.TrackNumber = static_cast<rt::Byte>(s.track);
            TUN.Title = s.title;
            TUN.Artist = s.artist;
            TUN.Notes = s.notes;
            TUN.CDDBSTRING = s.offset;
            ASSERT_EQ(Tunedeck.Add(), 0);
        }
        ALB = album;
    }

    fs::path bin_;
    rt::Long lastSong_ = 0;
};

} // namespace subtest
