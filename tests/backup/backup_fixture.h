// A catalogue folder of its own for each backup test (the current directory),
// a private settings folder, scripted messages, and SQLite files made and
// checked the way another program would.
#pragma once

#include "backup/data_file_guard.h"
#include "backup/lszip_archive.h"
#include "backup/progress_window.h"
#include "backup/qorback_window.h"
#include "runtime/base/message.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/sql.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace bkfix {

namespace fs = std::filesystem;

// Runs SQL on a database file; the first column of the first row.
inline std::string Sql(const std::string& path, const std::string& query) {
    return fixture::SqlValue(path, query);
}

// A data file of `rows` rows with a counter that always equals the row count.
inline void MakeDataFile(const std::string& path, int rows) {
    Sql(path, "CREATE TABLE t(id INTEGER PRIMARY KEY, batch INTEGER, pad TEXT);"
              "CREATE TABLE counter(n INTEGER); INSERT INTO counter VALUES(0);");
    Sql(path, "BEGIN; WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<" +
                  std::to_string(rows) +
                  ") INSERT INTO t(batch, pad) SELECT 0, hex(randomblob(400)) FROM c;"
                  "UPDATE counter SET n = (SELECT count(*) FROM t); COMMIT;");
}

inline bool Consistent(const std::string& path) {
    return Sql(path, "PRAGMA integrity_check") == "ok" &&
           Sql(path, "SELECT count(*) FROM t") == Sql(path, "SELECT n FROM counter");
}

class BackupDir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        char pattern[] = "/tmp/tdpbackup-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        fs::current_path(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        messages_ = std::make_unique<rt::ScriptedMessages>();
        tdp::InstallDataFileGuards();
        tdp::LSZipArchive& a = tdp::Archive();
        a.HWNDCW = 0;
        a.CREATEMULTIPLEVOLUME = a.OVERWRITEEXISTINGFILES = 0;
        a.ZIPDESTDIR.Clear();
        tdp::GLO = {};
        tdp::SetCommandArguments({});
    }
    void TearDown() override {
        messages_.reset();
        tdp::SetAssistantStarter({});
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // "caption: text" of every message shown so far; forgets them.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& m : messages_->Asked())
            out.push_back(m.caption + ": " + m.text);
        messages_->ClearAsked();
        return out;
    }
    rt::ScriptedMessages& Messages() { return *messages_; }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path old_, dir_;
    std::unique_ptr<rt::ScriptedMessages> messages_;
};

} // namespace bkfix
