// qorback ["file list" ...]
//
// The quick backup program: backs up every data file ("*.TPS") of the current folder into one
// zip archive, or restores them from one. Its arguments are only handed on to the backup
// assistant.
#include "backup/qorback_window.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QORBack"));
    rt::AddImageFolder(QApplication::applicationDirPath().toStdString() + "/art");
    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments().mid(1))
        args.push_back(a.toStdString());
    tdp::SetCommandArguments(std::move(args));
    return rt::Run(tdp::QORBackMain);
}
