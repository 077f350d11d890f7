#include "core/Errors.h"
#include "preview/ReportViewer.h"
#include "report/Band.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/Document.h"
#include "report/MemoryTable.h"
#include "report/Report.h"
#include "session/ExceptionHook.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace korva::report;

namespace {

// 600 rows of 10 mm on A4 (28 rows a page): 22 pages. Each row costs half a millisecond, so the
// layout takes longer than the first slice and the rest arrives from the event loop.
struct SlowReport {
    Report report;
    DataPipeline pipeline;
    int rowsPrinted = 0;
    int failAtRow = -1;

    SlowReport()
    {
        auto rows = std::make_unique<MemoryTable>(QStringList{QStringLiteral("N")});
        for (int i = 1; i <= 600; ++i)
            rows->addRow({i});
        pipeline.setSource(std::move(rows));
        report.setDataPipeline(&pipeline);
        report.detail()->setHeightMm(10);
        report.detail()->add<DBText>(QStringLiteral("ppN"), QStringLiteral("N"))->setGeometryMm(0, 1, 30, 6);
        report.detail()->setBeforePrint([this] {
            if (++rowsPrinted == failAtRow)
                throw korva::DatabaseError(QStringLiteral("conexão perdida"));
            QThread::usleep(500);
        });
    }
};

} // namespace

class TestViewer : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportViewer> viewer;

private slots:
    void init()
    {
        viewer = std::make_unique<ReportViewer>();
        viewer->resize(600, 500);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
    }
    void cleanup()
    {
        viewer.reset();
        korva::clearExceptionHandler();
    }

    void firstPageAtOnceRestLater()
    {
        SlowReport fixture;
        const int total = fixture.report.generate()->pageCount();
        QCOMPARE(total, 22);
        fixture.rowsPrinted = 0;

        viewer->setReport(&fixture.report);
        QSignalSpy finished(viewer.get(), &ReportViewer::generationFinished);
        viewer->generate();
        QCOMPARE(viewer->absolutePageNo(), 1);
        QVERIFY(viewer->isGenerating());
        QVERIFY(viewer->pageCount() < total);
        QVERIFY(viewer->statusText().startsWith(QStringLiteral("Gerando página")));

        // A page not laid out yet: the viewer follows on to it as it arrives.
        viewer->gotoPage(15);
        QVERIFY(viewer->absolutePageNo() <= 15);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(viewer->pageCount(), total);
        QCOMPARE(viewer->absolutePageNo(), 15);
        QCOMPARE(viewer->statusText(), QStringLiteral("Página 15 de 22"));
    }

    // Rows already on their way (a statement running at the server): a view not painted yet is painted
    // first and lays out the first page right after; a view already painted lays it out at once.
    void firstPageAfterTheFirstPaintWhenRowsAreUnderway()
    {
        SlowReport fixture;
        fixture.report.setRowsUnderway([] { return true; });
        ReportViewer fresh;
        fresh.resize(600, 500);
        fresh.setReport(&fixture.report);
        fresh.show();
        QSignalSpy painted(&fresh, &ReportViewer::firstPagePainted);
        fresh.generate();
        QCOMPARE(fixture.rowsPrinted, 0);
        QCOMPARE(fresh.pageCount(), 0);
        QTRY_COMPARE(painted.size(), 1);
        QVERIFY(fresh.pageCount() >= 1);
        QCOMPARE(fresh.absolutePageNo(), 1);
        fresh.stopGeneration();

        fixture.rowsPrinted = 0;
        viewer->setReport(&fixture.report);
        viewer->generate();
        QVERIFY(fixture.rowsPrinted > 0);
        QVERIFY(viewer->pageCount() >= 1);
    }

    void lastPageWhileGeneratingEndsOnTheLastPage()
    {
        SlowReport fixture;
        viewer->setReport(&fixture.report);
        viewer->generate();
        QVERIFY(viewer->isGenerating());
        viewer->lastPage();
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->isGenerating(), 20000);
        QCOMPARE(viewer->absolutePageNo(), 22);
    }

    void outOfRangePagesClamp()
    {
        SlowReport fixture;
        viewer->setDocument(fixture.report.generate());
        QSignalSpy changes(viewer.get(), &ReportViewer::pageChanged);
        viewer->gotoPage(999);
        QCOMPARE(viewer->absolutePageNo(), 22);
        viewer->gotoPage(-5);
        QCOMPARE(viewer->absolutePageNo(), 1);
        viewer->priorPage();
        QCOMPARE(viewer->absolutePageNo(), 1);
        // Every go-to reports the page reached, also when it did not move.
        QCOMPARE(changes.size(), 3);
    }

    void stoppingKeepsThePagesMadeSoFar()
    {
        SlowReport fixture;
        viewer->setReport(&fixture.report);
        viewer->generate();
        QVERIFY(viewer->isGenerating());
        viewer->stopGeneration();
        QVERIFY(!viewer->isGenerating());
        const int pages = viewer->pageCount();
        QVERIFY(pages >= 1 && pages < 22);
        QCOMPARE(viewer->statusText(), QStringLiteral("Página 1 de %1").arg(pages));
        QTest::qWait(50);
        QCOMPARE(viewer->pageCount(), pages);
    }

    // A failure in a later slice goes to the application handler (nothing watches this viewer) and
    // ends the layout cleanly. The pages made before it used to stay, as "Página 14 de 14", for a
    // report of 22: they are dropped.
    void laterFailureReachesTheHandler()
    {
        SlowReport fixture;
        fixture.failAtRow = 400;
        QStringList errors;
        korva::setExceptionHandler([&](std::exception_ptr e) { errors << korva::exceptionMessage(e); });
        viewer->setReport(&fixture.report);
        viewer->generate();
        QVERIFY(viewer->pageCount() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->isGenerating(), 20000);
        QCOMPARE(errors, QStringList{QStringLiteral("conexão perdida")});
        QVERIFY(!viewer->document());
        QCOMPARE(viewer->pageCount(), 0);
        QCOMPARE(viewer->statusText(), QString());
        viewer->lastPage();
        QCOMPARE(viewer->absolutePageNo(), 0);
    }

    void hidingStopsTheLayout()
    {
        SlowReport fixture;
        viewer->setReport(&fixture.report);
        viewer->generate();
        QVERIFY(viewer->isGenerating());
        viewer->hide();
        QVERIFY(!viewer->isGenerating());
    }
};

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
