// The list of matches to pick from (match_list.h).
#include "apps/discaide/match_list.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace discaide {

// Shows the matches in a modal dialog and returns the chosen row; rows are added in the order of
// the vector, so a row number is also an index into it.
int ChooseMatch(const std::vector<Match>& matches) {
    // A dialog: nothing to minimize; the list may be made larger.
    QDialog d(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    d.setWindowTitle(QStringLiteral("CD Database"));
    auto* layout = new QVBoxLayout(&d);
    auto* label = new QLabel(QStringLiteral("&Matches:"));
    auto* list = new QListWidget;
    label->setBuddy(list);
    for (const Match& m : matches)
        list->addItem(QString::fromStdString(m.category + "  " + m.title));
    // With a row selected from the start, pressing OK at once returns 0, the first match.
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return -1;
    // Without a current row, as with an empty list, this is -1, which Lookup treats like a cancel.
    return list->currentRow();
}

} // namespace discaide
