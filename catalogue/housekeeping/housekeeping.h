// The housekeeping processes: bulk repairs and conversions of the song file (Tunedeck) and the
// album file (Album), each a member of the progress-process family (progress_process.h).
//
//  CreateAlbumsFromSongs  links every song without a valid album to a found or new album
//  TestLinkIntegrity      links songs without an album to existing albums; numbers id-less songs
//  CalculateAlbumTimes    fills in album times of 0 from the albums' songs
//  ConvertSongDates       reduces the songs' release dates to years (one transaction)
//  ConvertAlbumDates      the same for the albums
//  SetSideDiscToOne       side/disc 0 becomes 1 on every song
//  PadSongFileNumbers     pads short numeric file numbers to six digits, then runs
//  PadAlbumFileNumbers    the same for the albums
//
// Each is a procedure without arguments under its own name (housekeeping_procedures.h), so
// the frame's menu, the preferences, the setup wizard and the song import start or call it by
// name. Started from the menu a process runs on a thread of its own; called, it runs on the
// caller's thread and returns when its window has closed. CallResponse is ResponseCompleted
// when the whole file was processed, ResponseCancelled after Cancel or a failure.
#pragma once

#include "catalogue/housekeeping/housekeeping_procedures.h"
#include "runtime/base/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace tdp {

void CreateAlbumsFromSongs();
void TestLinkIntegrity();
void CalculateAlbumTimes();
void ConvertSongDates();
void ConvertAlbumDates();
void SetSideDiscToOne();
void PadSongFileNumbers();
void PadAlbumFileNumbers();

// Registers the housekeeping procedures (housekeeping_procedures.h), the eight among them.
inline void RegisterHousekeeping(bool onlyMissing = false) {
    RegisterHousekeepingProcedures(onlyMissing);
}

// The question both callers of TestLinkIntegrity ask first ("Housekeeping", Yes/No, No the
// default); true when the answer is Yes.
bool AskTestLinkIntegrity();
inline constexpr std::string_view kTestLinkIntegrityQuestion =
    "This function will test (and fix where possible) the links between the album database and "
    "your main Tunedeck Pro database.  It may take some time to complete.  This should only be "
    "required if you are upgrading from version 1.1.  Are you sure you wish to continue?";

// The rules, for whoever needs them alone.
// A release date that is a day number (above 3000) becomes its year; years stay.
rt::Long ReleaseYear(rt::Long releaseDate);
// A short numeric file number in six digits with leading zeros ("42" -> "000042"); nothing
// when it is to stay as it is (not above 0, not only digits, six characters or more).
std::optional<std::string> PaddedFileNumber(std::string_view fileNumber);

} // namespace tdp
