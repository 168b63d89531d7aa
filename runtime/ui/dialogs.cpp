// Standard dialogs: file, folder, font, colour, printer set-up.
#include "runtime/ui/dialogs.h"

#include "runtime/ui/placement.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_impl.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace rt {

namespace {

ScriptedDialogs*& Active() {
    static ScriptedDialogs* active = nullptr;
    return active;
}

// "All Files|*.*|Text|*.txt;*.text" -> Qt's "All Files (*);;Text (*.txt *.text)".
QString QtFilter(const std::string& filter) {
    QStringList parts = Q(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == "*.*")
                p = "*";
        }
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(' '));
    }
    return out.join(QStringLiteral(";;"));
}

bool IsOpen(Window* w) {
    for (const WindowInfo& i : OpenWindows())
        if (i.window == w)
            return true;
    return false;
}

// Shows the dialog without a nested loop; the thread's own window is held
// still meanwhile, other threads go on. True when the dialog was accepted.
bool Await(QDialog* dialog) {
    Window* top = TopWindow();
    if (top)
        top->SetHeld(true);
    bool done = false;
    int result = QDialog::Rejected;
    QObject::connect(dialog, &QDialog::finished, dialog, [&](int r) {
        result = r;
        done = true;
        detail::Wake();
    });
    dialog->setWindowModality(Qt::NonModal);
    // Placed at its final size, over the window that asks.
    dialog->ensurePolished();
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    Window* owner = OwnerWindow();
    PlaceOver(dialog, owner ? owner->Root() : nullptr);
    dialog->show();
    const Long self = Thread();
    detail::WaitUntil([&] { return done || detail::ClosingDown(self); });
    if (!done)
        dialog->reject();
    QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
    if (top && IsOpen(top)) {
        top->SetHeld(false);
        if (detail::HasKeyboard(dialog) && !top->Held())
            top->impl()->ResumeFocus();
    }
    return result == QDialog::Accepted;
}

std::optional<DialogAnswer> Scripted(DialogKind kind, const std::string& title,
                                     const std::string& value, const std::string& filter = {}) {
    ScriptedDialogs* s = Active();
    if (!s)
        return std::nullopt;
    DialogRequest r{kind, title, value, filter};
    return s->Answer(r);
}

} // namespace

ScriptedDialogs::ScriptedDialogs(std::vector<DialogAnswer> answers)
    : answers_(answers.begin(), answers.end()), previous_(Active()) {
    Active() = this;
}

ScriptedDialogs::~ScriptedDialogs() {
    Active() = previous_;
}

DialogAnswer ScriptedDialogs::Answer(const DialogRequest& r) {
    asked_.push_back(r);
    if (answers_.empty())
        return DialogAnswer{false, {}, 0, 0, false, false};
    DialogAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

namespace detail {
ScriptedDialogs* ActiveScript() {
    return Active();
}
} // namespace detail

bool FileDialog(const std::string& title, std::string& file, const std::string& filter, bool save) {
    if (auto a =
            Scripted(save ? DialogKind::FileSave : DialogKind::FileOpen, title, file, filter)) {
        if (a->ok)
            file = a->value;
        return a->ok;
    }
    if (Thread() == 0)
        return false;
    auto* d = new QFileDialog(nullptr, Q(title));
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!filter.empty())
        d->setNameFilter(QtFilter(filter));
    if (!file.empty())
        d->selectFile(Q(file));
    const bool ok = Await(d);
    if (ok && !d->selectedFiles().isEmpty())
        file = d->selectedFiles().front().toStdString();
    d->deleteLater();
    return ok;
}

bool FolderDialog(const std::string& title, std::string& folder) {
    if (auto a = Scripted(DialogKind::Folder, title, folder)) {
        if (a->ok)
            folder = a->value;
        return a->ok;
    }
    if (Thread() == 0)
        return false;
    auto* d = new QFileDialog(nullptr, Q(title), Q(folder));
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
    const bool ok = Await(d);
    if (ok && !d->selectedFiles().isEmpty())
        folder = d->selectedFiles().front().toStdString();
    d->deleteLater();
    return ok;
}

bool FontDialog(const std::string& title, FontChoice& font) {
    if (auto a = Scripted(DialogKind::Font, title, font.family)) {
        if (a->ok) {
            font.family = a->value;
            font.points = a->number;
            font.colour = a->extra;
            font.bold = a->bold;
            font.italic = a->italic;
        }
        return a->ok;
    }
    if (Thread() == 0)
        return false;
    QFont f(Q(DesignFont(font.family)));
    f.setPointSize(font.points > 0 ? font.points : 8);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    auto* d = new QFontDialog(f);
    d->setWindowTitle(Q(title));
    d->setOption(QFontDialog::DontUseNativeDialog);
    // The colour rides with the font: a button of the dialog changes it.
    int colour = font.colour;
    auto* colourButton = new QPushButton(QObject::tr("&Colour..."), d);
    if (auto* box = d->findChild<QDialogButtonBox*>())
        box->addButton(colourButton, QDialogButtonBox::ActionRole);
    QObject::connect(colourButton, &QPushButton::clicked, d, [&colour, d] {
        auto* c = new QColorDialog(QColor::fromRgb(QRgb(colour)), d);
        c->setOption(QColorDialog::DontUseNativeDialog);
        QObject::connect(c, &QColorDialog::colorSelected, d,
                         [&colour](const QColor& q) { colour = int(q.rgb() & 0xFFFFFF); });
        c->open();
    });
    const bool ok = Await(d);
    if (ok) {
        const QFont chosen = d->selectedFont();
        font.family = chosen.family().toStdString();
        font.points = chosen.pointSize();
        font.bold = chosen.bold();
        font.italic = chosen.italic();
        font.colour = colour;
    }
    d->deleteLater();
    return ok;
}

bool ColourDialog(const std::string& title, int& colour) {
    if (auto a = Scripted(DialogKind::Colour, title, std::to_string(colour))) {
        if (a->ok)
            colour = a->number;
        return a->ok;
    }
    if (Thread() == 0)
        return false;
    auto* d = new QColorDialog(QColor::fromRgb(QRgb(colour)));
    d->setWindowTitle(Q(title));
    d->setOption(QColorDialog::DontUseNativeDialog);
    const bool ok = Await(d);
    if (ok)
        colour = int(d->selectedColor().rgb() & 0xFFFFFF);
    d->deleteLater();
    return ok;
}

// Never destroyed: a static printer would be torn down after the application
// object and the print support it was made with.
QPrinter& ProgramPrinter() {
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool PrinterSetupDialog() {
    QPrinter& printer = ProgramPrinter();
    if (auto a = Scripted(DialogKind::PrinterSetup, "Print Setup",
                          printer.outputFileName().toStdString())) {
        // A file name in the answer stands for choosing to print to that file.
        if (a->ok && !a->value.empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Q(a->value));
        }
        return a->ok;
    }
    if (Thread() == 0)
        return false;
    auto* d = new QPrintDialog(&printer);
    d->setWindowTitle(QObject::tr("Print Setup"));
    // The dialog opens at its smallest, where the printer list shrinks to a few letters: once
    // it is up and holds the names, each list is made wide enough for its longest name
    // ("Print to File (PDF)").
    // Without a file chosen before, the toolkit offers the home folder and the name of the
    // last print; prints go to the current (catalogue) folder and are named when they print.
    const bool fileChosen = !printer.outputFileName().isEmpty();
    QTimer::singleShot(0, d, [d, fileChosen] {
        for (QComboBox* names : d->findChildren<QComboBox*>()) {
            names->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            names->setMinimumWidth(names->sizeHint().width());
        }
        if (auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename")); file && !fileChosen)
            file->setText(QDir::current().filePath(QStringLiteral("print.pdf")));
        d->adjustSize();
    });
    const bool ok = Await(d);
    d->deleteLater();
    return ok;
}

} // namespace rt
