// Procedures by name, the calling protocol and the start of companion programs.
#include "core/procedures.h"

#include "core/compile_info.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <system_error>

namespace tdp {

// Keeps one process-wide map from names to callables and runs an entry on the caller's thread or
// on a new one, with a placeholder window for a name that has none. A ProcedureScope at the top of
// a procedure copies CallRequest and zeroes both globals; its destructor publishes the response,
// so CallResponse is meant to be read after the procedure has ended. Companion programs go through
// a replaceable starter.
ProcedureScope::ProcedureScope() : request_(CallRequest) {
    CallRequest = 0;
    CallResponse = 0;
    RefreshCompileInfo();
}

// Zero counts as no response, so Respond(0) also ends as ResponseCancelled. Writing at exit puts
// this procedure's answer over whatever nested calls left in the global.
ProcedureScope::~ProcedureScope() {
    CallResponse = response_ != 0 ? response_ : ResponseCancelled;
}

namespace {

// The transparent std::less<> lets find take a string_view without building a string first.
std::map<std::string, Procedure, std::less<>>& Registry() {
    static std::map<std::string, Procedure, std::less<>> registry;
    return registry;
}

Procedure Find(std::string_view name) {
    auto it = Registry().find(name);
    if (it != Registry().end() && it->second)
        return it->second;
    // The placeholder owns a copy of the name, because a started thread may run it after the
    // viewed characters are gone.
    return [n = std::string(name)] { NotAvailableYet(n); };
}

bool RealStart(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    return QProcess::startDetached(
        QString::fromStdString(program.string()), args,
        QString::fromStdString(std::filesystem::current_path().string()));
}

ProgramStarter& Starter() {
    static ProgramStarter starter;
    return starter;
}

} // namespace

void RegisterProcedure(ProcName name, Procedure procedure) {
    Registry()[std::string(name.Text())] = std::move(procedure);
}

void RegisterProcedures(std::initializer_list<NamedProcedure> procedures, bool onlyMissing) {
    for (const NamedProcedure& p : procedures)
        if (!onlyMissing || !IsRegistered(p.name))
            RegisterProcedure(p.name, p.procedure);
}

bool IsRegistered(std::string_view name) {
    auto it = Registry().find(name);
    return it != Registry().end() && it->second;
}

std::vector<std::string> RegisteredNames() {
    std::vector<std::string> names;
    for (const auto& [name, procedure] : Registry())
        if (procedure)
            names.push_back(name);
    return names;
}

rt::Long StartProcedure(ProcName name, std::size_t stackBytes) {
    return rt::Start(Find(name), stackBytes);
}

void CallProcedure(ProcName name) {
    Find(name)();
}

void NotAvailableYet(std::string_view name) {
    ProcedureScope scope;
    enum { kText = 1, kClose = 2 };
    rt::Window w(std::string(name), 150, 44);
    w.SetWindowIcon("RORURE.ICO");
    w.String(kText, std::string(kNotAvailableText), {8, 8, 134, 10});
    w.Button(kClose, "&Close", {52, 24, 45, 14}).Default();
    w.Open();
    while (auto ev = w.Accept()) {
        if (ev->event == rt::Event::Accepted && ev->control == kClose)
            w.Post(rt::Event::CloseWindow);
    }
}

std::filesystem::path ProgramFolder() {
    // applicationDirPath needs an application object; before one exists the /proc link gives the
    // executable's path, and the current folder is the last resort.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const std::filesystem::path path = ProgramFolder() / program;
    return Starter() ? Starter()(path, arguments) : RealStart(path, arguments);
}

ProgramStarter SetProgramStarter(ProgramStarter starter) {
    // The moved-from starter is in no defined state until the next line assigns it.
    ProgramStarter previous = std::move(Starter());
    Starter() = std::move(starter);
    return previous;
}

} // namespace tdp
