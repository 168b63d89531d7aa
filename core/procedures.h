// Procedures by name, and the calling protocol every procedure follows.
//
// The frame and the other windows start procedures by name: a procedure is registered under
// its name (kBrowseSongs, core/procedure_names.h) and started on a thread of its own
// (StartProcedure) or called on the caller's thread (CallProcedure). Each area of the program
// registers its procedures in one table (RegisterProcedures). A name that nothing registered
// (a program or a test that registers only some areas) runs as a placeholder: a small child
// window saying the function is not available, so that no menu item starts nothing.
//
// The calling protocol: the caller sets CallRequest right before the call; the callee copies
// it and clears CallRequest and CallResponse at entry (ProcedureScope does that, and refreshes
// the compile information), and leaves its response in CallResponse at exit,
// ResponseCancelled when it set none.
#pragma once

#include "core/calling.h"
#include "core/procedure_names.h"
#include "runtime/base/value.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tdp {

// ---- the calling protocol (core/calling.h) -------------------------------------------------

// A procedure's entry and exit: takes over the pending request, clears both globals and
// refreshes the compile information; at exit leaves the response (ResponseCancelled when
// none was given) in CallResponse.
class ProcedureScope {
public:
    ProcedureScope();
    ~ProcedureScope();
    ProcedureScope(const ProcedureScope&) = delete;
    ProcedureScope& operator=(const ProcedureScope&) = delete;

    rt::Long Request() const { return request_; }
    void Respond(rt::Long response) { response_ = response; }

private:
    rt::Long request_ = 0;
    rt::Long response_ = 0;
};

// ---- procedures by name --------------------------------------------------------------------

using Procedure = std::function<void()>;

// Registers `procedure` under `name`, replacing what was there (a placeholder or another
// procedure). Names compare exactly.
void RegisterProcedure(ProcName name, Procedure procedure);

// A row of an area's registration table.
struct NamedProcedure {
    ProcName name;
    Procedure procedure;
};
// Registers every row; `onlyMissing` leaves a name that has a procedure already (a test's
// stand-in, say) as it is.
void RegisterProcedures(std::initializer_list<NamedProcedure> procedures, bool onlyMissing = false);
// True when a real procedure is registered under the name.
bool IsRegistered(std::string_view name);
// The names real procedures are registered under, in name order.
std::vector<std::string> RegisteredNames();

// Starts the named procedure on a thread of its own and returns the thread's number. The
// stack size is the one the procedure is known by (0: the default); the thread layer never
// gives less than it needs.
rt::Long StartProcedure(ProcName name, std::size_t stackBytes = 0);
// Runs the named procedure on the caller's thread and returns when it has ended.
void CallProcedure(ProcName name);

// The placeholder of a procedure that nothing registered: a small child window
// titled with the procedure's name that says so, closed by its button.
void NotAvailableYet(std::string_view name);
inline constexpr std::string_view kNotAvailableText = "This function is not available yet.";

// ---- companion programs --------------------------------------------------------------------

// The folder of this program's executable: companion programs live beside it.
std::filesystem::path ProgramFolder();

// Starts the companion program `program` from ProgramFolder() with the arguments as they
// are (no shell, no search path) and does not wait. False when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Replaces the program starter (tests) and returns the previous one; empty restores the
// real one.
using ProgramStarter =
    std::function<bool(const std::filesystem::path& program, const std::vector<std::string>&)>;
ProgramStarter SetProgramStarter(ProgramStarter starter);

} // namespace tdp
