// The calling protocol shared by every procedure: a caller sets CallRequest right before it
// calls, the callee copies it and sets CallRequest and CallResponse to 0 at entry, and sets
// CallResponse when it returns (ResponseCancelled when it set nothing). One set for all
// threads: fibers run one at a time and a call nests on its caller's fiber.
#pragma once

#include "runtime/base/value.h"

namespace tdp {

enum CallRequestValue : rt::Long {
    InsertRequest = 1,
    ChangeRequest = 2,
    DeleteRequest = 3,
    SelectRequest = 4,
};

enum CallResponseValue : rt::Long {
    ResponseCompleted = 1,
    ResponseCancelled = 2,
};

inline rt::Long CallRequest = 0;
inline rt::Long CallResponse = 0;
// Set to 0 by a browse before each call of its form; no form sets it.
inline rt::Long NavigationRequest = 0;

} // namespace tdp
