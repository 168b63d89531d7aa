// The field-by-field housekeeping processes: release dates to years, side/disc 0 to 1, file
// numbers padded to six digits; and the registration of all eight processes.
#include "catalogue/housekeeping/housekeeping.h"
#include "core/files.h"
#include "core/procedure_names.h"
#include "core/procedures.h"
#include "engines/progress_process.h"
#include "runtime/base/datetime.h"
#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <utility>

namespace tdp {

rt::Long ReleaseYear(rt::Long releaseDate) {
    if (releaseDate <= 3000)
        return releaseDate; // already a year (0: none)
    const int year = rt::YearOf(releaseDate);
    return year > 0 ? year : releaseDate;
}

std::optional<std::string> PaddedFileNumber(std::string_view fileNumber) {
    const std::string_view number = rt::RTrim(fileNumber);
    if (number.size() >= 6)
        return std::nullopt;
    // Blanks may lead; a blank between digits would make the number lose its digits after it.
    const std::string_view digits = rt::Trim(number);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::int64_t value = rt::TextToInt(digits);
    if (value <= 0)
        return std::nullopt;
    std::string padded = std::to_string(value);
    padded.insert(0, 6 - padded.size(), '0');
    return padded;
}

namespace {

// The members that read their file in stored order and count by bytes.
ProgressMember ByBytes(std::string name, rt::DataFile& file, std::string status) {
    ProgressMember m;
    m.name = std::move(name);
    m.file = &file;
    m.countBy = CountBy::Bytes;
    m.buffered = {&file};
    m.status = std::move(status);
    return m;
}

// The rules the song and album members share; each true when it changed the field.
bool DateToYear(rt::Long& releaseDate) {
    const rt::Long year = ReleaseYear(releaseDate);
    if (year == releaseDate)
        return false;
    releaseDate = year;
    return true;
}

// The file numbers PaddedFileNumber may change begin with a digit or a blank (it trims
// blanks only) and are not blank; the others, letters first, are never read.
std::string PaddingCandidates(std::string_view field) {
    const std::string name(field);
    return name + " > '' AND " + name + " < ':'";
}

bool PadFileNumber(rt::FixedText<20>& fileNumber) {
    const auto padded = PaddedFileNumber(fileNumber.str());
    if (!padded)
        return false;
    fileNumber = *padded;
    return true;
}

} // namespace

void ConvertSongDates() {
    static const ProgressMember m = [] {
        ProgressMember m;
        m.name = tdp::kConvertSongDates;
        m.file = &Tunedeck;
        m.order = TUN_KEYID;
        // One transaction over the run instead of buffered writes.
        m.transaction = true;
        m.status = "Converting Song Dates";
        m.rule = [] { return DateToYear(TUN.ReleaseDate); };
        return m;
    }();
    RunProgressProcess(m);
}

void ConvertAlbumDates() {
    static const ProgressMember m = [] {
        ProgressMember m = ByBytes("ConvertAlbumDates", Album, "Converting Album Dates");
        m.rule = [] { return DateToYear(ALB.ReleaseDate); };
        return m;
    }();
    RunProgressProcess(m);
}

void SetSideDiscToOne() {
    static const ProgressMember m = [] {
        ProgressMember m = ByBytes("SetSideDiscToOne", Tunedeck, "");
        m.rule = [] {
            if (TUN.Side != 0)
                return false;
            TUN.Side = 1;
            return true;
        };
        return m;
    }();
    RunProgressProcess(m);
}

void PadAlbumFileNumbers() {
    static const ProgressMember m = [] {
        ProgressMember m = ByBytes("PadAlbumFileNumbers", Album, "");
        m.candidates = PaddingCandidates("ALB:FileNumber");
        m.rule = [] { return PadFileNumber(ALB.FileNumber); };
        return m;
    }();
    RunProgressProcess(m);
}

void PadSongFileNumbers() {
    static const ProgressMember m = [] {
        ProgressMember m = ByBytes("PadSongFileNumbers", Tunedeck, "");
        m.candidates = PaddingCandidates("TUN:FileNumber");
        m.rule = [] { return PadFileNumber(TUN.FileNumber); };
        // However the song pass ended, the albums follow before the song file is released.
        m.end = [] { PadAlbumFileNumbers(); };
        return m;
    }();
    RunProgressProcess(m);
}

bool AskTestLinkIntegrity() {
    return rt::Message(std::string(kTestLinkIntegrityQuestion), "Housekeeping", rt::Icon::Question,
                       rt::ButtonYes + rt::ButtonNo, rt::ButtonNo) == rt::ButtonYes;
}

} // namespace tdp
