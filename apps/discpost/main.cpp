// discpost
//
// Delivers the CD-database submission that TDPI's submission wizard left in
// the current folder (".\discaide.ini" and "cddbsubm.txt") by mail, then
// ends. Takes no arguments; always ends with exit code 0.
#include "mailer/submit_form.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DiscPost"));
    // The dialog's icon is found beside the program whatever the current folder.
    rt::AddImageFolder(QApplication::applicationDirPath().toStdString() + "/art");
    rt::Run([] { tdp::CDDBSubmit(); });
    return 0;
}
