// A fresh folder as the current directory, with the design files named and seeded there.
#pragma once

#include "runtime/engine/design_files.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fixture {

// Gives each test a temporary working directory, so the relative file names set here lead to new
// files. A derived fixture that overrides TearDown must still call this one, which closes the
// files and restores the old directory before deleting the folder.
class DesignFolder : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/tdpengine-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::filesystem::current_path(dir_);
        rt::engine::ClearDesignFiles();
        rt::engine::SetReportTypes({{"Songs", 3, {}}, {"Categories", 1, {}}});
        Glo_RptDes1_Name = "rptdes1.tps";
        Glo_Layoutfile_Name = "r_layout.tps";
        SETRPTDESFILENAMES();
    }
    void TearDown() override {
        for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout})
            f->Close();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path old_;
    std::string dir_;
};

} // namespace fixture
