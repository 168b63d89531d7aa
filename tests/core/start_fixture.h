// A catalogue folder of its own for each test: the current directory is a fresh temporary
// folder (the data files live there), every message is answered from a script, and a stop of
// the program throws Stopped instead of ending the test program.
#pragma once

#include "core/files.h"
#include "core/start.h"
#include "core/warnings.h"
#include "runtime/base/message.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace fixture {

struct Stopped {
    std::string text;
};

class CatalogueDir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char pattern[] = "/tmp/tdpcore-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::filesystem::current_path(dir_);
        stop_ = tdp::SetStopHandler([](const std::string& text) { throw Stopped{text}; });
        upgrader_ = tdp::SetDataFileUpgrader({});
        tdp::InitGlobalData(false);
        messages_ = std::make_unique<rt::ScriptedMessages>();
    }
    void TearDown() override {
        messages_.reset();
        for (rt::DataFile* f : tdp::RegisteredFiles())
            f->Close();
        tdp::InitGlobalData(false);
        tdp::SetDataFileUpgrader(upgrader_);
        tdp::SetStopHandler(stop_);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    rt::ScriptedMessages& Messages() { return *messages_; }
    // Captions of the messages shown so far, and forgets them.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& m : messages_->Asked())
            out.push_back(m.caption + ": " + m.text);
        messages_->ClearAsked();
        return out;
    }

    // Runs SQL straight on a file of the folder, as another program would.
    static std::string ExecSql(const std::string& path, const std::string& query) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        char* err = nullptr;
        sqlite3_exec(db, query.c_str(), nullptr, nullptr, &err);
        std::string out = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db);
        return out;
    }

    std::filesystem::path old_;
    std::string dir_;
    tdp::StopHandler stop_;
    tdp::DataFileUpgrader upgrader_;
    std::unique_ptr<rt::ScriptedMessages> messages_;
};

} // namespace fixture
