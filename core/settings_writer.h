// Writes settings keys one by one to the [Settings] section of the settings file and notes
// whether every write went through, so that a window that saves the settings can tell the
// user when the file kept its old values instead of pretending they were saved.
#pragma once

#include "core/settings.h"
#include "runtime/base/value.h"

#include <string>
#include <string_view>

namespace tdp {

class SettingsWriter {
public:
    SettingsWriter() : file_(SettingsFileName.str()) {}

    void Put(std::string_view key, std::string_view value);
    void Put(std::string_view key, rt::Byte value);
    // A key of another file (".\DISCAIDE.INI"), counted the same way.
    void PutOther(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value);

    bool Failed() const { return failed_; }
    // When a write failed: says so in a message naming the file. Returns Failed().
    bool ReportFailure() const;

private:
    std::string file_;
    std::string failedFile_;
    bool failed_ = false;
};

} // namespace tdp
