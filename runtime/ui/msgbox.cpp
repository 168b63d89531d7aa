// The on-screen message box, modal to the calling thread only.
#include "runtime/ui/msgbox.h"

#include "runtime/ui/window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <algorithm>

namespace rt {

// Turns a message request into a modal window and returns the result of the button that answers
// it. MessageButtons and MessageText prepare the captions and the text, and ShowMessageBox
// measures both with a window it does not open, lays out the real one and runs its event loop.
// Inside the window buttons go by their number on screen, and the answer is looked up in the
// button list by that number. InstallMessageBoxes connects this to the message handler of the
// program.
std::string MessageText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '|') {
            out += '\n';
        } else if (c == '\r') {
            out += '\n';
            // CR LF counts as one break, so "a\r\nb" gives two lines; a lone LF is copied by the
            // last branch.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A custom list wins over the button flags, and its results are positions counted from 1:
// "Save|Drop|Cancel" gives 1, 2 and 3. An empty piece keeps its place, so "A||B" makes three
// buttons.
std::vector<MessageButton> MessageButtons(const MessageRequest& request) {
    std::vector<MessageButton> out;
    if (!request.custom.empty()) {
        std::size_t start = 0;
        int index = 0;
        for (;;) {
            const std::size_t bar = request.custom.find('|', start);
            out.push_back({request.custom.substr(start, bar == std::string::npos ? std::string::npos
                                                                                 : bar - start),
                           ++index});
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return out;
    }
    // The order of this table is the order on screen, whatever the values of the flags.
    static const std::pair<int, const char*> kStandard[] = {
        {ButtonOk, "OK"},         {ButtonYes, "&Yes"},     {ButtonNo, "&No"},
        {ButtonAbort, "&Abort"},  {ButtonRetry, "&Retry"}, {ButtonIgnore, "&Ignore"},
        {ButtonCancel, "Cancel"}, {ButtonHelp, "&Help"},
    };
    for (auto [value, caption] : kStandard)
        if (request.buttons & value)
            out.push_back({caption, value});
    // The list must not stay empty: ShowMessageBox subtracts 1 from its size and indexes it with
    // the default button.
    if (out.empty())
        out.push_back({"OK", ButtonOk});
    return out;
}

namespace {

// Pixels the window manager needs for the title: it draws it in a font of
// its own that the program cannot ask for, so the desktop's title font is
// taken, bold as most themes draw it, with room for the window's icon and
// three buttons about as wide as the bar is high.
int TitleWidth(const std::string& caption) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics fm(font);
    const int bar = fm.height() + 8;
    // Four bar heights stand for the icon and three buttons: a font 17 pixels high makes a bar of
    // 25, so 116 pixels are added to the caption.
    return fm.horizontalAdvance(QString::fromStdString(caption)) + 4 * bar + 16;
}

} // namespace

int ShowMessageBox(const MessageRequest& request) {
    // Widgets need a QApplication, so without one the default answer is given before any window is
    // built.
    if (Thread() == 0 || !QApplication::instance())
        return DefaultAnswer(request);
    const std::vector<MessageButton> buttons = MessageButtons(request);
    const std::string text = MessageText(request.text);

    // Measure in the box's own dialog units.
    Window probe("", 10, 10);
    const QFontMetrics fm(probe.MainWindow()->font());
    // Text wraps at 300 dialog units; the height of 10000 is just room enough not to limit the
    // measurement.
    const QRect textRect = fm.boundingRect(QRect(0, 0, probe.PixelsX(300), 10000), Qt::TextWordWrap,
                                           QString::fromStdString(text));
    const bool hasIcon = request.icon != Icon::None;
    const int iconW = hasIcon ? 30 : 0;
    const int textW = std::max(probe.UnitsX(textRect.width()) + 4, 40);
    // The icon is 20 units high and starts level with the text, so beside it even a single line
    // gets 22.
    const int textH = std::max(probe.UnitsY(textRect.height()) + 2, hasIcon ? 22 : 10);
    const int buttonW = 50, buttonH = 14, gap = 6;
    // Three buttons take 3 * 50 + 2 * 6 = 162 units.
    const int rowW = int(buttons.size()) * buttonW + int(buttons.size() - 1) * gap;
    // Without a caption the title bar shows the program's name.
    const std::string title = request.caption.empty()
                                  ? QApplication::applicationDisplayName().toStdString()
                                  : request.caption;
    // The widest of text, button row and title decides. A text of 120 units with an icon needs 30
    // + 120 + 14 = 164, two buttons only 106 + 14 = 120.
    const int width =
        std::max({iconW + textW + 14, rowW + 14, probe.UnitsX(TitleWidth(title)) + 1});
    const int height = 7 + textH + 8 + buttonH + 7;

    Window w(request.caption, width, height);
    w.Dialog();
    if (hasIcon) {
        QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
        switch (request.icon) {
        case Icon::Stop:
            sp = QStyle::SP_MessageBoxCritical;
            break;
        case Icon::Question:
            sp = QStyle::SP_MessageBoxQuestion;
            break;
        case Icon::Exclamation:
            sp = QStyle::SP_MessageBoxWarning;
            break;
        default:
            break;
        }
        w.Image(kMessageIconControl, {}, {7, 7, 20, 20});
        if (auto* l = qobject_cast<QLabel*>(w.Widget(kMessageIconControl))) {
            const QIcon icon = QApplication::style()->standardIcon(sp);
            l->setPixmap(icon.pixmap(w.PixelsX(20), w.PixelsY(20)));
        }
    }
    w.String(kMessageTextControl, text, {7 + iconW, 7, textW, textH});
    if (auto* l = qobject_cast<QLabel*>(w.Widget(kMessageTextControl)))
        l->setWordWrap(true);
    int x = (width - rowW) / 2;
    // Stays at the first button when the request names no default or one that is not in the list.
    int defaultNumber = 1;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int number = int(i) + 1;
        w.Button(number, buttons[i].caption, {x, height - 7 - buttonH, buttonW, buttonH});
        x += buttonW + gap;
        if (request.defaultButton != 0 && buttons[i].result == request.defaultButton)
            defaultNumber = number;
    }
    w.SetDefault(defaultNumber);
    w.SetAlert(0, key::Escape);
    // A button's underlined letter typed alone presses it: the box has nothing to type into.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        w.SetAlert(int(i) + 1, key::AnyCharacter);
    // Gives the number of the first button whose caption has the typed letter after its first
    // ampersand, ignoring case, or 0. "OK" and "Cancel" of the standard set have no ampersand, so
    // no letter presses them.
    auto buttonOfLetter = [&](const std::string& typed) {
        const QString letter = QString::fromStdString(typed).toCaseFolded();
        for (std::size_t i = 0; i < buttons.size() && letter.size() == 1; ++i) {
            const QString caption = QString::fromStdString(buttons[i].caption);
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < caption.size() &&
                caption.mid(amp + 1, 1).toCaseFolded() == letter)
                return int(i) + 1;
        }
        return 0;
    };

    // Closing without a button: Cancel when there is one (a custom list's button captioned
    // so), else the default.
    int escape = buttons[defaultNumber - 1].result;
    // The ampersand is dropped before comparing, so the custom list "Save|&Cancel" gives 2 on
    // Escape.
    for (const MessageButton& b : buttons) {
        QString caption = QString::fromStdString(b.caption).remove(QLatin1Char('&'));
        if (request.custom.empty()
                ? b.result == ButtonCancel
                : caption.trimmed().compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0)
            escape = b.result;
    }

    // 0 means not answered yet; no button has that result, since custom ones count from 1 and
    // standard ones are non-zero flags.
    int result = 0;
    w.Open();
    // Posting CloseWindow does not leave the loop: it runs on until Accept has no more events, so
    // further events can arrive after an answer.
    while (auto ev = w.Accept()) {
        switch (ev->event) {
        case Event::OpenWindow:
            w.Select(defaultNumber);
            break;
        case Event::Accepted:
            if (ev->control >= 1 && ev->control <= int(buttons.size())) {
                result = buttons[ev->control - 1].result;
                w.Post(Event::CloseWindow);
            }
            break;
        case Event::AlertKey:
            if (ev->keyCode == key::Escape) {
                result = escape;
                w.Post(Event::CloseWindow);
            } else if (int number = ev->text == " " ? ev->control : buttonOfLetter(ev->text);
                       number >= 1 && number <= int(buttons.size()) && result == 0) {
                // A blank presses the button that has the focus, as it always did.
                result = buttons[number - 1].result;
                w.Post(Event::CloseWindow);
            }
            break;
        case Event::CloseWindow:
        case Event::CloseDown:
            // A pressed button also ends up here through the posted CloseWindow, and its result
            // must not be replaced.
            if (result == 0)
                result = escape;
            break;
        default:
            break;
        }
    }
    return result;
}

void InstallMessageBoxes() {
    // The present handler is only known by setting a new one, so ours goes in first and an earlier
    // one is put back.
    MessageHandler previous = SetMessageHandler(ShowMessageBox);
    if (previous)
        SetMessageHandler(std::move(previous));
}

} // namespace rt
