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

// What an operation shows in the progress window while it runs, and how it waits for a long
// step (a key rebuild, a pack): `wait` carries the step's heavy part out off the window
// thread and returns once it has ended, calling `tick` on the window's side at each turn
// meanwhile; Cancel asks `work` to stop. Without `wait` the heavy part runs right there.
// A step that must stay on the window's thread runs in slices and calls `turn` between them:
// the window handles what came meanwhile, and false means Cancel came or the window closed.
struct Progress {
    std::function<void(const std::string& line)> line;
    std::function<void(int percent)> bar;
    std::function<void(rt::LongWork& work, const std::function<void()>& heavy,
                       const std::function<void()>& tick)>
        wait;
    std::function<bool()> turn;
};

// Runs the operation on the entry's file and updates the entry (record count, disk name).
Outcome Run(Operation op, FileManagerEntry& entry, const Progress& progress);

} // namespace tdp::filemanager
