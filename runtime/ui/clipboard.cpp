// Clipboard text, and the edit actions of the frame's Edit menu on the
// focused control.
#include "runtime/base/text.h"
#include "runtime/ui/window_impl.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace rt {

// Reads and sets the clipboard's text, and passes cut, copy and paste on to the text widget that
// has the focus. The edit actions share OnFocused, which does nothing when the focus is elsewhere.
std::string ClipboardText() {
    const QString t = QGuiApplication::clipboard()->text();
    return S(t);
}

void SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(Q(FromOutsideText(text)));
}

namespace {
// F must accept both editor types, hence the callers' generic lambdas. A combo box counts only
// when editable, since its lineEdit() is null otherwise.
template <class F> void OnFocused(F f) {
    QWidget* w = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        f(e);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        f(t);
    else if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit())
        f(cb->lineEdit());
}
} // namespace

void EditCut() {
    OnFocused([](auto* e) { e->cut(); });
}
void EditCopy() {
    OnFocused([](auto* e) { e->copy(); });
}
void EditPaste() {
    OnFocused([](auto* e) { e->paste(); });
}

} // namespace rt
