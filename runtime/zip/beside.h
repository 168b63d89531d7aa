// A blocking step of a run (opening a large archive, flushing the disk) carried out on a
// system thread while the calling thread keeps asking the progress receiver's Abort(), which
// is where the receiver lets its windows live. The step itself never touches the receiver.
#pragma once

#include "runtime/zip/kit.h"

#include <functional>

namespace rt::zipkit {

// Runs `step` to its end and returns once it has ended; beside the caller when there is a
// receiver, else right here. True when the receiver asked to stop meanwhile (the step has run
// all the same: the caller acts on the answer).
bool Beside(ZipProgress* progress, const std::function<void()>& step);

} // namespace rt::zipkit
