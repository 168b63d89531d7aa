// Settings writes that are checked.
#include "core/settings_writer.h"

#include "runtime/base/message.h"
#include "runtime/ini/ini.h"

namespace tdp {

// Writes keys one by one and remembers failure, so a window can save a batch and ask once at the
// end. Both Put overloads end in PutOther, which records the outcome that ReportFailure shows.
void SettingsWriter::Put(std::string_view key, std::string_view value) {
    PutOther(file_, kSettingsSection, key, value);
}

void SettingsWriter::Put(std::string_view key, rt::Byte value) {
    Put(key, std::to_string(value));
}

void SettingsWriter::PutOther(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view value) {
    if (rt::PutIni(file, section, key, value))
        return;
    // Keeps the first failing file's name; a later success does not clear the flag.
    if (!failed_)
        failedFile_ = rt::IniFilePath(file).string();
    failed_ = true;
}

bool SettingsWriter::ReportFailure() const {
    // Call after the last write, or later failures go unreported.
    if (failed_)
        rt::Message("The settings could not all be written to " + failedFile_ +
                        ".  Your choices are in effect until Tunedeck Pro ends; the next "
                        "start uses the settings the file still holds.",
                    "Settings Not Saved", rt::Icon::Exclamation);
    return failed_;
}

} // namespace tdp
