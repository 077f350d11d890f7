// Imprime on the addressing screen, through the print dialog, on the tests' print server: the queue
// prints the pages of the report's PDF export that were chosen, as many times as asked; a queue that
// refuses the job leads to the error path with its message and nothing printed. On SQLite only: the
// database's part is the same as for the preview and the export, tested on both.
#include "core/Errors.h"
#include "host/Seeder.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "report/Report.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/db/Query.h"
#include "support/ModalDriver.h"
#include "support/PrintDialogChoice.h"
#include "support/PrintServer.h"
#include "support/ScratchSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using korva::test::PrintChoice;
using korva::test::PrintQueue;
using korva::test::ScratchDatabase;

class TestAddressingPrint : public QObject, korva::test::ScratchSession {
    Q_OBJECT
    std::unique_ptr<TF_PesquisaGlobal5Report> lookup;
    std::unique_ptr<TF_REnderecamentoProduto> screen;
    QStringList failures;
    QStringList exportedPages; // the demo report for every warehouse and chamber, exported to PDF
    QTemporaryDir dir;

    // Imprime, and the dialog answered with choice.
    bool printFromScreen(const PrintChoice& choice)
    {
        bool chosen = false;
        const auto watch =
            korva::test::onModal([&](QWidget* dialog) { chosen = korva::test::choosePrint(dialog, choice); });
        screen->B_Imprime->click();
        delete watch.data();
        return chosen;
    }

private slots:
    void initTestCase()
    {
        openScratch(ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_addr_print"));
        QSqlDatabase db = host->db();
        korva::hostdb::seed(db, korva::hostdb::SeedOptions{});
        lookup = std::make_unique<TF_PesquisaGlobal5Report>(*session);
        screen = std::make_unique<TF_REnderecamentoProduto>(*session, *lookup);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // A print and an export made a few seconds apart read alike.
        screen->report()->ppReport1->setFixedPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));

        const QString exported = dir.filePath(QStringLiteral("export.pdf"));
        screen->report()->openMaster(0, 0);
        screen->report()->ppReport1->printToPdf(exported);
        screen->report()->closeMaster();
        exportedPages = korva::test::pdfPageTexts(exported);
        QVERIFY2(exportedPages.size() >= 4, qPrintable(exportedPages.join('\n')));
        korva::setExceptionHandler([this](std::exception_ptr e) { failures << korva::exceptionMessage(e); });
    }

    void cleanupTestCase()
    {
        korva::clearExceptionHandler();
        screen.reset();
        lookup.reset();
        closeScratch();
    }

    void init()
    {
        failures.clear();
        session->languageDispatcher().setLanguage(korva::Language::Portuguese);
    }

    void printsTheChosenPages_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");

        QTest::newRow("every page") << 0 << 0 << 1;
        QTest::newRow("pages 2 to 3") << 2 << 3 << 1;
        QTest::newRow("two copies of every page") << 0 << 0 << 2;
    }

    void printsTheChosenPages()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        KORVA_REQUIRE_PRINT_SERVER();
        const PrintQueue queue(QStringLiteral("screen"));
        PrintChoice choice;
        choice.printer = queue.name();
        choice.fromPage = from;
        choice.toPage = to;
        choice.copies = copies;
        QVERIFY(printFromScreen(choice));
        QCOMPARE(failures, QStringList());
        QVERIFY(!screen->report()->Q_Relatorio->isOpen());

        QVERIFY(queue.waitUntilIdle());
        const QList<PrintQueue::Job> jobs = queue.jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].state, 9); // completed
        QCOMPARE(jobs[0].title, QStringLiteral("Report"));
        const QStringList chosen = from > 0 ? exportedPages.mid(from - 1, to - from + 1) : exportedPages;
        QStringList expected;
        for (int i = 0; i < copies; ++i)
            expected << chosen;
        QCOMPARE(korva::test::pdfPageCount(queue.outputFile()), int(expected.size()));
        QCOMPARE(korva::test::pdfPageTexts(queue.outputFile()), expected);
    }

    // The screen's error path: the message in the session's language, nothing printed, and the next
    // print on the queue, once it takes jobs again, works.
    void queueThatRejectsJobs()
    {
        KORVA_REQUIRE_PRINT_SERVER();
        session->languageDispatcher().setLanguage(korva::Language::English);
        const PrintQueue queue(QStringLiteral("reject"));
        korva::test::printCommand(QStringLiteral("cupsreject"), {queue.name()});
        PrintChoice choice;
        choice.printer = queue.name();
        choice.fromPage = 1;
        choice.toPage = 1;
        QVERIFY(printFromScreen(choice));
        QCOMPARE(failures,
                 QStringList{QStringLiteral("The printer \"%1\" is not accepting jobs: the report was not printed.")
                                 .arg(queue.name())});
        QVERIFY(!QFile::exists(queue.outputFile()));

        failures.clear();
        korva::test::printCommand(QStringLiteral("cupsaccept"), {queue.name()});
        QVERIFY(printFromScreen(choice));
        QCOMPARE(failures, QStringList());
        QVERIFY(queue.waitUntilIdle());
        QCOMPARE(korva::test::pdfPageTexts(queue.outputFile()), exportedPages.mid(0, 1));
    }
};

QTEST_MAIN(TestAddressingPrint)
#include "tst_addressing_print.moc"
