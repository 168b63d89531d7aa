// tdpi [catalogue-folder]
//
// Runs TDPI on a catalogue folder: the data files live in the current directory, so the
// program changes to the folder given (creating it when it does not exist yet), or stays in
// the current directory when none is given.
#include "apps/tdpi/tdpi_procedures.h"
#include "core/start.h"
#include "runtime/print/fonts.h"
#include "runtime/ui/thread.h"
#include "runtime/ui/window.h"
#include "shell/main_frame.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunedeck Pro"));
    const QStringList args = QApplication::arguments();
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: tdpi [catalogue-folder]\n");
        return 2;
    }
    // The pictures and icons are found beside the program whatever the catalogue folder.
    rt::AddImageFolder(QApplication::applicationDirPath().toStdString() + "/art");
    if (args.size() == 2) {
        const std::filesystem::path folder = args[1].toStdString();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::current_path(folder, ec);
        if (ec) {
            std::fprintf(stderr, "tdpi: cannot use the catalogue folder %s: %s\n", folder.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    // Every procedure of the program, registered before anything can call one.
    tdp::RegisterTdpiProcedures();
    rt::print::RegisterFaceSubstitutes();
    tdp::SetMainHook(tdp::Main);
    const int code = rt::Run([] {
        tdp::InitGlobalData(false);
        tdp::CatalogueStart();
        tdp::InitGlobalData(true);
    });
    return code;
}
