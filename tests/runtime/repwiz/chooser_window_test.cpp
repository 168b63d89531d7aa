// The column chooser's own window, offscreen: how its lists and title bar look with more
// columns than the lists show at once.
#include "runtime/repwiz/wizard.h"
#include "runtime/ui/window.h"
#include "tests/runtime/ui/ui_harness.h"

#include <QAbstractItemView>
#include <QMainWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace rt::repwiz {
namespace {

// The window's controls, as it numbers them.
constexpr int kAvailable = 2;
constexpr int kAdd = 3;
constexpr int kChosen = 8;
constexpr int kCancel = 19;

TEST(ChooserWindow, ListsFitTheirColumnsAndTheWindowShowsItsIcon) {
    const char* source = std::getenv("TDP_TEST_SOURCE_DIR");
    AddImageFolder(std::string(source ? source : ".") + "/art");
    ChooserRequest request;
    request.title = "Songs";
    request.icon = "OK.ICO";
    // More columns than a list shows, each caption as long as the lists take.
    for (int i = 0; i < 40; ++i)
        request.offered.push_back({"Additional Information Line Number " + std::to_string(i), i,
                                   "TUN:Field" + std::to_string(i), 0});
    struct Look {
        bool vertical = false, horizontal = true;
    };
    Look available, chosen;
    bool icon = false;
    uitest::RunProgram([&] {
        rt::Start([&] {
            Window* w = uitest::WaitWindow("Report Wizard - Songs");
            if (!w)
                return;
            for (int i = 0; i < 20; ++i)
                uitest::Click(w, kAdd);
            for (int i = 0; i < 20; ++i)
                Yield();
            auto look = [&](int list) {
                auto* view = qobject_cast<QAbstractItemView*>(w->Widget(list));
                EXPECT_NE(view, nullptr) << list;
                return view ? Look{view->verticalScrollBar()->isVisible(),
                                   view->horizontalScrollBar()->isVisible()}
                            : Look{};
            };
            available = look(kAvailable);
            chosen = look(kChosen);
            icon = !w->MainWindow()->windowIcon().isNull();
            uitest::Click(w, kCancel);
        });
        Choice c;
        Browse(request, c);
    });
    // Both lists scroll up and down; neither needs to scroll sideways.
    EXPECT_TRUE(available.vertical);
    EXPECT_TRUE(chosen.vertical);
    EXPECT_FALSE(available.horizontal);
    EXPECT_FALSE(chosen.horizontal);
    EXPECT_TRUE(icon);
}

} // namespace
} // namespace rt::repwiz
