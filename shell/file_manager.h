// The File Manager: a maintenance window over twelve of the catalogue's keyed data files.
// The user tags files and runs one operation on them, one file after another, in a progress
// window: rebuild the keys, pack, release held records, repair (the repair program
// `tpsfix`, beside our executable) or show the record count and disk name.
//
// Every operation works on a file object of its own over the file's disk name, so the record
// buffers and walks of the windows that have the file open are left alone, and a file this
// program holds open itself is rebuilt and packed in place. What another program holds open
// (its open mark, runtime/data/open_lock.h) is refused with the exclusive-access message.
// A repair needs more: no process may hold the file, because its writes would go to the
// original once the repair has put it aside. So this program closes its own handle first,
// waits for the repair to end and opens the repaired file again. The windows stay live while
// it waits; what they ask of the file meanwhile fails as on a closed file.
#pragma once

#include "runtime/base/value.h"
#include "runtime/data/datafile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tdp {

// Control numbers of the File Manager window and of its progress window.
enum FileManagerControls {
    kFileList = 1,
    kTagAll = 2,
    kUntagAll = 3,
    kBuildButton = 4,
    kPackButton = 5,
    kReleaseButton = 6,
    kFixButton = 7,
    kInfoButton = 8,
    kDoneButton = 9,
    kCurrentFilePrompt = 20,
    kCurrentFile = 21,
    kFilesLeftPrompt = 22,
    kFilesLeft = 23,
    kOperationLine = 24,
    kOperationBar = 25,
    kCancelRun = 26,
};

// One entry of the list queue; fields in the list's field order.
struct FileManagerEntry {
    std::string TAG;          // "1" tagged ("*" shows the tick too), blank otherwise
    std::int16_t TAGICON = 0; // 1: the tick
    std::string FILEDESC;     // "Database"
    std::string FILERECORDS;  // "Records": "?" until an operation counted it
    std::string DISKNAME;     // "File": blank until Info ran, or "Error : " and the text
    std::string FILENAME;     // the file's label
    std::string OWNER;        // blank for every listed file
};

// The twelve entries, sorted by display name (the order of equal names kept).
std::vector<FileManagerEntry> FileManagerEntries();

// The data file of a label among the twelve; nullptr for any other.
rt::DataFile* FileManagerFile(const std::string& label);

// The repair program's arguments for a file name as the file layer knows it: the name (".tps"
// added when its last component has no extension), the place of the repaired file (the same
// file: empty), the example file (the last component's extension replaced by ".tpe") and the
// switches. Each owner part is left empty: a password never goes on a command line.
std::vector<std::string> RepairArguments(const std::string& name);

// Runs the repair program with its arguments; with `wait`, returns once it has ended. False
// when it could not be started. Tests replace it; empty restores the real one.
using RepairRunner = std::function<bool(const std::vector<std::string>& arguments, bool wait)>;
RepairRunner SetRepairRunner(RepairRunner runner);

// The procedure, called from the Preferences window on its thread.
void FileManager();

} // namespace tdp
