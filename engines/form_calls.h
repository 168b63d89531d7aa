// The state of each running call of a record form, found from the form: calls on other
// threads run at the same time, each with its own state.
#pragma once

#include <map>

namespace tdp {

class RecordForm;

template <class Call>
std::map<const RecordForm*, Call*>& RunningCalls() {
    static std::map<const RecordForm*, Call*> calls;
    return calls;
}

// Registers a call's state for the life of the call.
template <class Call>
class RunningCall {
public:
    RunningCall(const RecordForm& form, Call& call) : form_(form) {
        RunningCalls<Call>()[&form] = &call;
    }
    ~RunningCall() { RunningCalls<Call>().erase(&form_); }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;

private:
    const RecordForm& form_;
};

} // namespace tdp
