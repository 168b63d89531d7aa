// The example file of a data file, which the repair program reads.
#include "runtime/upgrader/make_tpe.h"

#include "runtime/data/stored_layout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace rt {

using layout::Db;

namespace {

// A file this store wrote starts with SQLite's header; a damaged file whose first page is
// still whole does too, and that is the file worth repairing.
bool HasDatabaseHeader(const std::filesystem::path& file) {
    char head[16] = {};
    std::ifstream in(file, std::ios::binary);
    return in.read(head, sizeof head) && std::memcmp(head, "SQLite format 3", 16) == 0;
}

} // namespace

std::filesystem::path ExampleFileName(const std::filesystem::path& dataFile) {
    std::filesystem::path example = dataFile;
    return example.replace_extension(".tpe");
}

std::string ds_MakeTPE(DataFile& file) {
    const std::filesystem::path data = file.IsOpen() ? file.OpenedPath() : file.Path();
    std::error_code ec;
    if (data.empty() || !std::filesystem::is_regular_file(data, ec)) {
        SetError(ErrNoFile, 0, {}, file.Label());
        return "1";
    }
    if (!HasDatabaseHeader(data)) {
        SetError(ErrInvalidFile, 0, {}, file.Label());
        return "2";
    }
    const std::filesystem::path example = ExampleFileName(data);
    // Written under a private name and renamed into place, so the repair program never reads
    // half an example. The name is short, so that only the example's own name can be too long.
    const std::string temp =
        (example.parent_path() / (".tpe.new-" + std::to_string(::getpid()))).string();
    ::unlink(temp.c_str());
    auto failed = [&](int code, int driverCode, std::string text) {
        ::unlink(temp.c_str());
        SetError(code, driverCode, std::move(text), file.Label());
        return std::string("3");
    };
    {
        int rc = 0;
        std::string message;
        auto db = Db::Open(temp, true, false, rc, message);
        if (!db)
            return failed(layout::MapSqlite(rc), rc, message);
        rc = layout::CreateLayout(*db, file.Decl());
        if (rc != SQLITE_OK)
            return failed(ErrDriver, db->Code(), db->Message());
    }
    if (std::rename(temp.c_str(), example.c_str()) != 0) {
        const int e = errno;
        return failed(e == EACCES || e == EPERM || e == EROFS ? ErrAccessDenied : ErrDriver, e,
                      std::strerror(e));
    }
    ClearError();
    return "0";
}

} // namespace rt
