// rd4tdp
//
// The report designer: prints the catalogue in the current folder (where TDPI starts it)
// through the designs kept in the report engine's files there.
#include "core/start.h"
#include "designer/designer_data.h"
#include "designer/designer_start.h"
#include "runtime/print/fonts.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunedeck Pro Report Designer"));
    rt::AddImageFolder(QApplication::applicationDirPath().toStdString() + "/art");
    rt::print::RegisterFaceSubstitutes();
    return rt::Run([] {
        tdp::ClearDesignerData();
        tdp::DesignerStart();
    });
}
