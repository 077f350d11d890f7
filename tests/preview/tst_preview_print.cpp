// Printing from the preview (Ctrl+P) through the print dialog on the tests' print server: what the
// queue prints is the PDF export's pages, as chosen (pages, copies, collation, sides, paper, the job
// named after the report); a print system that cannot take the job says why in the session's language,
// and nothing comes out.
#include "PreviewRun.h"
#include "controls/TNumEdit.h"
#include "core/Errors.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "report/Band.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/MemoryTable.h"
#include "report/Report.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"
#include "support/ModalDriver.h"
#include "support/PrintDialogChoice.h"
#include "support/PrintServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace korva::report;
using korva::test::PrintChoice;
using korva::test::PrintQueue;

namespace {

// Five pages, one row a page, the print time fixed so that a print and an export read alike.
struct FivePageReport {
    Report report;
    DataPipeline pipeline;

    // A 200 mm band leaves no room for a second one on the sheet, so each row gets a page of its
    // own.
    FivePageReport()
    {
        auto rows = std::make_unique<MemoryTable>(QStringList{QStringLiteral("NOME")});
        // arg replaces both %1 markers, so row 3 reads "Linha 3 — página 3". Each page's text is
        // therefore different, which lets the tests read the page order from the printed file.
        for (int i = 1; i <= 5; ++i)
            rows->addRow({QStringLiteral("Linha %1 — página %1").arg(i)});
        pipeline.setSource(std::move(rows));
        report.setDataPipeline(&pipeline);
        // The print queue's job must carry this name as its title, accents included.
        report.setDocumentName(QStringLiteral("Endereçamento de Produtos"));
        report.detail()->setHeightMm(200);
        report.detail()->add<DBText>(QStringLiteral("ppNome"), QStringLiteral("NOME"))->setGeometryMm(0, 1, 120, 6);
        report.setFixedPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    }
};

// Reads the first 1024 bytes, where the printer settings are looked for. A file that cannot be
// opened gives an empty array, in which no setting is found, so the check fails.
QByteArray header(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(1024) : QByteArray();
}

} // namespace

using korva::test::runPreview;

// Each test answers the print dialog through printFromPreview and then looks at what the queue
// received and at the messages that reached the exception handler.
class TestPreviewPrint : public QObject {
    Q_OBJECT
    korva::Session session;
    // Filled by the handler installed in initTestCase and emptied before each test and data row,
    // so it holds the messages of the current one only.
    QStringList failures;
    QTemporaryDir dir;

    // Opens the preview on the report, presses Ctrl+P and answers the print dialog with choice.
    bool printFromPreview(Report& report, const PrintChoice& choice)
    {
        // Stays false if the dialog never appears or the preview never becomes ready, so callers
        // verify the returned value before looking at the queue.
        bool chosen = false;
        TF_Preview preview(session);
        runPreview(preview, report, [&] {
            // Must be waiting before Ctrl+P is sent: the dialog is modal, so it has to be answered
            // from a callback and not by the lines after the key press.
            const auto watch =
                korva::test::onModal([&](QWidget* dialog) { chosen = korva::test::choosePrint(dialog, choice); });
            QTest::keyClick(preview.NumEdit1, Qt::Key_P, Qt::ControlModifier);
            // Ends the watcher here, as it holds references to chosen and choice and must not
            // answer a later dialog.
            delete watch.data();
        });
        return chosen;
    }

private slots:
    void initTestCase()
    {
        // Collects the messages instead of showing them, so a failed print opens no box that would
        // wait for an answer.
        korva::setExceptionHandler([this](std::exception_ptr e) { failures << korva::exceptionMessage(e); });
    }
    // The handler uses this object, so it is removed before the object goes.
    void cleanupTestCase() { korva::clearExceptionHandler(); }
    void init()
    {
        failures.clear();
        // printSystemRefuses changes the language, so each test and row starts again in
        // Portuguese.
        session.languageDispatcher().setLanguage(korva::Language::Portuguese);
    }

    void printsTheChosenPages_data();
    void printsTheChosenPages();
    void sidesAndPaper_data();
    void sidesAndPaper();
    void printSystemRefuses_data();
    void printSystemRefuses();
    void printServerGone();
};

// A range of 0 to 0 means the whole report. Pages 4 to 5 twice come out as 4, 4, 5, 5 without
// collation; collated they would be 4, 5, 4, 5.
void TestPreviewPrint::printsTheChosenPages_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("pages"); // report pages, in the order they come out

    QTest::newRow("every page") << 0 << 0 << 1 << true << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("pages 2 to 4") << 2 << 4 << 1 << true << QList<int>{2, 3, 4};
    QTest::newRow("two copies") << 0 << 0 << 2 << true << QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
    QTest::newRow("two copies of 4 to 5, not collated") << 4 << 5 << 2 << false << QList<int>{4, 4, 5, 5};
}

// Exports the report to PDF, prints the same report from the preview and compares the page texts,
// with the export as the reference for content and the data row for the order.
void TestPreviewPrint::printsTheChosenPages()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, pages);
    KORVA_REQUIRE_PRINT_SERVER();
    const PrintQueue queue(QStringLiteral("preview"));
    FivePageReport fixture;
    const QString exported = dir.filePath(QStringLiteral("export.pdf"));
    fixture.report.printToPdf(exported);
    const QStringList exportedPages = korva::test::pdfPageTexts(exported);
    // Stops the test if a page is missing, which keeps the indexing of exportedPages below in
    // range.
    QCOMPARE(exportedPages.size(), 5);

    PrintChoice choice;
    choice.printer = queue.name();
    choice.fromPage = from;
    choice.toPage = to;
    choice.copies = copies;
    choice.collate = collate;
    QVERIFY(printFromPreview(fixture.report, choice));
    QCOMPARE(failures, QStringList());

    // The queue works on its own after the dialog closes, so its job state and output file are
    // read only once it is idle.
    QVERIFY(queue.waitUntilIdle());
    const QList<PrintQueue::Job> jobs = queue.jobs();
    // Copies must come as repeated pages of one job, not as one job for each copy.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].state, 9); // completed
    QCOMPARE(jobs[0].title, QStringLiteral("Endereçamento de Produtos"));
    QStringList expected;
    // Page numbers start at 1 and the list at 0: the row 4, 4, 5, 5 takes the entries 3, 3, 4, 4.
    for (int page : pages)
        expected << exportedPages[page - 1];
    QCOMPARE(korva::test::pdfPageCount(queue.outputFile()), int(pages.size()));
    QCOMPARE(korva::test::pdfPageTexts(queue.outputFile()), expected);
}

// The duplex mode travels as an int and is cast back in the test. The one-sided row expects no
// binding edge, since binding matters only with two sides.
void TestPreviewPrint::sidesAndPaper_data()
{
    QTest::addColumn<QString>("queuePaper");
    QTest::addColumn<int>("duplex");
    QTest::addColumn<QByteArrayList>("settings"); // as the printer gets them

    QTest::newRow("long side, A4 printer")
        << QStringLiteral("A4") << int(QPrinter::DuplexLongSide)
        << QByteArrayList{"@PJL SET DUPLEX=ON", "@PJL SET BINDING=LONGEDGE", "@PJL SET PAPER=A4"};
    QTest::newRow("short side, Letter printer")
        << QStringLiteral("Letter") << int(QPrinter::DuplexShortSide)
        << QByteArrayList{"@PJL SET DUPLEX=ON", "@PJL SET BINDING=SHORTEDGE", "@PJL SET PAPER=LETTER"};
    QTest::newRow("one side") << QStringLiteral("A4") << int(QPrinter::DuplexNone)
                              << QByteArrayList{"@PJL SET DUPLEX=OFF", "@PJL SET PAPER=A4"};
}

// The dialog shows the printer's own paper; the job asks for the sides and the paper chosen there.
void TestPreviewPrint::sidesAndPaper()
{
    QFETCH(QString, queuePaper);
    QFETCH(int, duplex);
    QFETCH(QByteArrayList, settings);
    KORVA_REQUIRE_PRINT_SERVER();
    // The queue gets the paper as its own setting and the choice below names none, so the paper in
    // the job must come from the printer: a Letter queue has to yield PAPER=LETTER.
    const PrintQueue queue(QStringLiteral("sides"), queuePaper);
    FivePageReport fixture;
    PrintChoice choice;
    choice.printer = queue.name();
    choice.fromPage = 1;
    choice.toPage = 2;
    choice.duplex = QPrinter::DuplexMode(duplex);
    QVERIFY(printFromPreview(fixture.report, choice));
    QCOMPARE(failures, QStringList());
    QVERIFY(queue.waitUntilIdle());
    const QByteArray printed = header(queue.outputFile());
    // The line break is part of the search, so a setting has to end its line: PAPER=A4 is not
    // satisfied by a longer value that merely begins with A4.
    for (const QByteArray& setting : settings)
        QVERIFY2(printed.contains(setting + '\n'), printed.constData());
    QCOMPARE(korva::test::pdfPageCount(queue.outputFile()), 2);
}

// Each row names a command, whether it runs before the preview opens or from the dialog's choice,
// and the language of the expected message: 1 is Portuguese, 2 Spanish and 3 English.
void TestPreviewPrint::printSystemRefuses_data()
{
    QTest::addColumn<QString>("command"); // what the administrator runs on the queue
    QTest::addColumn<bool>("afterDialog");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message"); // %1: the queue

    QTest::newRow("queue stopped") << QStringLiteral("cupsdisable") << false << 1
                                   << QStringLiteral("A impressora \"%1\" está parada: o relatório não foi impresso.");
    QTest::newRow("queue stopped after the dialog")
        << QStringLiteral("cupsdisable") << true << 3
        << QStringLiteral("The printer \"%1\" is stopped: the report was not printed.");
    QTest::newRow("queue rejecting jobs")
        << QStringLiteral("cupsreject") << false << 2
        << QStringLiteral("La impresora \"%1\" no está aceptando trabajos: el informe no se imprimió.");
    QTest::newRow("queue deleted after the dialog")
        << QStringLiteral("lpadmin -x") << true << 3
        << QStringLiteral("The printer \"%1\" no longer exists in the print system: the report was not printed.");
    QTest::newRow("queue deleted, Portuguese")
        << QStringLiteral("lpadmin -x") << true << 1
        << QStringLiteral("A impressora \"%1\" não existe mais no sistema de impressão: o relatório não foi impresso.");
}

// Makes the queue unusable, prints, and expects the dialog to be answered normally, exactly one
// message naming the queue, no completed job and no output file.
void TestPreviewPrint::printSystemRefuses()
{
    QFETCH(QString, command);
    QFETCH(bool, afterDialog);
    QFETCH(int, language);
    QFETCH(QString, message);
    KORVA_REQUIRE_PRINT_SERVER();
    session.languageDispatcher().setLanguage(korva::languageFromNumber(language));
    const PrintQueue queue(QStringLiteral("refuse"));
    // Splits the command into program and arguments and adds the queue's name last: "lpadmin -x"
    // runs lpadmin with -x and the name, while "cupsdisable" runs with the name alone.
    const auto administer = [&] {
        const QStringList words = command.split(QLatin1Char(' '));
        korva::test::printCommand(words.first(), words.mid(1) << queue.name());
    };
    if (!afterDialog)
        administer();
    FivePageReport fixture;
    PrintChoice choice;
    choice.printer = queue.name();
    // Handed over as a callback, so the queue is still good when the dialog offers it and fails
    // only afterwards.
    if (afterDialog)
        choice.beforePrint = administer;
    QVERIFY(printFromPreview(fixture.report, choice));
    QCOMPARE(failures, QStringList{message.arg(queue.name())});
    // A deleted queue has no jobs to ask about, so this part is for queues that still exist. The
    // job list may be empty; a job that was accepted must not have reached state 9, completed.
    if (!command.startsWith(QLatin1String("lpadmin"))) {
        QVERIFY(queue.waitUntilIdle());
        for (const PrintQueue::Job& job : queue.jobs())
            QVERIFY2(job.state != 9, qPrintable(QString::number(job.id)));
    }
    QVERIFY(!QFile::exists(queue.outputFile()));
}

// The print server stops between the dialog and the job.
void TestPreviewPrint::printServerGone()
{
    KORVA_REQUIRE_PRINT_SERVER();
    // The test halts this server object, so it starts one for itself instead of using a PrintQueue
    // like the other tests.
    korva::test::OwnPrintServer server;
    FivePageReport fixture;
    PrintChoice choice;
    choice.printer = server.queue();
    choice.beforePrint = [&] { server.halt(); };
    QVERIFY(printFromPreview(fixture.report, choice));
    // Checked before failures[0] is read, and it also proves that the failure is reported once.
    QCOMPARE(failures.size(), 1);
    // Compares the first line only; whatever follows a line break in the message is left out.
    QCOMPARE(failures[0].section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("O sistema de impressão (CUPS) não está respondendo: o relatório não foi impresso."));
}

// Creates the application object first, then runs the slots; the moc output for the class above
// follows.
QTEST_MAIN(TestPreviewPrint)
#include "tst_preview_print.moc"
