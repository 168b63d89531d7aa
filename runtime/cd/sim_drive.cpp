// A simulated drive for tests and disc images.
#include "runtime/cd/sim_drive.h"

#include "runtime/cd/msf.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace rt::cd {

namespace {

// Builds a table of contents from a cue sheet and plays the part of a drive with a door, delays
// and chosen errors. ReadCueSheet collects the audio track starts line by line, then takes the
// lead-out from the size of the named binary file or from the caller's fallback. Toc hands out the
// stored table while the door is closed, and FailureFor delays and refuses commands before
// MciDevice acts on them.
constexpr std::uint32_t kLeadIn = 150;
constexpr std::uintmax_t kBytesPerFrame = 2352;

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

std::optional<TableOfContents> SimDrive::ReadCueSheet(const std::string& path,
                                                      std::uint32_t leadOutIfNoFile) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    TableOfContents toc;
    std::filesystem::path binary;
    bool inTrack = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        word = Upper(word);
        if (word == "FILE") {
            // FILE "name" BINARY: the name may hold blanks.
            const auto open = line.find('"');
            const auto close = open == std::string::npos ? open : line.find('"', open + 1);
            std::string name;
            if (close != std::string::npos)
                name = line.substr(open + 1, close - open - 1);
            else
                words >> name;
            // A relative name is taken from the sheet's own directory, not the working directory;
            // an absolute one replaces it.
            binary = std::filesystem::path(path).parent_path() / name;
        } else if (word == "TRACK") {
            std::string number, type;
            words >> number >> type;
            inTrack = Upper(type) == "AUDIO";
        } else if (word == "INDEX" && inTrack) {
            std::string index, msf;
            words >> index >> msf;
            // Only index 1 starts a track; a pregap at index 00 is skipped. Sheet times count from
            // the file's start, so "00:02:00" becomes 150 + 150 = 300.
            if (index == "01" || index == "1")
                toc.starts.push_back(kLeadIn + static_cast<std::uint32_t>(MSFToFrames(msf)));
        }
    }
    if (toc.starts.empty())
        return std::nullopt;
    std::error_code ec;
    const std::uintmax_t size = binary.empty() ? 0 : std::filesystem::file_size(binary, ec);
    // A file of 23,520,000 bytes holds 10000 frames and gives a lead-out of 10150. The error code
    // is tested because file_size returns a huge value on failure, not 0.
    toc.leadOut = !ec && size > 0 ? kLeadIn + static_cast<std::uint32_t>(size / kBytesPerFrame)
                                  : leadOutIfNoFile;
    if (toc.leadOut <= toc.starts.back())
        return std::nullopt;
    return toc;
}

std::optional<TableOfContents> SimDrive::Toc() {
    if (door_)
        return std::nullopt;
    return toc_;
}

// Asked first for every command: the place where a slow drive spends its time.
int SimDrive::FailureFor(const std::string& command) {
    if (delayMs_ > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
    const auto it = failures_.find(command);
    return it == failures_.end() ? 0 : it->second;
}

} // namespace rt::cd
