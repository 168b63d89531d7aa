// The bell and the busy cursor.
#include "runtime/ui/window.h"

#include <QApplication>

namespace rt {

namespace {
int g_beeps = 0;
} // namespace

void Beep() {
    ++g_beeps;
    QApplication::beep();
}

int Beeps() {
    return g_beeps;
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace rt
