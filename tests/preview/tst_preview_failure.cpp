// A preview whose layout fails: the truncated report stayed open as if it were complete ("Página 14
// de 14" under a normal footer, printable with Ctrl+P), and a failure of the first page was shown
// twice. Whatever fails and whenever it fails, the user gets one message, nothing of the report can
// be paged, printed or searched, and the window closes by itself.
#include "core/Errors.h"
#include "preview/FindBar.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "report/Band.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/DocumentSearch.h"
#include "report/MemoryTable.h"
#include "report/Report.h"
#include "session/ExceptionHook.h"
#include "session/Session.h"
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace korva::report;

namespace {

enum class Failure { ReportStart, DetailEvent, RowRead };

// Rows that stop arriving after a number of moves, as a result set does when its server goes away.
class FailingRows : public MemoryTable {
public:
    using MemoryTable::MemoryTable;
    int failAtMove = -1;
    void next() override
    {
        if (++m_moves == failAtMove)
            throw korva::DatabaseError(QStringLiteral("server closed the connection unexpectedly"));
        MemoryTable::next();
    }

private:
    int m_moves = 0;
};

// 600 rows of 10 mm (28 a page, 22 pages); each row takes a millisecond, so everything after the
// first page is laid out from the event loop (or by a print that finishes the layout).
struct FailingReport {
    Report report;
    DataPipeline pipeline;
    int starts = 0;

    FailingReport(Failure failure, int atRow)
    {
        auto table = std::make_unique<FailingRows>(QStringList{QStringLiteral("NOME")});
        for (int i = 1; i <= 600; ++i)
            table->addRow({QStringLiteral("Linha %1").arg(i)});
        if (failure == Failure::RowRead)
            table->failAtMove = atRow;
        pipeline.setSource(std::move(table));
        report.setDataPipeline(&pipeline);
        report.detail()->setHeightMm(10);
        report.detail()->add<DBText>(QStringLiteral("ppNome"), QStringLiteral("NOME"))->setGeometryMm(0, 1, 80, 6);
        report.setBeforePrint([this, failure] {
            ++starts;
            if (failure == Failure::ReportStart)
                throw korva::DatabaseError(QStringLiteral("relation \"korva.usuario\" does not exist"));
        });
        int printed = 0;
        report.detail()->setBeforePrint([failure, atRow, printed]() mutable {
            if (failure == Failure::DetailEvent && ++printed == atRow)
                throw korva::Error(QStringLiteral("falha no evento da banda"));
            QThread::usleep(1000);
        });
    }
};

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestPreviewFailure : public QObject {
    Q_OBJECT
    korva::Session session;

private slots:
    void init()
    {
        // The message the module shows when no error form is installed yet.
        korva::setExceptionHandler([](std::exception_ptr e) {
            QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Erro"), korva::exceptionMessage(e));
        });
    }
    void cleanup() { korva::clearExceptionHandler(); }

    void oneMessageThenClosed_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("atRow");
        QTest::addColumn<bool>("printAtOnce");
        QTest::addColumn<QString>("message");
        const QString lost = QStringLiteral("server closed the connection unexpectedly");
        QTest::newRow("report start event: before the first page")
            << Failure::ReportStart << 0 << false << QStringLiteral("relation \"korva.usuario\" does not exist");
        QTest::newRow("rows on the first page") << Failure::RowRead << 5 << false << lost;
        QTest::newRow("detail event after the first page")
            << Failure::DetailEvent << 300 << false << QStringLiteral("falha no evento da banda");
        QTest::newRow("rows after the first page") << Failure::RowRead << 300 << false << lost;
        // Ctrl+P as soon as the first page shows: the print lays out the rest, which fails.
        QTest::newRow("rows while a print finishes the layout") << Failure::RowRead << 590 << true << lost;
    }

    void oneMessageThenClosed()
    {
        QFETCH(Failure, failure);
        QFETCH(int, atRow);
        QFETCH(bool, printAtOnce);
        QFETCH(QString, message);
        FailingReport fixture(failure, atRow);
        TF_Preview preview(session);

        QStringList messages;
        int printDialogs = 0;
        bool emptyUnderTheMessage = false;
        bool closedByTest = false;
        const auto watcher = korva::test::onEachModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                // Under the message nothing of the report is left to see or search.
                emptyUnderTheMessage = preview.isVisible() && preview.ppViewer1->pageCount() == 0
                    && !preview.ppViewer1->document() && !preview.findBar()->documentSearch().document();
                box->button(QMessageBox::Ok)->click();
            } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
                ++printDialogs;
                dialog->reject();
            }
        });
        QTimer::singleShot(0, &preview, [&] {
            if (printAtOnce && QTest::qWaitFor([&] { return preview.executed(); }, 5000))
                preview.Imprime1->trigger(); // Ctrl+P
        });
        // After the message the user would try the report: the window must be gone by then.
        QTimer::singleShot(10000, &preview, [&] {
            if (preview.isVisible()) {
                closedByTest = true;
                preview.Imprime1->trigger();
                preview.reject();
            }
        });
        preview.Execute(fixture.report);

        QCOMPARE(messages, QStringList{message});
        QCOMPARE(printDialogs, 0);
        QVERIFY2(!closedByTest, "the preview stayed open after the failure");
        QVERIFY(emptyUnderTheMessage);
        QCOMPARE(fixture.starts, 1); // generated once, reported once
        QCOMPARE(preview.result(), int(QDialog::Rejected));
        QVERIFY(!preview.ppViewer1->isGenerating());
    }
};

QTEST_MAIN(TestPreviewFailure)
#include "tst_preview_failure.moc"
