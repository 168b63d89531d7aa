// The "Update Album" submission wizard: four steps that confirm the album, the sender's
// mail address and server, the database category and the revision, then write the
// submission and run the mailer.
#pragma once

#include <string>
#include <string_view>

namespace tdp {

// Runs the wizard on the caller's thread (the frame starts it on a thread of its own).
void CDDBSubmissionWizard();

// The word both default settings hold, so that a submission never goes out under them.
inline constexpr std::string_view kPlaceholderWord = "CHANGEME";
inline constexpr std::string_view kPlaceholderAddress = "CHANGEME@example.invalid";
inline constexpr std::string_view kPlaceholderServer = "smtp.CHANGEME.example.invalid";

inline constexpr std::string_view kCategoryChoices =
    "Rock|Soundtrack|Country|Blues|Classical|Data|Folk|Jazz|Misc|New Age|Reggae";

// The category preset from the album's category name (nothing when it has none): the name
// as stored when it is one of the database's, else "Rock".
std::string PresetCategory(const std::string* categoryName);

// The chosen category as the database names it.
std::string DatabaseCategory(std::string_view chosen);

// True when the mailer and a mail header can carry the address: ASCII without a control
// character, "<", ">" or blank.
bool UsableMailAddress(std::string_view address);

// Control numbers of the wizard's window.
enum SubmissionWizardControl {
    kSubmissionSheet = 1,
    kSubmissionStep1,
    kSubmissionStep2,
    kSubmissionStep3,
    kSubmissionStep4,
    kSubmissionArtist = 10,
    kSubmissionAlbum,
    kSubmissionFileNumber,
    kSubmissionSelectAlbum,
    kSubmissionEmail,
    kSubmissionServer,
    kSubmissionCategory,
    kSubmissionAgreement,
    kSubmissionRevision,
    kSubmissionCancel = 20,
    kSubmissionBack,
    kSubmissionNext,
    kSubmissionFinish,
    kSubmissionPicture,
    kSubmissionFirstText = 30, // the pages' texts and prompts from here on
};

} // namespace tdp
