// The "start" set: TDPI's first pixels on a catalogue (default /tmp/m1, "--catalogue D", copied
// into the working folder first) beside a bare Qt main window with a menu bar, each a fresh
// process timed from its spawn to the end of its first paint, three runs of each in turn; the
// medians and their ratio.
#include "apps/tdpi/tdpi_procedures.h"
#include "bench/bench.h"
#include "bench/catalogue_gen.h"
#include "core/start.h"
#include "runtime/print/fonts.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "shell/main_frame.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::int64_t NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// Ends the process once the first paint of a window has been handled: the time from the
// parent's spawn (`t0`, on the same monotonic clock) goes to the standard output.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::int64_t t0) : t0_(t0) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            seen_ = true;
            // Queued: it runs once the paint in progress has reached the window's surface.
            QTimer::singleShot(0, [t0 = t0_] {
                std::printf("%.1f\n", (NowNs() - t0) / 1e6);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    std::int64_t t0_;
    bool seen_ = false;
};

int Child(const std::string& kind, std::int64_t t0) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tdpi";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    FirstPaint probe(t0);
    app.installEventFilter(&probe);
    if (kind == "bare") {
        QMainWindow w;
        for (const char* menu : {"&File", "&Edit", "&View", "&Window", "&Help"})
            w.menuBar()->addMenu(QString::fromUtf8(menu))->addAction(QStringLiteral("&Item"));
        w.resize(800, 600);
        w.show();
        return app.exec();
    }
    // What tdpi's main does.
    QApplication::setApplicationName(QStringLiteral("Tunedeck Pro"));
    rt::AddImageFolder(QApplication::applicationDirPath().toStdString() + "/art");
    tdp::RegisterTdpiProcedures();
    rt::print::RegisterFaceSubstitutes();
    tdp::SetMainHook(tdp::Main);
    return rt::Run([] {
        tdp::InitGlobalData(false);
        tdp::CatalogueStart();
        tdp::InitGlobalData(true);
    });
}

// One child run: its first pixels in milliseconds, or -1.
double Spawn(const std::string& kind, const fs::path& folder) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string t0 = std::to_string(NowNs());
    std::vector<std::string> args = {self, "start", "--child", kind, "--t0", t0};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipefd[2];
    if (::pipe(pipefd) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    std::string out;
    char buf[128];
    ssize_t n;
    while (rc == 0 && (n = ::read(pipefd[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    if (rc != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out.empty() ? -1 : std::atof(out.c_str());
}

} // namespace

int RunStartBench(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--child")
            return Child(args[i + 1], i + 3 < args.size() ? std::atoll(args[i + 3].c_str()) : 0);
    const auto options = bench::ParseOptions(args);
    const fs::path source = fs::absolute(options.catalogue); // before the work folder is entered
    bench::WorkDir dir(options.dir);
    const fs::path catalogue = fs::absolute("catalogue");
    fs::create_directories(catalogue);
    {
        // Every file of the catalogue, the song file first so that a missing catalogue is
        // named the way the other sets name it; each file is copied once.
        std::vector<std::string> files{"tdpdata.tps"};
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(source, error))
            if (entry.is_regular_file() && entry.path().filename() != "tdpdata.tps")
                files.push_back(entry.path().filename().string());
        const fs::path here = fs::current_path();
        fs::current_path(catalogue);
        const int missing = bench::CopyCatalogue(source, files);
        fs::current_path(here);
        if (missing)
            return 1;
    }
    // The settings of the runs live in the working folder, not the user's.
    const fs::path config = fs::absolute("config");
    fs::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const fs::path bare = fs::absolute("bare");
    fs::create_directories(bare);
    // One run of each first, not counted: the program's files come into the page cache.
    Spawn("tdpi", catalogue);
    Spawn("bare", bare);
    std::vector<double> ours, tool;
    for (int run = 0; run < 3; ++run) {
        ours.push_back(Spawn("tdpi", catalogue));
        tool.push_back(Spawn("bare", bare));
    }
    std::string runs;
    for (int i = 0; i < 3; ++i)
        runs += (i ? ", " : "") + std::to_string(static_cast<int>(ours[i])) + "/" +
                std::to_string(static_cast<int>(tool[i]));
    const double o = bench::Median(ours), t = bench::Median(tool);
    std::printf("tdpi_first_pixels: %.0f ms\n", o);
    std::printf("tool_bare_window_first_pixels: %.0f ms\n", t);
    std::printf("first_pixels_ratio: %.2f x\n", t > 0 ? o / t : 0.0);
    std::printf("first_pixels_runs: %s ms (ours/bare)\n", runs.c_str());
    return 0;
}
