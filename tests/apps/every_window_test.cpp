// Every window TDPI registers, opened over a small catalogue with no display: each icon-only
// button shows an icon, each caption and prompt fits its control, each list column is wide
// enough for the values it shows, a list that cannot scroll shows no half row, radio buttons
// sit inside their group's frame, one status bar shows, whole, a window of its own shows as
// the transient of the window below it, one that cannot be resized shows fixed in size, and
// each Alt letter reaches one control.
#include "apps/tdpi/tdpi_procedures.h"
#include "bench/user_catalogue.h"
#include "core/files.h"
#include "core/procedures.h"
#include "core/settings.h"
#include "runtime/base/message.h"
#include "runtime/querywiz/texts.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "tests/core/start_fixture.h"
#include "tests/runtime/ui/ui_harness.h"
#include "tests/support/window_fit.h"

#include <QElapsedTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

namespace {

using windowfit::Faults;

void Check(rt::Window* window, const std::string& name, const windowfit::ShownOwners& shown,
           Faults& faults) {
    windowfit::CheckWindow(window, name, faults);
    windowfit::CheckMnemonics(window, name, faults);
    windowfit::CheckOwner(window, name, shown, faults);
    windowfit::CheckShownFixed(window, name, shown, faults);
}

class EveryWindow : public fixture::CatalogueDir {
protected:
    void SetUp() override {
        uitest::App();
        CatalogueDir::SetUp();
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        tdp::SettingsFileName = tdp::kSettingsFile;
        tdp::LoadSettings();
        tdp::SetupWizardComplete = 1;
        // What the program hands the query wizard at start: its captions.
        rt::querywiz::SetQueryWizardTexts();
        const char* source = std::getenv("TDP_TEST_SOURCE_DIR");
        rt::AddImageFolder(std::string(source ? source : ".") + "/art");
        bench::UserCatalogue catalogue(27);
        ASSERT_EQ(catalogue.LoadSongs(48), 0);
        Tunedeck.Close();
        ASSERT_EQ(catalogue.WriteAlbums(), 0);
    }
};

// Lets the procedure's windows come up, or the procedure end.
void Settle(rt::Long thread, std::size_t opened) {
    for (int i = 0; i < 400 && rt::ThreadAlive(thread); ++i) {
        if (rt::OpenWindows().size() > opened) {
            for (int j = 0; j < 20; ++j)
                rt::Yield();
            return;
        }
        rt::Yield();
    }
}

TEST_F(EveryWindow, ButtonsPromptsAndListsFitTheirTexts) {
    tdp::RegisterTdpiProcedures();
    // Housekeeping runs ask before they start and are then only a progress window; the
    // splash closes itself.
    rt::ScriptedDialogs dialogs;
    const windowfit::ShownOwners shown;
    Faults faults;
    std::set<std::string> seen;
    uitest::RunProgram([&] {
        for (const std::string& name : tdp::RegisteredNames()) {
            const std::size_t before = rt::OpenWindows().size();
            const rt::Long thread = rt::Start([name] { tdp::CallProcedure(name); });
            Settle(thread, before);
            for (const rt::WindowInfo& info : rt::OpenWindows()) {
                if (info.thread != thread || !seen.insert(name + "/" + info.title).second)
                    continue;
                Check(info.window, name, shown, faults);
            }
            // A report's run ends in its own time; its preview then opens.
            // A window asked to close once is given time: a progress window asks whether to
            // stop, the scripted answer says no and the run goes on to its preview.
            QElapsedTimer clock;
            clock.start();
            rt::Window* asked = nullptr;
            qint64 askedAt = 0;
            // A window asked twice kept itself open over a question (changes to give up): the
            // questions that follow are answered Yes.
            std::set<rt::Window*> closedBefore;
            std::optional<rt::ScriptedMessages> sayYes;
            while (rt::ThreadAlive(thread) && clock.elapsed() < 10000) {
                rt::Window* top = rt::TopWindow(thread);
                if (top && (top != asked || clock.elapsed() - askedAt > 2000)) {
                    if (top != asked) {
                        // A window just opened is laid out and painted before it is judged.
                        for (int j = 0; j < 50; ++j)
                            rt::Yield();
                        if (top != rt::TopWindow(thread))
                            continue;
                    }
                    if (seen.insert(name + "/" + top->Title()).second)
                        Check(top, name, shown, faults);
                    if (!closedBefore.insert(top).second && !sayYes)
                        sayYes.emplace(std::vector<int>(16, rt::ButtonYes));
                    top->Post(rt::Event::CloseWindow);
                    asked = top;
                    askedAt = clock.elapsed();
                }
                for (int j = 0; j < 10; ++j)
                    rt::Yield();
            }
            EXPECT_FALSE(rt::ThreadAlive(thread)) << name << " does not close";
        }
    });
    EXPECT_GE(seen.size(), 20u) << "too few windows opened to judge";
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    for (const std::string& s : seen)
        std::printf("opened %s\n", s.c_str());
}

} // namespace
