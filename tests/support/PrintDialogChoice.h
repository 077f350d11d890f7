#pragma once

// Filling in Qt's print dialog as a user does: the printer from the list, the pages, the copies, the
// sides; then its Print button.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace korva::test {

struct PrintChoice {
    QString printer;
    int fromPage = 0; // 0: every page
    int toPage = 0;
    int copies = 1;
    bool collate = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    // Runs with the dialog filled in, right before Print is pressed.
    std::function<void()> beforePrint;
};

// Fills the dialog; returns false (and leaves the dialog open) when one of its controls is missing.
inline bool fillPrintDialog(QWidget* dialog, const PrintChoice& choice)
{
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* pagesFrom = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
    auto* every = dialog->findChild<QRadioButton*>(QStringLiteral("printAll"));
    auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
    auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
    auto* collate = dialog->findChild<QCheckBox*>(QStringLiteral("collate"));
    const char* sides = choice.duplex == QPrinter::DuplexLongSide ? "duplexLong"
        : choice.duplex == QPrinter::DuplexShortSide              ? "duplexShort"
                                                                  : "noDuplex";
    auto* duplex = dialog->findChild<QRadioButton*>(QLatin1String(sides));
    if (!printers || !pagesFrom || !every || !from || !to || !copies || !collate || !duplex)
        return false;
    const int index = printers->findText(choice.printer);
    if (index < 0)
        return false;
    printers->setCurrentIndex(index);
    if (choice.fromPage > 0) {
        pagesFrom->setChecked(true);
        to->setValue(choice.toPage);
        from->setValue(choice.fromPage);
        to->setValue(choice.toPage);
    } else {
        every->setChecked(true);
    }
    copies->setValue(choice.copies);
    collate->setChecked(choice.collate);
    duplex->setChecked(true);
    return true;
}

// Fills the dialog and presses Print; a dialog that cannot be filled is cancelled, and false returned.
inline bool choosePrint(QWidget* dialog, const PrintChoice& choice)
{
    if (!fillPrintDialog(dialog, choice)) {
        qobject_cast<QDialog*>(dialog)->reject();
        return false;
    }
    if (choice.beforePrint)
        choice.beforePrint();
    const auto buttons = dialog->findChildren<QDialogButtonBox*>();
    for (QDialogButtonBox* box : buttons)
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                b->click();
                return true;
            }
    qobject_cast<QDialog*>(dialog)->reject();
    return false;
}

} // namespace korva::test
