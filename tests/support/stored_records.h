// Every record a data file holds, read as a program reads it: what a test compares after a run.
#pragma once

#include "core/files.h"
#include "core/start.h"
#include "runtime/data/datafile.h"

#include <vector>

namespace fixture {

// Every record of `file` as its buffer holds them, in the order of `key`; without a key, in
// stored order. The file is opened for the read under the use-count protocol and given back.
template <typename Record, typename... Key>
std::vector<Record> AllRecords(rt::DataFile& file, const Record& buffer, const Key&... key) {
    std::vector<Record> out;
    tdp::FileUse use{&file};
    use.Open();
    file.Set(key...);
    while (file.Next() == 0)
        out.push_back(buffer);
    return out;
}

// Every song, by number.
inline std::vector<TunedeckRecord> AllSongs() {
    return AllRecords(Tunedeck, TUN, TUN_KEYID);
}

// Every album, by number.
inline std::vector<AlbumRecord> AllAlbums() {
    return AllRecords(Album, ALB, ALB_KEYALBUMID);
}

} // namespace fixture
