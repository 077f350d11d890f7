// Printing benchmark (run by hand): the addressing report for all warehouses and chambers printed on
// a CUPS queue whose device writes a file, from the print call to the job accepted by the print
// system, against the PDF export of the same report, in interleaved rounds. Two ways of printing:
// the module's own (the PDF device's file handed to CUPS) and Qt's print engine (the pages painted on
// the printer, which makes its own PDF for CUPS), as printing went before. Every run starts from the
// button: the master query opened, the layout, the output. Between runs, untimed, the queue is left to
// finish its job, so that the print system's filters do not run beside the next timed run; the first
// job of each way is checked for its page count. Then the same three on a document laid out once, as
// the preview prints (Ctrl+P) and exports what it shows.
//
// Usage: bench_print --url URL [--seed SCALE] [--rounds N] [--queue NAME]
//   URL: sqlite:DIR or postgresql://USER@HOST:PORT/DB (the database must exist; --seed fills it).
//   The print server is the one CUPS_SERVER names, for example a private one:
//     eval "$(scripts/cups-server start /tmp/korva-cups)"   # its queue korva-file writes a file
//   NAME: the queue (default: $KORVA_TEST_CUPS_QUEUE, else korva-file).

#include "BenchSession.h"
#include "Rounds.h"
#include "report/Document.h"
#include "report/GlyphRunCache.h"
#include "report/PagePainter.h"
#include "report/Report.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "reports/addressing/HeadlessRender.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korva::report;
using namespace korva::report::bench;

namespace {

// The printer as Report::print sets it up before its dialog, on the queue.
void setUp(QPrinter& printer, const Report& report, const QString& queue)
{
    printer.setPrinterName(queue);
    if (printer.printerName() != queue || printer.outputFormat() != QPrinter::NativeFormat)
        throw std::runtime_error("the print server has no queue " + queue.toStdString());
    printer.setDocName(report.documentName());
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(report.paperWidthMm(), report.paperHeightMm()), QPageSize::Millimeter));
}

// Printing through Qt's print engine as it was done before: the whole layout, then every page
// painted on the printer; Qt's CUPS engine writes its own PDF of the painting and submits it when
// the painter ends.
void printThroughQt(std::shared_ptr<const Document> doc, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Qt's print engine did not start");
    const double pixelsPerMm = printer.logicalDpiX() / 25.4;
    GlyphRunCache glyphs;
    for (int i = 0; i < doc->pageCount(); ++i) {
        if (i > 0 && !printer.newPage())
            throw std::runtime_error("Qt's print engine did not start a page");
        paintPage(*doc, i, painter, pixelsPerMm, &glyphs);
    }
    if (!painter.end())
        throw std::runtime_error("Qt's print engine did not finish");
}

struct QueueJobs {
    int active = 0;
    int completed = 0;
    int failed = 0;
};

QueueJobs jobsOf(const QString& queue)
{
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    if (n < 0)
        throw std::runtime_error(std::string("jobs of the queue: ") + cupsLastErrorString());
    QueueJobs j;
    for (int i = 0; i < n; ++i) {
        if (jobs[i].state == IPP_JSTATE_COMPLETED)
            ++j.completed;
        else if (jobs[i].state >= IPP_JSTATE_CANCELED)
            ++j.failed;
        else
            ++j.active;
    }
    cupsFreeJobs(n, jobs);
    return j;
}

// Waits (untimed) until the print system has done every job of the queue; returns the seconds.
double waitForQueue(const QString& queue)
{
    QElapsedTimer t;
    t.start();
    while (jobsOf(queue).active > 0) {
        if (t.elapsed() > 30 * 60 * 1000)
            throw std::runtime_error("the queue did not finish its jobs in 30 minutes");
        QThread::msleep(200);
    }
    return double(t.elapsed()) / 1000;
}

QString deviceFile(const QString& queue)
{
    const QByteArray name = queue.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    QString file;
    if (dest) {
        const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
        if (uri && QByteArray(uri).startsWith("file://"))
            file = QString::fromUtf8(uri + 7);
        cupsFreeDests(1, dest);
    }
    return file;
}

int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    const auto m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QString url;
    int seedScale = 0;
    int rounds = 3;
    QString queue = qEnvironmentVariable("KORVA_TEST_CUPS_QUEUE", QStringLiteral("korva-file"));
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--url"))
            url = args[i + 1];
        else if (args[i] == QLatin1String("--seed"))
            seedScale = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--queue"))
            queue = args[i + 1];
    }
    if (url.isEmpty()) {
        std::fprintf(stderr, "usage: bench_print --url URL [--seed SCALE] [--rounds N] [--queue NAME]\n");
        return 2;
    }
    if (qEnvironmentVariable("CUPS_SERVER").isEmpty())
        std::fprintf(stderr, "note: CUPS_SERVER is not set, printing on the system's print server\n");
    try {
        korva::Session session;
        korva::bench::openSession(session, url, seedScale);
        const QString printed = deviceFile(queue);
        QTemporaryDir tmp;
        const QString pdf = tmp.filePath(QStringLiteral("addressing.pdf"));

        // One run of a way of printing: a fresh report as the screen makes it, the master query
        // opened, the printer set up, printed; the time ends when the print system took the job.
        const auto printRun = [&](bool throughQt) {
            AddressingQueryReport report(session);
            report.bindEvents();
            report.openMaster(0, 0);
            report.ppReport1->setLanguage(session.language());
            QPrinter printer(QPrinter::HighResolution);
            setUp(printer, *report.ppReport1, queue);
            if (throughQt)
                printThroughQt(report.ppReport1->generate(), printer);
            else
                report.ppReport1->printToPrinter(printer);
            report.closeMaster();
        };

        // Warm-up (database caches, fonts), untimed; the export's page count is the reference.
        renderAddressingReportPdf(session, 0, 0, pdf);
        const int exportPages = pdfPages(pdf);
        std::printf("export: %d pages; queue %s prints into %s\n", exportPages, qPrintable(queue),
                    printed.isEmpty() ? "(not a file)" : qPrintable(printed));

        std::vector<double> queueSeconds[2];
        bool checked[2] = {false, false};
        const auto settle = [&](int way) {
            queueSeconds[way].push_back(waitForQueue(queue));
            if (!checked[way] && !printed.isEmpty()) {
                checked[way] = true;
                std::printf("  %s: the queue printed %d pages\n", way ? "Qt's print engine" : "module's PDF to CUPS",
                            pdfPages(printed));
            }
        };
        const std::vector<NamedRun> runs = {
            {"PDF export", [&] { renderAddressingReportPdf(session, 0, 0, pdf); }},
            {"print: module's PDF to CUPS", [&] { printRun(false); }},
            {"print: Qt's print engine", [&] { printRun(true); }},
        };
        const QueueJobs before = jobsOf(queue);
        // Rounds as interleave() makes them, but the queue's own work after each print is waited for
        // outside the timing.
        const auto interleaveSettled = [&](const std::vector<NamedRun>& candidates) {
            std::vector<RunResult> results;
            for (const NamedRun& r : candidates)
                results.push_back({r.name, {}});
            for (int round = 0; round < rounds; ++round) {
                for (size_t k = 0; k < candidates.size(); ++k) {
                    const size_t i = (size_t(round) + k) % candidates.size();
                    results[i].rounds.push_back(timeIt(candidates[i].run));
                    if (i > 0)
                        settle(int(i) - 1);
                }
            }
            return results;
        };
        const auto report = [&](const char* title, const std::vector<RunResult>& results) {
            std::printf("%s: backend %s, %d rounds, medians of process CPU time (wall time), each print until the "
                        "job was accepted\n",
                        title, qPrintable(session.dialect().name()), rounds);
            for (const RunResult& r : results)
                std::printf("  %-30s %10.1f ms (%10.1f ms)\n", r.name.c_str(), r.cpuMedian(), r.wallMedian());
            const RunResult& exportRun = results.front();
            for (size_t i = 1; i < results.size(); ++i)
                std::printf("  %-30s %.2f x the export (CPU), %.2f x (wall)\n", results[i].name.c_str(),
                            results[i].cpuMedian() / exportRun.cpuMedian(),
                            results[i].wallMedian() / exportRun.wallMedian());
        };
        report("from the button (database, layout, output)", interleaveSettled(runs));

        std::shared_ptr<const Document> doc;
        {
            AddressingQueryReport laidOut(session);
            laidOut.bindEvents();
            laidOut.openMaster(0, 0);
            doc = laidOut.ppReport1->generate();
            laidOut.closeMaster();
        }
        AddressingQueryReport shown(session);
        const auto printShown = [&](bool throughQt) {
            QPrinter printer(QPrinter::HighResolution);
            setUp(printer, *shown.ppReport1, queue);
            if (throughQt)
                printThroughQt(doc, printer);
            else
                shown.ppReport1->printToPrinter(printer, doc);
        };
        report("the laid-out document (the preview's Ctrl+P)",
               interleaveSettled({
                   {"PDF export", [&] { shown.ppReport1->printToPdf(pdf, doc); }},
                   {"print: module's PDF to CUPS", [&] { printShown(false); }},
                   {"print: Qt's print engine", [&] { printShown(true); }},
               }));
        const QueueJobs after = jobsOf(queue);
        std::printf("the queue's own work after each job (untimed): module's PDF %.1f s, Qt's PDF %.1f s (medians)\n",
                    medianOf(queueSeconds[0]), medianOf(queueSeconds[1]));
        std::printf("jobs completed %d, failed %d\n", after.completed - before.completed, after.failed - before.failed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
