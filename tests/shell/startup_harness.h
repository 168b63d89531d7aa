// Shared by the tests of the start-up windows: a settings folder and a catalogue folder of
// their own for each test, the settings loaded from nothing, and stand-ins for the
// procedures these windows call by name that record the calls.
#pragma once

#include "core/calling.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "runtime/base/message.h"
#include "runtime/ini/ini.h"
#include "shell/main_frame.h"
#include "shell/setup_wizard.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QComboBox>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace startuptest {

namespace fs = std::filesystem;
using uitest::Click;
using uitest::Titled;
using uitest::Type;
using uitest::WaitFor;
using uitest::WaitWindow;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("startup_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::current_path(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        tdp::SettingsFileName = tdp::kSettingsFile;
        tdp::LoadSettings();
        tdp::SetupWizardComplete = 1;
        tdp::FrameThread = 0;
        tdp::FrameMenu = {};
        for (const char* name : {"ConvertSongDates", "ConvertAlbumDates", "CreateAlbumsFromSongs",
                                 "TestLinkIntegrity", "SetSideDiscToOne", "PadSongFileNumbers",
                                 "FileManager", "UpdateTDPTips", "BrowseTDPTips"})
            tdp::RegisterProcedure(name, [this, name] { Record(name); });
        tdp::RegisterProcedure("SetupWizard", tdp::SetupWizard);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // A stand-in notes its name and the request it was called with.
    void Record(const std::string& name) {
        calls_.push_back(name);
        requests_.push_back(tdp::CallRequest);
    }

    // Runs `procedure` as the program's first thread while `user` drives its windows from a
    // thread of its own.
    static void Drive(const std::function<void()>& procedure, std::function<void()> user) {
        uitest::RunProgram([&] {
            rt::Start(std::move(user));
            procedure();
        });
    }

    static void Put(const char* key, const char* value) {
        rt::PutIni(tdp::kSettingsFile, "Settings", key, value);
    }
    static std::string Ini(const char* key) {
        return rt::GetIni(tdp::kSettingsFile, "Settings", key, "<missing>");
    }
    // The keys of [Settings] in the order the file holds them.
    static std::vector<std::string> KeysInFile() {
        std::ifstream in(rt::IniFilePath(tdp::kSettingsFile));
        std::vector<std::string> keys;
        std::string line;
        bool inSettings = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[')
                inSettings = line == "[Settings]";
            else if (inSettings && line.find('=') != std::string::npos)
                keys.push_back(line.substr(0, line.find('=')));
        }
        return keys;
    }

    // Picks an entry of a drop list as the user does.
    static void Pick(rt::Window* w, int control, const std::string& text) {
        auto* drop = qobject_cast<QComboBox*>(w->Widget(control));
        ASSERT_NE(drop, nullptr);
        const int i = drop->findText(QString::fromStdString(text));
        ASSERT_GE(i, 0) << text;
        drop->setCurrentIndex(i);
        emit drop->activated(i);
    }
    static std::string Shown(rt::Window* w, int control) {
        auto* drop = qobject_cast<QComboBox*>(w->Widget(control));
        return drop ? drop->currentText().toStdString() : "<no drop list>";
    }

    std::vector<std::string> calls_;
    std::vector<rt::Long> requests_;
    fs::path old_, dir_;
};

} // namespace startuptest
