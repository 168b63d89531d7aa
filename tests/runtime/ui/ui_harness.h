// Test harness for window code: one QApplication for the program, and a
// "user" that is just another cooperative thread clicking and typing.
#pragma once

#include "runtime/ui/listmodel.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace uitest {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Lets the other threads run until `ready` holds; fails the test after a
// bounded number of rounds instead of hanging.
inline bool WaitFor(const std::function<bool()>& ready, const char* what = "condition") {
    // Bounded by rounds and by time alike: a slow (instrumented) build needs the time, a
    // round may pass in no time while a timer is still due.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000 || std::chrono::steady_clock::now() - start < std::chrono::seconds(20);
         ++i) {
        if (ready())
            return true;
        rt::Yield();
    }
    ADD_FAILURE() << "timed out waiting for " << what;
    return false;
}

inline rt::Window* Titled(const std::string& title) {
    for (const rt::WindowInfo& i : rt::OpenWindows())
        if (i.title == title)
            return i.window;
    return nullptr;
}

inline rt::Window* WaitWindow(const std::string& title) {
    rt::Window* w = nullptr;
    WaitFor([&] { return (w = Titled(title)) != nullptr; }, title.c_str());
    return w;
}

// The rows a list control of the window shows; -1 when it has none.
inline int RowCount(rt::Window* w, int list) {
    const rt::ListModel* m = w->Model(list);
    return m ? m->rowCount() : -1;
}

// Lets the window's thread take what is queued for the window first (OpenWindow, the focus it
// gains, the list's first selection): a user cannot type into a window before it shows, and
// what those events fill in would overwrite what was typed.
inline void WaitSettled(rt::Window* w) {
    const rt::Long thread = w->OwnerThread();
    WaitFor(
        [w, thread] {
            const auto* q = rt::detail::Queue(thread);
            return !q || std::none_of(q->begin(), q->end(), [w](const rt::detail::Queued& i) {
                return i.window == w;
            });
        },
        "the window's queued events");
}

inline void Click(rt::Window* w, int control) {
    auto* b = qobject_cast<QAbstractButton*>(w->Widget(control));
    ASSERT_NE(b, nullptr) << "control " << control;
    b->click();
}

// Types into an entry as a user would, then leaves it.
inline void Type(rt::Window* w, int control, const std::string& text) {
    WaitSettled(w);
    auto* e = qobject_cast<QLineEdit*>(w->Widget(control));
    ASSERT_NE(e, nullptr) << "control " << control;
    e->setText(QString::fromStdString(text));
    e->setModified(true);
    emit e->editingFinished();
}

// Runs `program` as a whole program (thread 1) and returns Run's code.
inline int RunProgram(std::function<void()> program) {
    App();
    return rt::Run(std::move(program));
}

} // namespace uitest
