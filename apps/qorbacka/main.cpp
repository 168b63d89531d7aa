// qorbacka ["file list" ...]
//
// The backup assistant: a general zip archive manager. Its first argument, when there is one,
// names the files to remind the user to back up; the quick backup program hands on its own.
#include "backup/backup_frame.h"
#include "backup/qorback_window.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QORBackA"));
    rt::AddImageFolder(QApplication::applicationDirPath().toStdString() + "/art");
    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments().mid(1))
        args.push_back(a.toStdString());
    tdp::SetCommandArguments(std::move(args));
    return rt::Run(tdp::QORBackAMain);
}
