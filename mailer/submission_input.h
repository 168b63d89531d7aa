// Internal to mailer: its own sources (and their tests) include it, no other library.
// What DiscPost reads: the sender and server settings, the built-in
// recipients and the submission file, all in the current folder where the
// submission wizard left them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tdp {

// The settings file; its [Debug] section takes the trace.
inline constexpr const char* kMailerIni = ".\\discaide.ini";
inline constexpr const char* kSubmissionFile = ".\\cddbsubm.txt";

// The two built-in recipients are settings of [Settings] in kMailerIni, keys
// "ServiceTestAddress" and "MakerAddress"; until a real service and mailbox
// are chosen their defaults lead nowhere.
inline constexpr const char* kDefaultServiceTestAddress = "test-submissions@example.invalid";
inline constexpr const char* kDefaultMakerAddress = "submission-copies@example.invalid";

// [Settings] "EmailAddress" and "SMTPServer"; empty when missing.
std::string SenderAddress();
std::string MailServer();

// The recipients in the order they are announced: the service's test
// mailbox, the maker's mailbox, then the user's own address (even empty).
std::vector<std::string> SubmissionRecipients();

// The message for DATA made from the submission file; nullopt and `error`
// when the file cannot be read or is refused.
std::optional<std::string> ReadSubmission(std::string& error);

// A status text as the panel shows it and the [Debug] trace keeps it: one
// line, the line ends of a server's reply turned into blanks.
std::string OneLine(const std::string& statusText);

} // namespace tdp
