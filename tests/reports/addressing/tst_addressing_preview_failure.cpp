// The addressing report on a copy of the database whose detail table was renamed, on SQLite
// (tst_addressing_preview_failure) and on PostgreSQL (tst_addressing_preview_failure_pg): Visualiza
// showed the same error twice and then left a header-only "Página 1 de 1" open that printed, as if
// it were the report. One click, one message; the preview closes and is released; Imprime prints
// nothing; once the table is back the same screen previews (or prints) the report again.
#include "AddressingFixture.h"

#include "core/Errors.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/ExceptionHook.h"
#include "support/ModalDriver.h"
#include "support/TestSession.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using korva::test::ScratchDatabase;

class AddressingPreviewFailureTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        QVERIFY(m_dir.isValid());
        // A plain message box stands for the module's error form: one box per failure handed to it.
        korva::setExceptionHandler([](std::exception_ptr e) {
            QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Erro"), korva::exceptionMessage(e));
        });
    }
    void cleanupTestCase() { korva::clearExceptionHandler(); }

    void renamedDetailTable_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("Visualiza") << false;
        QTest::newRow("Imprime") << true;
    }

    void renamedDetailTable()
    {
        QFETCH(bool, print);
        ScratchDatabase host(korva::test::testBackend(), QStringLiteral("tst_addr_preview_failure"));
        korva::test::insertAddressingFixture(host);
        auto session = korva::test::adoptedSession(host.connectionName());
        TF_PesquisaGlobal5Report lookup(*session);
        TF_REnderecamentoProduto screen(*session, lookup);
        QPointer<TF_Preview> preview;
        int previews = 0;
        screen.setPreviewCreated([&](TF_Preview* shown) {
            preview = shown;
            ++previews;
        });
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        host.exec(QStringLiteral("ALTER TABLE korva_pcp.lote_entrada RENAME TO lote_entrada_antiga"));

        const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        QStringList messages;
        int printDialogs = 0;
        bool previewStayed = false;
        int pages = 0;
        const auto watch = [&] {
            return korva::test::onEachModal([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    messages << box->text();
                    box->button(QMessageBox::Ok)->click();
                } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
                    // The printer chosen is a file, so that whatever is printed can be seen.
                    ++printDialogs;
                    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                    QVERIFY(printers && file);
                    printers->setCurrentIndex(printers->count() - 1);
                    file->setText(pdf);
                    dialog->accept();
                } else if (auto* shown = qobject_cast<TF_Preview*>(modal)) {
                    // A failed preview closes by itself: one still open well after has stayed. A
                    // good one is read to its end and closed once its first page shows.
                    QTimer::singleShot(5000, shown, [&previewStayed, shown] {
                        previewStayed = true;
                        shown->reject();
                    });
                    auto* poll = new QTimer(shown);
                    QObject::connect(poll, &QTimer::timeout, shown, [&pages, shown] {
                        if (shown->ppViewer1->pageCount() == 0)
                            return;
                        shown->ppViewer1->finishGeneration();
                        pages = shown->ppViewer1->pageCount();
                        shown->B_Sair->click();
                    });
                    poll->start(20);
                }
            });
        };

        auto watcher = watch();
        (print ? screen.B_Imprime : screen.B_Visualiza)->click();
        watcher.reset();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QLatin1String("lote_entrada"), Qt::CaseInsensitive),
                 qPrintable(messages.first()));
        QVERIFY2(!previewStayed, "the preview stayed open after the failure");
        QCOMPARE(pages, 0);
        QVERIFY(preview.isNull()); // released
        QCOMPARE(previews, print ? 0 : 1);
        QCOMPARE(printDialogs, print ? 1 : 0);
        QVERIFY(!QFile::exists(pdf));

        // The table is back: the same screen prints (a file, now) and previews the whole report.
        host.exec(QStringLiteral("ALTER TABLE korva_pcp.lote_entrada_antiga RENAME TO lote_entrada"));
        messages.clear();
        watcher = watch();
        (print ? screen.B_Imprime : screen.B_Visualiza)->click();
        watcher.reset();
        QCOMPARE(messages, QStringList());
        QVERIFY(!previewStayed);
        if (print) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.read(5), QByteArray("%PDF-"));
        } else {
            QVERIFY(pages >= 1);
        }
        QVERIFY(preview.isNull());
    }
};

QTEST_MAIN(AddressingPreviewFailureTest)
#include "tst_addressing_preview_failure.moc"
