// The CD flap and binder page reports: a run over the albums of a file-number
// range (or the one album in the buffer), a slice of albums each tick of its
// progress window, ending in the preview, the printer or a note. A run takes
// its style and bounds when it starts, so what other windows set meanwhile
// does not change it.
#pragma once

#include "labels/album_pages.h"

#include <chrono>
#include <optional>
#include <string>

namespace tdp {

// What a run is asked for, taken from the shared globals at its start.
struct AlbumPageRequest {
    AlbumPageStyle style = AlbumPageStyle::Flap;
    bool currentAlbum = false; // the album in the buffer, not a range
    std::string start, end;    // the bounds as they were (30 characters)
    bool preview = true;
};
// The flap report's request from StartingFileNumber, EndingFileNumber and
// ForcePreview; the binder report's (always a range, always previewed).
AlbumPageRequest FlapPagesRequest();
AlbumPageRequest BinderPagesRequest();

// Whether a file number lies beyond the range's end, as the file-number key
// compares them (letter case and trailing blanks ignored).
bool BeyondEnd(std::string_view fileNumber, std::string_view end);
// Whether a range is reversed and so holds no album: its start lies beyond
// its end, two bounds that are both whole numbers compared as numbers
// ("10" to "9"), others as the key compares them.
bool Reversed(std::string_view start, std::string_view end);

// One run without its windows. The Album and Tunedeck files must be open.
class AlbumPageRun {
public:
    explicit AlbumPageRun(AlbumPageRequest request);
    ~AlbumPageRun();

    // Prints albums for about `slice` (one album after a confirmed cancel);
    // true once the range is done.
    bool Tick(std::chrono::nanoseconds slice);
    bool Done() const { return done_; }
    int AlbumsPrinted() const { return printer_.AlbumsPrinted(); }
    int Percent() const { return percent_; }
    const AlbumPageRequest& Request() const { return request_; }
    void Slow() { slow_ = true; }
    void Stop() { done_ = true; }
    const rt::print::Pages& Pages() const { return printer_.Pages(); }

private:
    bool NextAlbum();

    AlbumPageRequest request_;
    AlbumPagePrinter printer_;
    long total_ = 0;
    int percent_ = 0;
    bool started_ = false;
    bool done_ = false;
    bool slow_ = false;
    std::string position_; // where the last album stood in the file-number key
    std::int64_t pointer_ = 0;
};

void ReportCDFlapPages();
void ReportCDBinderPages();
// The window "CD Binder Pages".
void CDBinderPages();

} // namespace tdp
