// Addressing report benchmark (run by hand): the whole headless PDF run for all warehouses and
// chambers against the sum of two floors, the database floor (the master query and every detail
// query run and read, nothing else) and the paint floor (the same primitives painted straight into
// QPdfWriter), timed in interleaved rounds; the time from the button to the preview's first page
// painted; pages, primitives and the whole run's peak memory. With --first-page-only yes, only the
// preview is timed.
//
// Usage: bench_addressing --url URL [--seed SCALE] [--pdf FILE] [--rounds N] [--first-page-only yes]
//   URL: sqlite:DIR or postgresql://USER@HOST:PORT/DB (the database must exist; --seed fills it).

#include "BenchSession.h"
#include "PaintFloor.h"
#include "ProcessMemory.h"
#include "Rounds.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "report/Document.h"
#include "report/LayoutRun.h"
#include "report/Report.h"
#include "report/TextMeasurer.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "reports/addressing/AddressingSql.h"
#include "reports/addressing/HeadlessRender.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korva::report;

namespace {

using namespace korva::report::bench;

void dbFloor(korva::Session& session, int& masterRows, long& detailRows)
{
    korva::Query master(session);
    master.setSql(korva::addressing::masterStatement());
    master.setParamDouble(QStringLiteral("ALMOXARIFADO"), 0);
    master.setParamDouble(QStringLiteral("CAMARA"), 0);
    master.open();
    korva::Query detail(session);
    detail.setSql(korva::addressing::detailStatement());
    detail.setPlanEachOpen(true); // as the report's detail query
    detail.setUnidirectional(true);
    masterRows = 0;
    detailRows = 0;
    qsizetype chars = 0;
    for (; !master.eof(); master.next()) {
        ++masterRows;
        for (int i = 0; i < master.fieldCount(); ++i)
            chars += master.field(i).asString().size();
        detail.close();
        detail.setParamDouble(QStringLiteral("ALMOXARIFADO"),
                              master.field(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
        detail.setParamDouble(QStringLiteral("CAMARA"), master.field(QStringLiteral("CODIGO_CAMARA")).asFloat());
        detail.open();
        for (; !detail.eof(); detail.next()) {
            ++detailRows;
            for (int i = 0; i < detail.fieldCount(); ++i)
                chars += detail.field(i).asString().size();
        }
    }
    if (chars < 0)
        std::puts("");
}

// The database floor where the report reads every pair's detail rows from one statement: that
// statement run and read, with the master statement before it.
void dbFloorStream(korva::Session& session, long& detailRows)
{
    korva::Query master(session);
    master.setSql(korva::addressing::masterStatement());
    master.setParamDouble(QStringLiteral("ALMOXARIFADO"), 0);
    master.setParamDouble(QStringLiteral("CAMARA"), 0);
    master.open();
    master.fetchAll();
    korva::Query stream(session);
    stream.setSql(korva::addressing::detailStreamStatement());
    stream.setUnidirectional(true); // as the report's
    stream.setStopOnClose(true);
    stream.setParamDouble(QStringLiteral("ALMOXARIFADO"), 0);
    stream.setParamDouble(QStringLiteral("CAMARA"), 0);
    stream.open();
    detailRows = 0;
    qsizetype chars = 0;
    for (; !stream.eof(); stream.next()) {
        ++detailRows;
        for (int i = 0; i < stream.fieldCount(); ++i)
            chars += stream.field(i).asString().size();
    }
    if (chars < 0)
        std::puts("");
}

// Stamps the time of the viewer's first paint that shows a page, then closes the preview.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(TF_Preview& preview, const QElapsedTimer& clock) : m_preview(preview), m_clock(clock)
    {
        preview.ppViewer1->viewport()->installEventFilter(this);
    }
    double ms = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const auto document = m_preview.ppViewer1->document();
        if (event->type() == QEvent::Paint && !m_seen && document && document->finishedPageCount() >= 1) {
            m_seen = true;
            // Runs once this paint has been done.
            QTimer::singleShot(0, &m_preview, [this] {
                ms = double(m_clock.nsecsElapsed()) / 1e6;
                m_preview.done(0);
            });
        }
        return false;
    }

private:
    TF_Preview& m_preview;
    const QElapsedTimer& m_clock;
    bool m_seen = false;
};

// The preview as the screen opens it, on a fresh report object each time: from the button (the
// master query opened, the preview window made and shown, the layout run) to the viewer's first paint
// of page 1. The times sorted.
std::vector<double> firstPageRuns(korva::Session& session, int count)
{
    std::vector<double> firstPages;
    for (int i = 0; i < count; ++i) {
        AddressingQueryReport report(session);
        report.bindEvents();
        QElapsedTimer t;
        t.start();
        report.openMaster(0, 0);
        report.ppReport1->setDeviceType(QStringLiteral("Screen"));
        TF_Preview preview(session);
        FirstPaintWatch watch(preview, t);
        QTimer::singleShot(60000, &preview, [&preview] { preview.done(0); }); // never hang on a silent preview
        preview.Execute(*report.ppReport1);
        report.closeMaster();
        if (watch.ms < 0)
            throw std::runtime_error("the preview closed before it showed a page");
        firstPages.push_back(watch.ms);
    }
    std::sort(firstPages.begin(), firstPages.end());
    return firstPages;
}

void printFirstPage(const std::vector<double>& runs)
{
    std::printf("preview first page %.1f ms (median of %zu; fastest %.1f, slowest %.1f)\n", runs[runs.size() / 2],
                runs.size(), runs.front(), runs.back());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QString url;
    int seedScale = 0;
    bool firstPageOnly = false;
    int rounds = 3;
    QTemporaryDir tmp;
    QString pdf = tmp.filePath(QStringLiteral("addressing.pdf"));
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--url"))
            url = args[i + 1];
        else if (args[i] == QLatin1String("--seed"))
            seedScale = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--pdf"))
            pdf = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--first-page-only"))
            firstPageOnly = args[i + 1] == QLatin1String("yes");
    }
    if (url.isEmpty()) {
        std::fprintf(
            stderr,
            "usage: bench_addressing --url URL [--seed SCALE] [--pdf FILE] [--rounds N] [--first-page-only yes]\n");
        return 2;
    }
    try {
        korva::Session session;
        korva::bench::openSession(session, url, seedScale);

        if (firstPageOnly) {
            firstPageRuns(session, 1); // warm-up, not measured
            printFirstPage(firstPageRuns(session, 9));
            return 0;
        }

        // Warm-up of the database caches and of the font machinery, not timed; the whole run's peak
        // memory is taken here, before the benchmark itself holds a laid-out document.
        int masterRows = 0;
        long detailRows = 0;
        dbFloor(session, masterRows, detailRows);
        resetPeak();
        renderAddressingReportPdf(session, 0, 0, pdf);
        const long peakKb = statusKb("VmHWM");
        const qint64 pdfBytes = QFile(pdf).size();

        AddressingQueryReport report(session);
        report.bindEvents();
        report.openMaster(0, 0);
        std::shared_ptr<Document> doc;
        const Timing layout = timeIt([&] { doc = report.ppReport1->generate(); });
        report.closeMaster();
        const Floor floor = makeFloor(*doc, 1200);

        // What is compared, round after round: the whole run against its floors. A further device is
        // one more entry; the ratio below reads the entries by name.
        std::vector<NamedRun> runs = {
            {"database floor", [&] { dbFloor(session, masterRows, detailRows); }},
            {"whole PDF run", [&] { renderAddressingReportPdf(session, 0, 0, pdf); }},
            {"paint floor (QPdfWriter)",
             [&] {
                 writeFloor(floor, tmp.filePath(QStringLiteral("floor.pdf")), doc->pageWidthMm(), doc->pageHeightMm());
             }},
            {"PDF device, same pages",
             [&] { report.ppReport1->printToPdf(tmp.filePath(QStringLiteral("device.pdf")), doc); }},
        };
        // Where the report reads the detail rows from one statement over every pair, its floor too.
        if (session.dialect().joinsLaterally()) {
            runs.push_back({"database floor, one statement", [&] {
                                long streamRows = 0;
                                dbFloorStream(session, streamRows);
                                if (streamRows != detailRows)
                                    throw std::runtime_error("the one statement read another number of rows");
                            }});
        }
        const std::vector<RunResult> results = interleave(runs, rounds);

        std::printf("backend %s\n", qPrintable(session.dialect().name()));
        std::printf("master rows %d, detail rows %ld, pages %d, primitives %zu\n", masterRows, detailRows,
                    doc->pageCount(), doc->primitiveCount());
        std::printf("medians of %d interleaved rounds, process CPU time (wall); the CPU time leaves out a database "
                    "server's own process\n",
                    rounds);
        for (const RunResult& r : results)
            std::printf("  %-28s %10.1f ms (%10.1f ms)\n", r.name.c_str(), r.cpuMedian(), r.wallMedian());
        std::printf("  %-28s %10.1f ms (%10.1f ms), once\n", "layout alone", layout.cpuMs, layout.wallMs);

        const RunResult& db = resultNamed(results, "database floor");
        const RunResult& whole = resultNamed(results, "whole PDF run");
        const RunResult& paint = resultNamed(results, "paint floor (QPdfWriter)");
        std::vector<double> ratios;
        for (size_t i = 0; i < whole.rounds.size(); ++i)
            ratios.push_back(whole.rounds[i].cpuMs / (db.rounds[i].cpuMs + paint.rounds[i].cpuMs));
        std::printf("whole run / (database floor + paint floor): %.2f CPU, %.2f wall; per round %.2f .. %.2f\n",
                    whole.cpuMedian() / (db.cpuMedian() + paint.cpuMedian()),
                    whole.wallMedian() / (db.wallMedian() + paint.wallMedian()),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        const RunResult& device = resultNamed(results, "PDF device, same pages");
        std::printf("PDF device on the same pages: %.2f x the paint floor's speed (CPU)\n",
                    paint.cpuMedian() / device.cpuMedian());
        printFirstPage(firstPageRuns(session, 5));
        std::printf("peak RSS of the whole run %ld kB, PDF %lld bytes\n", peakKb, qlonglong(pdfBytes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
