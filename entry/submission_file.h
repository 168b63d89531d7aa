// The CD-database submission: the album in the album buffer written as a ready-made mail
// into "CDDBSUBM.TXT" in the current folder, then handed to the mailer DiscPost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tdp {

inline constexpr std::string_view kSubmissionFile = "CDDBSUBM.TXT";
inline constexpr std::string_view kLookupIniFile = ".\\DISCAIDE.INI";

// The two mailboxes of the mail header, settings of [Settings] in kLookupIniFile: the
// suite's sender mailbox ("From:") and the service's submission mailbox ("To:"). Their
// defaults lead nowhere until real ones are set.
inline constexpr std::string_view kSenderMailboxKey = "SubmissionSender";
inline constexpr std::string_view kServiceMailboxKey = "SubmissionMailbox";
inline constexpr std::string_view kDefaultSenderMailbox = "cddb-submissions@example.invalid";
inline constexpr std::string_view kDefaultServiceMailbox = "cddb-service@example.invalid";

inline constexpr std::string_view kSubmissionRejectedText =
    "Warning:  This entry will be rejected by the CDDB Server.  Check that all tracks have "
    "been entered correctly.  Re-read the disc if necessary.";

// Writes the submission of the album in the album buffer (songs by ALB.AlbumID) and, when
// its songs are tracks 1, 2, ... in order and every write went through, runs the mailer
// and waits for it. Reads the category, the revision and the entered address from
// kLookupIniFile, where the wizard has just put them. The album buffer is left as it was.
void WriteCDDBSubmission();

// The file alone: true when it is written and the mailer may take it; otherwise the user
// has been told why not.
bool WriteSubmissionFile();

// An entry line cut into lines of at most 78 characters; each continuation repeats the
// text up to the first "=". A blank at the cut stays where it fell.
std::vector<std::string> WrapEntryLine(std::string_view line);

// Notes as one entry value: every line break (CR LF, CR or LF) becomes backslash and "n".
std::string EntryNotes(std::string_view notes);

} // namespace tdp
