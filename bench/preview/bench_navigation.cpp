// Preview navigation benchmark (run by hand) on the addressing report of a seeded database:
//  - text search over the whole laid-out report: the first search of a document (every distinct
//    text folded once) and later searches (folded texts reused), for a few typed texts;
//  - the thumbnail panel scrolled through every page: pictures painted, cache bytes, process memory;
//  - the preview's first page with the side panel shown and hidden, interleaved.
// Times are wall clock and CPU time of this thread (the machine is shared: compare CPU times).
//
// Usage: bench_navigation --url URL [--runs N] [--first-page-only yes]
//   URL: sqlite:DIR or postgresql://USER@HOST:PORT/DB, seeded (korva-host seed --scale 100 ...).

#include "BenchSession.h"
#include "ProcessMemory.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "preview/ThumbnailPanel.h"
#include "report/Document.h"
#include "report/DocumentSearch.h"
#include "report/Report.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korva::report;

using namespace korva::report::bench;

namespace {

// Reads the CPU clock of the calling thread alone, so work done on other threads shows in the wall
// time but not here. Only the difference of two readings has a meaning.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timing {
    double wallMs;
    double cpuMs;
};

template <typename F>
Timing timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    const double c0 = cpuMs();
    f();
    return {double(t.nsecsElapsed()) / 1e6, cpuMs() - c0};
}

// The outline's own memory: its entries plus, at most, the texts its titles added to the document's
// table (header and UTF-16 text of each distinct title, counted even where a page prints it too).
void outlineMemory(const Document& doc)
{
    std::size_t titleBytes = 0;
    QSet<std::uint32_t> titles;
    // Titles are counted by reference, so one shared by several nodes adds its bytes once.
    for (const OutlineEntry& e : doc.outline())
        if (!titles.contains(e.titleRef)) {
            titles.insert(e.titleRef);
            // Counts 16 bytes for the header and two for each UTF-16 unit, with one more unit for
            // the terminator: a capacity of 10 gives 16 + 11 * 2 = 38.
            titleBytes += 16 + std::size_t(doc.text(e.titleRef).capacity() + 1) * 2;
        }
    const std::size_t entryBytes = doc.outline().capacity() * sizeof(OutlineEntry);
    std::printf("outline: %zu nodes, %zu bytes of entries + %zu bytes of titles = %.0f bytes a node\n",
                doc.outline().size(), entryBytes, titleBytes,
                double(entryBytes + titleBytes) / double(std::max<std::size_t>(1, doc.outline().size())));
}

// Times each text twice per run on a fresh DocumentSearch, so that no run inherits folded texts
// from the one before. runs has to be at least 1, which main sees to, because the medians index
// the sorted vectors without a check.
void searchBench(const std::shared_ptr<const Document>& doc, int runs)
{
    const QStringList texts = {QStringLiteral("coxao"), QStringLiteral("misto"), QStringLiteral("a"),
                               QStringLiteral("camara"), QStringLiteral("zzzz nada")};
    std::printf("document: %d pages, %zu primitives, %d distinct texts, %zu outline nodes\n", doc->pageCount(),
                doc->primitiveCount(), doc->textCount(), doc->outline().size());
    for (const QString& text : texts) {
        std::vector<Timing> cold;
        std::vector<Timing> warm;
        std::size_t count = 0;
        for (int r = 0; r < runs; ++r) {
            DocumentSearch search;
            search.setDocument(doc);
            cold.push_back(timed([&] {
                search.setText(text);
                search.update(doc->pageCount());
            }));
            // Clears the text outside the timing while keeping the document, so the second setText
            // changes the text instead of repeating the current one.
            search.setText(QString());
            warm.push_back(timed([&] {
                search.setText(text);
                search.update(doc->pageCount());
            }));
            count = search.matches().size();
        }
        const auto byCpu = [](const Timing& a, const Timing& b) { return a.cpuMs < b.cpuMs; };
        // Sorting by CPU time means the wall time printed is that of the run with the median CPU
        // time, not a median of its own. 5 runs take index 2; 4 runs do too, the upper of the two
        // middle ones.
        std::sort(cold.begin(), cold.end(), byCpu);
        std::sort(warm.begin(), warm.end(), byCpu);
        std::printf("search %-10s %8zu matches: first search cpu %.1f ms (wall %.1f), later search cpu %.1f ms "
                    "(wall %.1f)  [median of %d]\n",
                    qPrintable(QLatin1Char('"') + text + QLatin1Char('"')), count, cold[cold.size() / 2].cpuMs,
                    cold[cold.size() / 2].wallMs, warm[warm.size() / 2].cpuMs, warm[warm.size() / 2].wallMs, runs);
    }
}

void thumbnailBench(const std::shared_ptr<const Document>& doc)
{
    ThumbnailPanel panel;
    panel.resize(220, 700);
    panel.show();
    // Lets the panel handle its show and first paint events before the baseline is read. The
    // document is already in memory by then, so its size is part of the baseline.
    QApplication::processEvents();
    const long rssBefore = statusKb("VmRSS");
    panel.setDocument(doc);
    panel.refresh(doc->pageCount());
    QScrollBar* bar = panel.verticalScrollBar();
    qsizetype peakCache = 0;
    long peakRss = rssBefore;
    const Timing t = timed([&] {
        // value may run past the end while the bar is held at its maximum, so a last stretch
        // shorter than a page step is shown too: a maximum of 1000 and a step of 700 give 0, 700
        // and 1000. A maximum of 0 still gives one pass.
        for (int value = 0;; value += bar->pageStep()) {
            bar->setValue(std::min(value, bar->maximum()));
            panel.viewport()->repaint();   // the cached pictures and blank cards
            QApplication::processEvents(); // the missing pictures, after the paint
            peakCache = std::max(peakCache, panel.cachedBytes());
            // Reading /proc costs time inside the measured section, so only every 50th screen is
            // sampled; one more reading follows the loop.
            if ((value / bar->pageStep()) % 50 == 0)
                peakRss = std::max(peakRss, statusKb("VmRSS"));
            if (value >= bar->maximum())
                break;
        }
    });
    peakRss = std::max(peakRss, statusKb("VmRSS"));
    std::printf("thumbnails: scrolled through %d pages a screen at a time in %.0f ms (cpu %.0f ms), %d pictures "
                "painted, cache peak %lld kB (budget %lld kB), %d kept; RSS %ld kB before, peak %ld kB\n",
                doc->pageCount(), t.wallMs, t.cpuMs, panel.paintedCount(), qlonglong(peakCache / 1024),
                qlonglong(ThumbnailPanel::DefaultBudgetBytes / 1024), panel.cachedCount(), rssBefore, peakRss);
}

// From the button to the first paint of page 1 by the viewer, the side panel shown or hidden:
// wall clock time and CPU time of this thread.
Timing firstPageMs(korva::Session& session, bool panelShown)
{
    AddressingQueryReport report(session);
    report.bindEvents();
    QElapsedTimer t;
    // The clock starts once the report is built and its events are bound, so the figures cover
    // opening the master, building the preview, and laying out and painting page 1.
    t.start();
    const double cpuStart = cpuMs();
    report.openMaster(0, 0);
    report.ppReport1->setDeviceType(QStringLiteral("Screen"));
    TF_Preview preview(session);
    if (!panelShown)
        preview.panelButton()->setChecked(false);
    double ms = -1;
    // Event filter on the viewer's viewport that takes both times and closes the preview. It
    // writes through pointers to locals of firstPageMs, which are still alive because Execute has
    // not returned when it fires.
    struct Watch : QObject {
        TF_Preview* preview;
        QElapsedTimer* clock;
        double* ms;
        double* cpu;
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            const auto document = preview->ppViewer1->document();
            // Paints that come before page 1 is finished pass uncounted, and seen keeps a later
            // paint from queuing a second reading.
            if (event->type() == QEvent::Paint && !seen && document && document->finishedPageCount() >= 1) {
                seen = true;
                // The filter is called before the viewport handles the paint, so the reading waits
                // for the event loop to come round again, when the page has been drawn.
                QTimer::singleShot(0, preview, [this] {
                    *ms = double(clock->nsecsElapsed()) / 1e6;
                    *cpu = cpuMs();
                    preview->done(0);
                });
            }
            return false;
        }
    } watch;
    watch.preview = &preview;
    watch.clock = &t;
    watch.ms = &ms;
    double cpuEnd = 0;
    watch.cpu = &cpuEnd;
    preview.ppViewer1->viewport()->installEventFilter(&watch);
    // Closes the preview after 60 seconds if no page was painted, so that Execute returns; ms is
    // then still -1, which becomes the exception below.
    QTimer::singleShot(60000, &preview, [&preview] { preview.done(0); });
    preview.Execute(*report.ppReport1);
    // Comes before the check so that the master is closed on a failed run too.
    report.closeMaster();
    if (ms < 0)
        throw std::runtime_error("the preview closed before it showed a page");
    return {ms, cpuEnd - cpuStart};
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication, which picks the platform plugin when constructed; a value
    // from the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QString url;
    int runs = 5;
    bool firstPageOnly = false;
    const QStringList args = app.arguments().mid(1);
    // Options are read strictly in pairs, so "--first-page-only" needs its "yes" and a last option
    // without a value is ignored. A --runs value that is 0, negative or not a number becomes 1.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--url"))
            url = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--first-page-only"))
            firstPageOnly = args[i + 1] == QLatin1String("yes");
    }
    if (url.isEmpty()) {
        std::fprintf(stderr, "usage: bench_navigation --url URL [--runs N] [--first-page-only yes]\n");
        return 2;
    }
    try {
        korva::Session session;
        korva::bench::openSession(session, url);

        std::vector<Timing> shown;
        std::vector<Timing> hidden;
        // The result is dropped: this run pays for what is set up once per process, such as font
        // loading.
        firstPageMs(session, true); // warm-up
        for (int r = 0; r < runs; ++r) {
            shown.push_back(firstPageMs(session, true));
            hidden.push_back(firstPageMs(session, false));
        }
        // Sorts its own copy by the field asked for, so the wall and CPU medians may come from
        // different runs. An even count yields the upper of the two middle values.
        const auto median = [](std::vector<Timing> v, double Timing::*field) {
            std::sort(v.begin(), v.end(), [field](const Timing& a, const Timing& b) { return a.*field < b.*field; });
            return v[v.size() / 2].*field;
        };
        std::printf("preview first page (medians of %d, interleaved): side panel shown wall %.1f ms, cpu %.1f ms; "
                    "hidden wall %.1f ms, cpu %.1f ms\n",
                    runs, median(shown, &Timing::wallMs), median(shown, &Timing::cpuMs),
                    median(hidden, &Timing::wallMs), median(hidden, &Timing::cpuMs));
        if (firstPageOnly)
            return 0;

        AddressingQueryReport report(session);
        report.bindEvents();
        report.openMaster(0, 0);
        QElapsedTimer t;
        t.start();
        const std::shared_ptr<const Document> doc = report.ppReport1->generate();
        std::printf("layout %.0f ms\n", double(t.nsecsElapsed()) / 1e6);
        // The parts that follow work on the finished document alone, so the master can be closed
        // first.
        report.closeMaster();
        outlineMemory(*doc);
        searchBench(doc, runs);
        thumbnailBench(doc);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
