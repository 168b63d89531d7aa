// discaide
//
// Looks up the disc whose query text TDPI left in ".\DISCAIDE.INI" in the CD database and
// leaves the entry found in "CDDB_LOG.TXT" (and its category in the INI) for TDPI to read.
// [Default] "AutomaticMode" "Y": the stored server and user, the first of several matches,
// no questions. Otherwise asks for the server and user, and which match to take.
#include "apps/discaide/cddb_client.h"
#include "apps/discaide/match_list.h"
#include "runtime/base/text.h"
#include "runtime/ini/ini.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QSpinBox>
#include <cstdio>

namespace {

// A box of DiscAide's own: a title and a close button, nothing to minimize or maximize.
constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

bool AskServer(discaide::ServerSettings& s) {
    QDialog d(nullptr, kBoxFlags);
    d.setWindowTitle(QStringLiteral("CD Database"));
    auto* form = new QFormLayout(&d);
    // Its natural size, fixed: room for a server's name, the buttons clear of the bottom edge.
    form->setSizeConstraint(QLayout::SetFixedSize);
    form->setVerticalSpacing(d.fontMetrics().height() / 2);
    auto* server = new QLineEdit(QString::fromStdString(s.server));
    server->setMinimumWidth(d.fontMetrics().averageCharWidth() * 32);
    auto* port = new QSpinBox;
    port->setRange(1, 65535);
    port->setValue(s.port);
    auto* user = new QLineEdit(QString::fromStdString(s.user));
    form->addRow(QStringLiteral("&Server:"), server);
    form->addRow(QStringLiteral("&Port:"), port);
    form->addRow(QStringLiteral("&User:"), user);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addItem(new QSpacerItem(0, d.fontMetrics().height() / 2, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return false;
    s.server = server->text().trimmed().toStdString();
    s.port = port->value();
    s.user = user->text().trimmed().toStdString();
    return !s.server.empty();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DiscAide"));
    discaide::Interaction how;
    how.automatic = rt::Upper(rt::GetIni(discaide::kIniFile, "Default", "AutomaticMode")) == "Y";
    how.ask = AskServer;
    how.choose = discaide::ChooseMatch;
    how.report = [&](const std::string& text) {
        std::fprintf(stderr, "discaide: %s\n", text.c_str());
        if (!how.automatic) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("CD Database"),
                            QString::fromStdString(text), QMessageBox::Ok, nullptr, kBoxFlags);
            box.exec();
        }
    };
    return discaide::Lookup(how);
}
