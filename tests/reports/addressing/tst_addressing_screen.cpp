// The addressing screen, on SQLite (tst_addressing_screen) and on PostgreSQL (tst_addressing_screen_pg):
// what the user sees when it opens (placement, captions, focus and Tab), the exit validations with
// their messages and after-states, large codes, the lookups (statement given to the dialog, the
// picked code written and validated at once, cancel), F3, and the report buttons (validation first,
// preview released, print dialog reached from Imprime).
#include "AddressingFixture.h"

#include "controls/TNumEdit.h"
#include "core/Errors.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "report/Document.h"
#include "report/Report.h"
#include "reports/addressing/AddressingReport.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/ExceptionHook.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/ModalDriver.h"
#include "support/ScratchSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace korva;
using korva::test::ScratchDatabase;

namespace {

// Message boxes are recorded and closed with OK; any other modal window goes to the driver's onWindow,
// which must close it (one still open long after is closed, so that a failing test cannot hang).
korva::test::ModalDriver::Options answeringMessageBoxes()
{
    auto options = korva::test::ModalDriver::answering(QMessageBox::Ok);
    options.closeLeftOpenAfterMs = 2000;
    return options;
}

} // namespace

class AddressingScreenTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT

private:
    std::unique_ptr<TF_PesquisaGlobal5Report> lookup;
    std::unique_ptr<TF_REnderecamentoProduto> screen;
    QPointer<TF_Preview> previewShown;
    QStringList failures;

    // A fresh fixture database for each test: some add rows of their own.
    void useFixture()
    {
        openScratch(korva::test::testBackend(), QStringLiteral("tst_addr_screen"));
        korva::test::insertAddressingFixture(*host);
    }

    void openScreen()
    {
        lookup = std::make_unique<TF_PesquisaGlobal5Report>(*session);
        screen = std::make_unique<TF_REnderecamentoProduto>(*session, *lookup);
        screen->setPreviewCreated([this](TF_Preview* preview) { previewShown = preview; });
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        korva::setExceptionHandler([this](std::exception_ptr e) { failures << korva::exceptionMessage(e); });
    }

    void cleanupTestCase() { korva::clearExceptionHandler(); }

    void init() { failures.clear(); }

    void cleanup()
    {
        screen.reset();
        lookup.reset();
        closeScratch();
    }

    // What the user sees when the screen opens: the window centred and wholly on the screen, both
    // filters meaning "all", each caption whole and on the line of its field, the name labels beside
    // the magnifiers, the focus in the warehouse field and Tab going on to the chamber field.
    void atOpen()
    {
        useFixture();
        openScreen();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Endereçamento de Produtos"));
        const QRect available = screen->screen()->availableGeometry();
        QVERIFY2(available.contains(screen->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(screen->x())
                                .arg(screen->y())
                                .arg(screen->width())
                                .arg(screen->height())));
        QVERIFY((screen->frameGeometry().center() - available.center()).manhattanLength() <= 3);

        QCOMPARE(screen->edtAlmoxarifado->text(), QStringLiteral("0"));
        QCOMPARE(screen->edtCamara->text(), QStringLiteral("0"));
        QCOMPARE(screen->lblAlmoxarifado->text(), QStringLiteral("<Todos>"));
        QCOMPARE(screen->lblCamara->text(), QStringLiteral("<Todas>"));

        struct Line {
            QLabel* caption;
            TNumEdit* field;
            QToolButton* lookup;
            QLabel* name;
        };
        for (const Line& line :
             {Line{screen->Label2, screen->edtAlmoxarifado, screen->b_Almoxarifado, screen->lblAlmoxarifado},
              Line{screen->Label1, screen->edtCamara, screen->b_Camara, screen->lblCamara}}) {
            const QString what = line.caption->text();
            QVERIFY2(line.caption->isVisible() && line.field->isVisible() && line.lookup->isVisible()
                         && line.name->isVisible(),
                     qPrintable(what));
            // Whole: neither the caption nor the name is cut by its own box or by the window's edge.
            QVERIFY2(line.caption->sizeHint().width() <= line.caption->width(), qPrintable(what));
            QVERIFY2(line.caption->sizeHint().height() <= line.caption->height(), qPrintable(what));
            QVERIFY2(line.name->sizeHint().width() <= line.name->width(), qPrintable(what));
            QVERIFY2(line.caption->x() >= 0 && line.name->geometry().right() < screen->width(), qPrintable(what));
            // Left to right on one line: caption, field, magnifier, name.
            QVERIFY2(line.caption->geometry().right() < line.field->x(), qPrintable(what));
            QVERIFY2(line.field->geometry().right() <= line.lookup->x(), qPrintable(what));
            QVERIFY2(line.lookup->geometry().right() < line.name->x(), qPrintable(what));
            const int fieldMiddle = line.field->geometry().center().y();
            for (QWidget* w : {static_cast<QWidget*>(line.caption), static_cast<QWidget*>(line.lookup),
                               static_cast<QWidget*>(line.name)})
                QVERIFY2(qAbs(w->geometry().center().y() - fieldMiddle) <= 3,
                         qPrintable(what + QLatin1Char(' ') + w->objectName()));
        }
        // The chamber line is under the warehouse line; both captions end at the same place.
        QVERIFY(screen->edtCamara->y() >= screen->edtAlmoxarifado->geometry().bottom());
        QCOMPARE(screen->Label1->geometry().right(), screen->Label2->geometry().right());

        // Thousands are grouped in the chamber field only, once the focus has left it.
        {
            const QLocale previous;
            QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
            const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
            screen->edtAlmoxarifado->setValue(1234);
            screen->edtCamara->setValue(1234);
            QCOMPARE(screen->edtAlmoxarifado->unfocusedText(), QStringLiteral("1234"));
            QCOMPARE(screen->edtCamara->unfocusedText(), QStringLiteral("1.234"));
        }
        screen->edtAlmoxarifado->setValue(0);
        screen->edtCamara->setValue(0);

        // The warehouse field has the focus; Tab goes to the chamber field, passing over the magnifier.
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen->edtAlmoxarifado));
        QTest::keyClick(screen->edtAlmoxarifado, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen->edtCamara));
        QCOMPARE(failures, QStringList());
    }

    void exitValidation_data()
    {
        QTest::addColumn<bool>("chamberField");
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("chamber");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("valueAfter");
        QTest::addColumn<QString>("labelAfter");
        const QString badWarehouse = QStringLiteral("Almoxarifado inválido ou não cadastrado no Sistema!");
        const QString badChamber = QStringLiteral("Câmara inválida ou não cadastrada no Sistema!");
        QTest::newRow("warehouse 0") << false << 0.0 << 0.0 << QString() << 0.0 << QStringLiteral("<Todos>");
        QTest::newRow("warehouse found") << false << 9.0 << 0.0 << QString() << 9.0 << QStringLiteral("Ânfora");
        QTest::newRow("warehouse unknown: emptied")
            << false << 99.0 << 0.0 << badWarehouse << 0.0 << QStringLiteral("<Todos>");
        QTest::newRow("chamber 0") << true << 5.0 << 0.0 << QString() << 0.0 << QStringLiteral("<Todas>");
        QTest::newRow("chamber of the warehouse")
            << true << 5.0 << 10.0 << QString() << 10.0 << QStringLiteral("Câmara Fria 1");
        QTest::newRow("chamber of another warehouse: kept")
            << true << 5.0 << 30.0 << badChamber << 30.0 << QStringLiteral("<Todas>");
        QTest::newRow("chamber of any warehouse")
            << true << 0.0 << 30.0 << QString() << 30.0 << QStringLiteral("Túnel");
        QTest::newRow("chamber with inactive addresses only")
            << true << 9.0 << 40.0 << QString() << 40.0 << QStringLiteral("Vazia");
    }

    void exitValidation()
    {
        QFETCH(bool, chamberField);
        QFETCH(double, warehouse);
        QFETCH(double, chamber);
        QFETCH(QString, message);
        QFETCH(double, valueAfter);
        QFETCH(QString, labelAfter);
        useFixture();
        openScreen();
        screen->edtAlmoxarifado->setValue(warehouse);
        screen->edtCamara->setValue(chamber);
        korva::test::ModalDriver driver({}, answeringMessageBoxes());
        TNumEdit* field = chamberField ? screen->edtCamara : screen->edtAlmoxarifado;
        QLabel* label = chamberField ? screen->lblCamara : screen->lblAlmoxarifado;
        if (chamberField)
            screen->edtCamaraExit(field);
        else
            screen->edtAlmoxarifadoExit(field);
        QCOMPARE(failures, QStringList());
        QCOMPARE(driver.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(field->valueAsDouble(), valueAfter);
        QCOMPARE(label->text(), labelAfter);
        if (!message.isEmpty())
            QCOMPARE(screen->focusWidget(), static_cast<QWidget*>(field));
    }

    // Codes are sent as numbers of the code columns' type: six digits used to reach PostgreSQL as
    // "1E+05", and a code beyond the column's range is simply not registered, as on SQLite.
    void largeCodes_data()
    {
        QTest::addColumn<bool>("chamberField");
        QTest::addColumn<double>("code");
        QTest::addColumn<QString>("labelAfter");
        const QString warehouseName = QStringLiteral("Grande");
        const QString chamberName = QStringLiteral("Câmara Grande");
        QTest::newRow("warehouse 100000") << false << 100000.0 << warehouseName;
        QTest::newRow("warehouse 100001 unknown") << false << 100001.0 << QStringLiteral("<Todos>");
        QTest::newRow("warehouse 2^31") << false << 2147483648.0 << QStringLiteral("<Todos>");
        QTest::newRow("warehouse 1e15") << false << 1e15 << QStringLiteral("<Todos>");
        QTest::newRow("chamber 1000000") << true << 1000000.0 << chamberName;
        QTest::newRow("chamber 2^31") << true << 2147483648.0 << QStringLiteral("<Todas>");
    }

    void largeCodes()
    {
        QFETCH(bool, chamberField);
        QFETCH(double, code);
        QFETCH(QString, labelAfter);
        useFixture();
        host->exec(QStringLiteral(
            "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, ativo) VALUES (100000, 'Grande', 1)"));
        host->exec(
            QStringLiteral("INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao, numero_camara, ativo) "
                           "VALUES (50, 1000000, 'Câmara Grande', 5, 1)"));
        host->exec(QStringLiteral("INSERT INTO korva_mat.endereco_almoxarifado "
                                  "(id_endereco_almoxarifado, id_camara, codigo_almoxarifado, busca, descricao, ativo) "
                                  "VALUES (50, 50, 100000, 'G01', 'G-01', 1)"));
        openScreen();
        korva::test::ModalDriver driver({}, answeringMessageBoxes());
        if (chamberField) {
            screen->edtCamara->setValue(code);
            screen->edtCamaraExit(screen->edtCamara);
        } else {
            screen->edtAlmoxarifado->setValue(code);
            screen->edtAlmoxarifadoExit(screen->edtAlmoxarifado);
        }
        QCOMPARE(failures, QStringList());
        const bool found = !labelAfter.startsWith(QLatin1Char('<'));
        const QString warning = chamberField ? QStringLiteral("Câmara inválida ou não cadastrada no Sistema!")
                                             : QStringLiteral("Almoxarifado inválido ou não cadastrado no Sistema!");
        QCOMPARE(driver.texts, found ? QStringList() : QStringList{warning});
        QCOMPARE((chamberField ? screen->lblCamara : screen->lblAlmoxarifado)->text(), labelAfter);
    }

    // The warehouse lookup gives the dialog its statement; the first row (by name) is picked, its
    // code written into the field and validated at once; cancel changes nothing.
    void warehouseLookup()
    {
        useFixture();
        openScreen();
        QWidget* shown = nullptr;
        {
            korva::test::ModalDriver driver({}, answeringMessageBoxes());
            QString statement;
            driver.onWindow = [&](QWidget* dialog) {
                shown = dialog;
                statement = lookup->parametrosPesquisa.Sql;
                lookup->B_OK->click();
            };
            screen->b_Almoxarifado->click();
            QCOMPARE(failures, QStringList());
            QCOMPARE(shown, static_cast<QWidget*>(lookup.get()));
            QCOMPARE(statement,
                     QStringLiteral("SELECT codigo_almoxarifado \"Código\", nome \"Nome\" , ativo FROM "
                                    "korva_mat.almoxarifado order by nome"));
            QCOMPARE(screen->edtAlmoxarifado->valueAsDouble(), 5.0);
            QCOMPARE(screen->lblAlmoxarifado->text(), QStringLiteral("Central"));
        }
        // A driver per opening: the dialog is the same window each time.
        {
            korva::test::ModalDriver driver({}, answeringMessageBoxes());
            driver.onWindow = [&](QWidget*) { lookup->B_Cancela->click(); };
            screen->edtAlmoxarifado->setValue(9);
            screen->b_Almoxarifado->click();
            QCOMPARE(screen->edtAlmoxarifado->valueAsDouble(), 9.0);
            QCOMPARE(screen->lblAlmoxarifado->text(), QStringLiteral("Central"));
            QCOMPARE(failures, QStringList());
        }
        // F3 in the warehouse field opens the same lookup.
        {
            korva::test::ModalDriver driver({}, answeringMessageBoxes());
            shown = nullptr;
            driver.onWindow = [&](QWidget* dialog) {
                shown = dialog;
                lookup->B_Cancela->click();
            };
            screen->edtAlmoxarifado->setFocus();
            QTest::keyClick(screen->edtAlmoxarifado, Qt::Key_F3);
            QCOMPARE(shown, static_cast<QWidget*>(lookup.get()));
            QCOMPARE(screen->edtAlmoxarifado->valueAsDouble(), 9.0);
            QCOMPARE(failures, QStringList());
        }
    }

    // F3 in the chamber field (whatever the modifiers) opens the chamber lookup restricted to the
    // warehouse in the field, the code written as a plain numeral whatever the locale.
    void chamberLookupByF3()
    {
        useFixture();
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        openScreen();
        screen->edtAlmoxarifado->setValue(5);
        korva::test::ModalDriver driver({}, answeringMessageBoxes());
        QString statement;
        int rows = -1;
        driver.onWindow = [&](QWidget*) {
            statement = lookup->parametrosPesquisa.Sql;
            rows = lookup->Query->fetchedRowCount();
            lookup->B_OK->click();
        };
        screen->edtCamara->setFocus();
        QTest::keyClick(screen->edtCamara, Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(failures, QStringList());
        QVERIFY2(statement.contains(QLatin1String("CASE WHEN 5 = 0 THEN E.CODIGO_ALMOXARIFADO ELSE 5 END")),
                 qPrintable(statement));
        QCOMPARE(rows, 2);
        QCOMPARE(screen->edtCamara->valueAsDouble(), 10.0);
        QCOMPARE(screen->lblCamara->text(), QStringLiteral("Câmara Fria 1"));
        QCOMPARE(screen->edtCamara->text(), QStringLiteral("10")); // the key itself was not consumed
    }

    // Visualiza while a refused warehouse code is being edited: the message first, the field empties,
    // then the preview of every warehouse; the preview window is released afterwards.
    void previewAfterValidation()
    {
        useFixture();
        openScreen();
        screen->activateWindow();
        screen->edtAlmoxarifado->setFocus();
        QTest::keyClicks(screen->edtAlmoxarifado, QStringLiteral("99"));
        korva::test::ModalDriver driver({}, answeringMessageBoxes());
        QStringList previewTexts;
        QObject* previewOwner = nullptr;
        driver.onWindow = [&](QWidget* dialog) {
            auto* preview = qobject_cast<TF_Preview*>(dialog);
            QVERIFY(preview);
            QCOMPARE(preview, previewShown.data());
            previewOwner = preview->parent();
            preview->ppViewer1->finishGeneration();
            previewTexts = preview->ppViewer1->document()->textLines(0);
            preview->B_Sair->click();
        };
        screen->B_Visualiza->click();
        QCOMPARE(failures, QStringList());
        QCOMPARE(driver.texts, QStringList{QStringLiteral("Almoxarifado inválido ou não cadastrado no Sistema!")});
        QCOMPARE(screen->edtAlmoxarifado->valueAsDouble(), 0.0);
        QCOMPARE(previewOwner, static_cast<QObject*>(screen.get()));
        QVERIFY2(previewTexts.join(QLatin1Char('\n')).contains(QLatin1String("<Todos>")),
                 qPrintable(previewTexts.join('\n')));
        QVERIFY(previewShown.isNull());
        QVERIFY(!screen->report()->Q_Relatorio->isOpen());
    }

    // Imprime reaches the same handler, on the printer device, through the print dialog (cancelled).
    void printGoesThroughThePrintDialog()
    {
        useFixture();
        openScreen();
        korva::test::ModalDriver driver({}, answeringMessageBoxes());
        bool printDialogShown = false;
        driver.onWindow = [&](QWidget* dialog) {
            printDialogShown = qobject_cast<QPrintDialog*>(dialog) != nullptr;
            qobject_cast<QDialog*>(dialog)->reject();
        };
        screen->B_Imprime->click();
        QCOMPARE(failures, QStringList());
        QVERIFY(printDialogShown);
        QCOMPARE(screen->report()->ppReport1->deviceType(), QStringLiteral("Printer"));
        QVERIFY(screen->report()->ppReport1->allowPrintToFile());
        QVERIFY(!screen->report()->Q_Relatorio->isOpen());
    }
};

QTEST_MAIN(AddressingScreenTest)
#include "tst_addressing_screen.moc"
