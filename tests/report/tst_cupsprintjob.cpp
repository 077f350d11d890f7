// Printing on a CUPS queue: the print dialog's settings as job options, and, on the tests' print
// server, a job whose queue is stopped or deleted or which is cancelled while its document is sent, a
// page range that holds no page, and a job that is accepted.
#include "core/Errors.h"
#include "report/CupsJobOptions.h"
#include "report/CupsPrintJob.h"
#include "report/Report.h"
#include "support/MemoryAddressingReport.h"
#include "support/PrintServer.h"

#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

using namespace korva::report;
using korva::report::test::MemoryAddressingReport;
using korva::test::PrintQueue;

namespace {

// Renders each option as "name=value" in the order toList() gives, so a comparison with an
// expected list checks the order of the options as well as their content.
QStringList optionTexts(const CupsJobOptions& options)
{
    QStringList texts;
    for (const auto& [name, value] : options.toList())
        texts << QString::fromUtf8(name + '=' + value);
    return texts;
}

// Where Qt's dialog leaves its CUPS-only settings for a CUPS printer.
constexpr auto kQtCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

// Each test makes a queue of its own and asks for the print server before that, so jobs left by
// one test never count in another.
class TestCupsPrintJob : public QObject {
    Q_OBJECT

private slots:
    void optionsFromPrinter_data();
    void optionsFromPrinter();
    void dialogSettingsOfACupsPrinter();
    void changedWhileSent_data();
    void changedWhileSent();
    void pageRangeWithoutPages();
    void acceptedJobPrints();

private:
    // Holds the exported PDFs and goes away with the test object. The rows of changedWhileSent
    // write the same change.pdf one after the other.
    QTemporaryDir m_dir;
};

// The expected column is the complete option list in order, so an option too many fails a row just
// as a missing one does. The duplex mode travels as an int and is cast back in the test.
void TestCupsPrintJob::optionsFromPrinter_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<int>("duplex");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QPageSize>("paper");
    QTest::addColumn<bool>("grayscale");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QStringList>("expected");

    const QPageSize a4(QPageSize::A4);
    // Expected even for a single copy: the collate setting is passed on whatever the number of
    // copies.
    const QString collated = QStringLiteral("multiple-document-handling=separate-documents-collated-copies");
    QTest::newRow("one copy, A4") << 1 << true << int(QPrinter::DuplexNone) << false << a4 << false << false
                                  << QStringList{"copies=1", collated, "sides=one-sided", "media=A4"};
    QTest::newRow("two copies, not collated")
        << 2 << false << int(QPrinter::DuplexNone) << false << a4 << false << false
        << QStringList{"copies=2", "multiple-document-handling=separate-documents-uncollated-copies", "sides=one-sided",
                       "media=A4"};
    QTest::newRow("long side") << 1 << true << int(QPrinter::DuplexLongSide) << false << a4 << false << false
                               << QStringList{"copies=1", collated, "sides=two-sided-long-edge", "media=A4"};
    QTest::newRow("short side") << 1 << true << int(QPrinter::DuplexShortSide) << false << a4 << false << false
                                << QStringList{"copies=1", collated, "sides=two-sided-short-edge", "media=A4"};
    // Automatic duplex has no fixed edge; the orientation decides it. Portrait turns on the long
    // edge, and landscape, in the next row, on the short one. The paper keeps its name either way:
    // media=A4.
    QTest::newRow("automatic, portrait") << 1 << true << int(QPrinter::DuplexAuto) << false << a4 << false << false
                                         << QStringList{"copies=1", collated, "sides=two-sided-long-edge", "media=A4"};
    QTest::newRow("automatic, landscape")
        << 1 << true << int(QPrinter::DuplexAuto) << true << a4 << false << false
        << QStringList{"copies=1", collated, "sides=two-sided-short-edge", "media=A4"};
    QTest::newRow("letter") << 1 << true << int(QPrinter::DuplexNone) << false << QPageSize(QPageSize::Letter) << false
                            << false << QStringList{"copies=1", collated, "sides=one-sided", "media=Letter"};
    // ExactMatch keeps Qt from replacing the size with a standard one close to it. The name is
    // built from the millimetres with one decimal, so 100 becomes "100.0" and 150.5 stays as it
    // is.
    QTest::newRow("paper of its own") << 1 << true << int(QPrinter::DuplexNone) << false
                                      << QPageSize(QSizeF(100, 150.5), QPageSize::Millimeter, QString(),
                                                   QPageSize::ExactMatch)
                                      << false << false
                                      << QStringList{"copies=1", collated, "sides=one-sided",
                                                     "media=Custom.100.0x150.5mm"};
    // The only row with a colour mode and a page order among its options: colour printing and
    // first page first, as in the other rows, add no option at all.
    QTest::newRow("grayscale, last page first")
        << 3 << true << int(QPrinter::DuplexNone) << false << a4 << true << true
        << QStringList{"copies=3",           collated, "sides=one-sided", "media=A4", "print-color-mode=monochrome",
                       "outputorder=reverse"};
}

void TestCupsPrintJob::optionsFromPrinter()
{
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(int, duplex);
    QFETCH(bool, landscape);
    QFETCH(QPageSize, paper);
    QFETCH(bool, grayscale);
    QFETCH(bool, reversed);
    QFETCH(QStringList, expected);

    KORVA_REQUIRE_PRINT_SERVER();
    const PrintQueue queue(QStringLiteral("map"));
    QPrinter printer;
    printer.setPrinterName(queue.name());
    printer.setDocName(QStringLiteral("Endereçamento"));
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printer.setDuplex(QPrinter::DuplexMode(duplex));
    printer.setPageSize(paper);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setColorMode(grayscale ? QPrinter::GrayScale : QPrinter::Color);
    printer.setPageOrder(reversed ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);

    // Read while the printer still has its native output; the switch to PDF further down would
    // change what the printer is.
    const CupsJobOptions options = CupsJobOptions::fromPrinter(printer);
    QCOMPARE(options.title, QStringLiteral("Endereçamento"));
    QCOMPARE(optionTexts(options), expected);
    QVERIFY(CupsPrintJob::isCupsPrinter(printer));
    // The same printer object, once it writes a PDF file, must no longer count as a CUPS printer,
    // although a queue's name was set on it.
    printer.setOutputFormat(QPrinter::PdfFormat);
    QVERIFY(!CupsPrintJob::isCupsPrinter(printer));
}

// The dialog's CUPS-only settings (here a page set) go with the job; where they name what the job's
// own options say (copies, the paper as a printer option), the job's own win.
void TestCupsPrintJob::dialogSettingsOfACupsPrinter()
{
    KORVA_REQUIRE_PRINT_SERVER();
    const PrintQueue queue(QStringLiteral("options"));
    QPrinter printer;
    // CUPS writes a saved set of options for a queue as "queue/instance". The job has to go to the
    // bare queue, which is what the check of options.queue below asks for.
    printer.setPrinterName(queue.name() + QStringLiteral("/draft"));
    // Secures the premise of the test: the name with its instance is accepted and the printer did
    // not fall back to PDF output.
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    QVERIFY(CupsPrintJob::isCupsPrinter(printer));
    printer.setCopyCount(2);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A flat list in which names and values alternate. Here page-set has no counterpart among the
    // job's own options and survives, copies 9 loses to the 2 set above, and PageSize Letter loses
    // to media=A4.
    printer.printEngine()->setProperty(
        kQtCupsOptions, QStringList{"page-set", "odd", "copies", "9", "PageSize", "Letter", "job-billing", ""});
    const CupsJobOptions options = CupsJobOptions::fromPrinter(printer);
    QCOMPARE(options.queue, queue.name());
    const QStringList texts = optionTexts(options);
    // The dialog's settings come before the job's own options in the list.
    QCOMPARE(texts.first(), QStringLiteral("page-set=odd"));
    QVERIFY2(texts.contains(QStringLiteral("copies=2")) && texts.contains(QStringLiteral("media=A4")),
             qPrintable(texts.join(' ')));
    // PageSize and job-billing are looked for in the joined text, so they fail the test with any
    // value; for copies only the dialog's 9 is ruled out, since the option itself must be there.
    QVERIFY2(!texts.contains(QStringLiteral("copies=9")) && !texts.join(' ').contains(QLatin1String("PageSize"))
                 && !texts.join(' ').contains(QLatin1String("job-billing")),
             qPrintable(texts.join(' ')));
}

// The test splits a command at its spaces into program and arguments, so no single argument can
// hold a space. The messages are the English ones because the test creates its job in that
// language.
void TestCupsPrintJob::changedWhileSent_data()
{
    // Run by another client once the job exists; in both columns %1 is the queue and %2 the job.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");

    QTest::newRow("job cancelled") << QStringLiteral(
        "cancel %2") << QStringLiteral("Job %2 on the printer \"%1\" was cancelled: the report was not printed.");
    QTest::newRow("queue stopped") << QStringLiteral("cupsdisable %1")
                                   << QStringLiteral("The printer \"%1\" is stopped: the report was not printed.");
    // The test recognises this row by the command's first word, since a deleted queue cannot be
    // asked for its jobs afterwards.
    QTest::newRow("queue deleted")
        << QStringLiteral("lpadmin -x %1")
        << QStringLiteral("The printer \"%1\" no longer exists in the print system: the report was not printed.");
}

// What happens to the queue or the job while the document is on the way: no printed report, and no
// job left to come out later.
void TestCupsPrintJob::changedWhileSent()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    KORVA_REQUIRE_PRINT_SERVER();
    const PrintQueue queue(QStringLiteral("change"));
    MemoryAddressingReport<> shape;
    shape.fill(1, 1, 10);
    const QString pdf = m_dir.filePath(QStringLiteral("change.pdf"));
    shape.report.printToPdf(pdf);

    CupsJobOptions options;
    options.queue = queue.name();
    options.title = QStringLiteral("Report");
    CupsPrintJob job(korva::Language::English);
    int created = 0;
    // Takes the text by value because replace() changes it in place. It reads created by
    // reference, so %2 is right only after the hook has stored the job's number; before that it
    // would become 0.
    const auto filledIn = [&](QString text) {
        return text.replace(QLatin1String("%1"), queue.name()).replace(QLatin1String("%2"), QString::number(created));
    };
    // Called from within submit(), after the job exists and before its document is through, which
    // is the moment the test needs. The number is stored first because filledIn() uses it: for job
    // 42, "cancel %2" becomes the program "cancel" with the argument "42". The captured locals
    // outlive the call, as submit() runs in this scope.
    job.setJobCreatedHook([&](int id) {
        created = id;
        const QStringList words = filledIn(command).split(QLatin1Char(' '));
        korva::test::printCommand(words.first(), words.mid(1));
    });
    // Stays empty if submit() returns normally, so a job wrongly reported as printed shows up as a
    // difference in the message comparison.
    QString failure;
    try {
        job.submit(pdf, options);
    } catch (const korva::Error& e) {
        failure = e.message();
    }
    // Proves that the hook ran; without it, a failure before the job was created could be taken
    // for the one under test.
    QVERIFY(created > 0);
    QCOMPARE(failure, filledIn(message));
    // The job must end as cancelled even where only the queue was stopped: left pending, it would
    // print once the queue is enabled again. The count is checked first so that jobs[0] exists.
    if (!command.startsWith(QLatin1String("lpadmin"))) {
        const QList<PrintQueue::Job> jobs = queue.jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].state, int(IPP_JSTATE_CANCELED));
    }
    QVERIFY(!QFile::exists(queue.outputFile()));
}

// A range beyond the last page prints nothing and says so instead of sending an empty job.
void TestCupsPrintJob::pageRangeWithoutPages()
{
    KORVA_REQUIRE_PRINT_SERVER();
    const PrintQueue queue(QStringLiteral("norange"));
    MemoryAddressingReport<> shape;
    shape.fill(1, 1, 10);
    // The message is expected in the report's language, not in that of the document's texts or the
    // system.
    shape.report.setLanguage(korva::Language::Spanish);
    QPrinter printer;
    printer.setPrinterName(queue.name());
    printer.setPrintRange(QPrinter::PageRange);
    // The small report filled above ends before page 7, so the whole range lies beyond it; the
    // message repeats the range as chosen.
    printer.setPageRanges(QPageRanges::fromString(QStringLiteral("7-9")));
    QString message;
    try {
        shape.report.printToPrinter(printer);
    } catch (const korva::Error& e) {
        message = e.message();
    }
    QCOMPARE(message,
             QStringLiteral("El intervalo de páginas elegido (7-9) no contiene ninguna página del informe: no "
                            "se imprimió nada."));
    // The queue's list also holds cancelled and completed jobs, as the other tests rely on, so
    // zero means that no job was created at all, not that one was withdrawn.
    QCOMPARE(queue.jobs().size(), 0);
}

// Without a dialog (a printer set up in code) the report goes to the queue as the job named after
// the report, and what the queue prints holds the report's pages.
void TestCupsPrintJob::acceptedJobPrints()
{
    KORVA_REQUIRE_PRINT_SERVER();
    const PrintQueue queue(QStringLiteral("accept"));
    MemoryAddressingReport<> shape;
    shape.fill(2, 2, 30);
    // The report is laid out twice, for the export and for the printer; a fixed time keeps a
    // printed date or clock from differing between the two.
    shape.report.setFixedPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    shape.report.setDocumentName(QStringLiteral("Endereçamento"));
    const QString exported = m_dir.filePath(QStringLiteral("accepted.pdf"));
    shape.report.printToPdf(exported);

    QPrinter printer;
    printer.setPrinterName(queue.name());
    shape.report.printToPrinter(printer);
    // The queue goes on working after printToPrinter() returns, so the job's final state and the
    // output file can be read only after this wait.
    QVERIFY(queue.waitUntilIdle());
    const QList<PrintQueue::Job> jobs = queue.jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].title, QStringLiteral("Endereçamento"));
    QCOMPARE(jobs[0].state, int(IPP_JSTATE_COMPLETED));
    // Compares the text page by page, not the files' bytes, so the queue may write its PDF
    // differently as long as pages and texts agree.
    QCOMPARE(korva::test::pdfPageTexts(queue.outputFile()), korva::test::pdfPageTexts(exported));
}

QTEST_MAIN(TestCupsPrintJob)
#include "tst_cupsprintjob.moc"
