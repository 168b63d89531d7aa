// The File Manager's operations on one file. Internal to the File Manager.
#pragma once

#include "shell/file_manager.h"

#include <functional>
#include <string>

namespace tdp::filemanager {

enum class Operation { Build, Pack, Release, Fix, Info };

// How an operation left its file: finished, or stopped (a message was shown, or the file
// does not exist) so that the progress window waits for Cancel.
enum class Outcome { Finished, Waiting };

// What an operation shows in the progress window while it runs.
struct Progress {
    std::function<void(const std::string& line)> line;
    std::function<void(int percent)> bar;
};

// Runs the operation on the entry's file and updates the entry (record count, disk name).
Outcome Run(Operation op, FileManagerEntry& entry, const Progress& progress);

} // namespace tdp::filemanager
