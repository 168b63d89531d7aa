// A catalogue folder with a simulated drive under the CD device.
#pragma once

#include "core/files.h"
#include "core/settings.h"
#include "runtime/cd/mci.h"
#include "runtime/cd/msf.h"
#include "runtime/cd/sim_drive.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cdtest {

// A table of contents from the track lengths the device is to report ("mm:ss:ff"); the last
// one as reported, one frame short of the lead-out.
inline rt::cd::TableOfContents Disc(const std::vector<std::string>& lengths) {
    rt::cd::TableOfContents toc;
    std::uint32_t at = 150;
    for (const std::string& l : lengths) {
        toc.starts.push_back(at);
        at += static_cast<std::uint32_t>(rt::cd::MSFToFrames(l));
    }
    toc.leadOut = at + 1;
    return toc;
}

inline std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

class CdDir : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        CatalogueDir::SetUp();
        auto d = std::make_unique<rt::cd::SimDrive>(Disc({"04:00:00", "03:00:00"}));
        drive_ = d.get();
        rt::cd::SetDrive(std::move(d));
        tdp::UseLog = 0;
        tdp::CDDBAutomaticMode = 0;
    }
    void TearDown() override {
        rt::cd::SetDrive(std::make_unique<rt::cd::SimDrive>());
        tdp::UseLog = 0;
        EventLog.Close();
        CatalogueDir::TearDown();
    }
    rt::cd::SimDrive& Drive() { return *drive_; }

    rt::cd::SimDrive* drive_ = nullptr;
};

} // namespace cdtest
