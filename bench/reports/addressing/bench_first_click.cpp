// From the click on Visualiza to page 1 painted (run by hand): the real addressing screen over a
// session, all warehouses and chambers, the preview opened by the button as a user opens it. Where
// the time goes comes from the module's timing marks: each phase ends at a named instant (handler
// reached, master query open, preview built and shown, page 1 laid out, painted), and spans inside a
// phase (the detail query, font loads, shaping) are given beside it. Each phase has its wall time,
// the CPU time of the window's thread and that thread's page faults (memory touched for the first
// time: a new window's image, the database's page cache), whose price per page varies widely between
// machines and is largest in virtual machines.
//
// Each process clicks --runs times: the first click is cold (the report fonts not loaded yet, the
// statements not yet run in this process), the others warm. With --fresh K the program starts K
// processes of itself, and with --against OTHER as many of OTHER in alternation (a build of other
// code), and gives the medians of their cold clicks and of all warm ones side by side.
//
// Usage: bench_first_click --url URL [--runs N] [--fresh K [--against OTHER_BINARY]]
//   URL: sqlite:DIR or postgresql://USER@HOST:PORT/DB of a seeded database.
//   QT_QPA_PLATFORM=xcb under xvfb-run (with a window manager) gives the real-screen figure.

#include "BenchSession.h"
#include "Rounds.h"
#include "core/TimingMarks.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "report/Document.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

#if KORVA_BENCH_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace {

using korva::timing::Edge;

struct Event {
    const char* name;
    Edge edge;
    qint64 ns;
    double cpuMs; // of the thread that reached the mark: the window's
    long faults;  // page faults of that thread so far (minor: memory touched for the first time)
};

// CPU time of the calling thread. The process's would count the window system's event thread,
// which works beside the window's thread and is not part of what the click waits for.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Page faults of the calling thread: memory a phase touches for the first time (a new window's
// image, the database's page cache) costs a fault per page, whose price depends on the machine.
long threadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The marks of the click being timed; nothing is recorded between clicks.
QElapsedTimer g_clock;
std::vector<Event>* g_events = nullptr;

void record(const char* name, Edge edge)
{
    if (g_events)
        g_events->push_back({name, edge, g_clock.nsecsElapsed(), threadCpuMs(), threadFaults()});
}

// Returns once the window system has carried out every request made so far (the painted window's
// image copied to the screen): a round trip to the X server, which answers requests in order. A
// no-op on other platforms.
void waitForWindowSystem()
{
#if KORVA_BENCH_XCB
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
#endif
}

// One click's breakdown: phases in the order they ended, each named by the mark that ends it (wall
// and process CPU time), with the spans that ended inside it (their wall time and count). "shown"
// and "on screen" are the bench's own marks: the turn of the event loop after the paint, when the
// painted window has been handed to the window system, and the moment the window system has put it
// on the screen.
struct Row {
    std::string name;
    double wallMs = 0;
    double cpuMs = 0;
    double faults = 0;
};
using Breakdown = std::vector<Row>;

Breakdown breakdownOf(const std::vector<Event>& events)
{
    Breakdown out;
    std::map<std::string, bool> seen;
    std::map<std::string, qint64> open;
    std::map<std::string, std::pair<double, int>> spanIn; // phase-local span totals and counts
    qint64 phaseStart = 0;
    const double cpuStart = events.empty() ? 0 : events.front().cpuMs;
    double phaseCpuStart = cpuStart;
    const long faultStart = events.empty() ? 0 : events.front().faults;
    long phaseFaultStart = faultStart;
    bool laidOut = false;
    Row totalToPaint;
    for (const Event& e : events) {
        const std::string name = e.name;
        if (e.edge == Edge::Begin) {
            open[name] = e.ns;
        } else if (e.edge == Edge::End) {
            if (auto it = open.find(name); it != open.end()) {
                spanIn[name].first += double(e.ns - it->second) / 1e6;
                ++spanIn[name].second;
                open.erase(it);
            }
        } else {
            if (seen[name])
                continue;
            // A paint before page 1 exists shows no page.
            if ((name == "paint start" || name == "page painted") && !laidOut)
                continue;
            seen[name] = true;
            laidOut = laidOut || name == "page 1 laid out";
            out.push_back(
                {name, double(e.ns - phaseStart) / 1e6, e.cpuMs - phaseCpuStart, double(e.faults - phaseFaultStart)});
            for (const auto& [span, total] : spanIn)
                out.push_back({name + "|  of which " + span + " x" + std::to_string(total.second), total.first, 0, 0});
            spanIn.clear();
            phaseStart = e.ns;
            phaseCpuStart = e.cpuMs;
            phaseFaultStart = e.faults;
            if (name == "page painted")
                totalToPaint = {name, double(e.ns) / 1e6, e.cpuMs - cpuStart, double(e.faults - faultStart)};
        }
    }
    out.push_back(totalToPaint);
    out.back().name = "TOTAL to page 1 painted";
    out.push_back({"TOTAL to on screen", double(phaseStart) / 1e6, phaseCpuStart - cpuStart,
                   double(phaseFaultStart - faultStart)});
    return out;
}

// Clicks Visualiza on the screen and returns when the preview, closed right after page 1 was
// painted, has gone.
Breakdown clickOnce(TF_REnderecamentoProduto& screen)
{
    std::vector<Event> events;
    TF_Preview* preview = nullptr;
    bool painted = false;
    // The first paint showing page 1 ends the click; the window closes a turn of the loop later.
    struct Watch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && onPaint)
                QTimer::singleShot(0, this, onPaint);
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        if (painted || !preview || !preview->ppViewer1->document()
            || preview->ppViewer1->document()->finishedPageCount() < 1)
            return;
        painted = true;
        record("shown", Edge::Point);
        waitForWindowSystem();
        record("on screen", Edge::Point);
        g_events = nullptr;
        preview->done(0);
    };
    screen.setPreviewCreated([&](TF_Preview* shown) {
        preview = shown;
        shown->ppViewer1->viewport()->installEventFilter(&watch);
        QTimer::singleShot(60000, shown, [shown] { shown->done(0); }); // never hang on a silent preview
    });
    g_events = &events;
    g_clock.start();
    screen.B_Visualiza->click();
    g_events = nullptr;
    if (!painted)
        throw std::runtime_error("the preview closed before it showed page 1");
    return breakdownOf(events);
}

void printRun(int index, const Breakdown& b)
{
    std::printf("RUN %d", index);
    for (const Row& r : b)
        std::printf("\t%s=%.3f/%.3f/%.0f", r.name.c_str(), r.wallMs, r.cpuMs, r.faults);
    std::printf("\n");
}

int runClicks(const QString& url, int runs)
{
    korva::Session session;
    korva::bench::openSession(session, url);
    TF_PesquisaGlobal5Report lookup(session);
    TF_REnderecamentoProduto screen(session, lookup);
    screen.show();
    // The screen is on the screen before the click, as for a user.
    QElapsedTimer wait;
    wait.start();
    while (!(screen.windowHandle() && screen.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    korva::timing::setHook(&record);
    for (int i = 0; i < runs; ++i) {
        printRun(i, clickOnce(screen));
        std::fflush(stdout);
        QCoreApplication::processEvents();
    }
    korva::timing::setHook(nullptr);
    return 0;
}

// Medians per phase name, phases in the order of their first appearance.
struct Table {
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> wall;
    std::map<std::string, std::vector<double>> cpu;
    std::map<std::string, std::vector<double>> faults;
    void add(const std::string& name, double wallMs, double cpuMs, double faultCount)
    {
        if (!wall.count(name))
            order.push_back(name);
        wall[name].push_back(wallMs);
        cpu[name].push_back(cpuMs);
        faults[name].push_back(faultCount);
    }
};

void parseRuns(const QByteArray& output, Table& cold, Table& warm)
{
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("RUN "))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        Table& table = fields[0] == "RUN 0" ? cold : warm;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const qsizetype eq = fields[i].lastIndexOf('=');
            const QList<QByteArray> times = fields[i].mid(eq + 1).split('/');
            table.add(fields[i].left(eq).toStdString(), times.value(0).toDouble(), times.value(1).toDouble(),
                      times.value(2).toDouble());
        }
    }
}

void printTables(const char* title, const std::vector<std::pair<QString, Table*>>& tables)
{
    std::printf("\n%s (median ms wall / thread CPU, page faults; n = runs)\n", title);
    std::vector<std::string> order;
    for (const auto& [label, table] : tables)
        for (const std::string& name : table->order)
            if (std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
    std::printf("  %-44s", "phase, ended by");
    for (const auto& [label, table] : tables)
        std::printf(" %27s", qPrintable(label.right(27)));
    std::printf("\n");
    for (const std::string& name : order) {
        // A span's row is keyed by its phase too: font loads of the layout and of the paint differ.
        const size_t bar = name.find('|');
        std::printf("  %-44s", (bar == std::string::npos ? name : name.substr(bar + 1)).c_str());
        for (const auto& [label, table] : tables) {
            const auto it = table->wall.find(name);
            if (it == table->wall.end())
                std::printf(" %27s", "-");
            else if (bar != std::string::npos)
                std::printf(" %7.1f %14s (%2zu)", korva::report::bench::medianOf(it->second), "", it->second.size());
            else
                std::printf(" %7.1f /%6.1f %6.0f (%2zu)", korva::report::bench::medianOf(it->second),
                            korva::report::bench::medianOf(table->cpu.at(name)),
                            korva::report::bench::medianOf(table->faults.at(name)), it->second.size());
        }
        std::printf("\n");
    }
}

int runFresh(const QString& self, const QString& against, const QStringList& childArgs, int processes)
{
    std::vector<QString> binaries{self};
    if (!against.isEmpty())
        binaries.push_back(against);
    std::vector<Table> cold(binaries.size()), warm(binaries.size());
    for (int round = 0; round < processes; ++round) {
        for (size_t k = 0; k < binaries.size(); ++k) {
            const size_t b = (size_t(round) + k) % binaries.size(); // none always runs first
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(binaries[b], childArgs);
            if (!child.waitForFinished(300000) || child.exitCode() != 0)
                throw std::runtime_error("a child run failed: " + binaries[b].toStdString());
            parseRuns(child.readAllStandardOutput(), cold[b], warm[b]);
        }
    }
    std::vector<std::pair<QString, Table*>> coldTables, warmTables;
    for (size_t b = 0; b < binaries.size(); ++b) {
        const QString label = b == 0 ? QStringLiteral("this") : QStringLiteral("against");
        coldTables.emplace_back(label, &cold[b]);
        warmTables.emplace_back(label, &warm[b]);
    }
    std::printf("%d fresh processes per binary%s\n", processes,
                against.isEmpty() ? "" : qPrintable(QStringLiteral(", against ") + against));
    printTables("cold: the first click of each process", coldTables);
    printTables("warm: the later clicks", warmTables);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QString url;
    QString against;
    int runs = 5;
    int fresh = 0;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--url"))
            url = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--fresh"))
            fresh = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--against"))
            against = args[i + 1];
    }
    if (url.isEmpty()) {
        std::fprintf(stderr, "usage: bench_first_click --url URL [--runs N] [--fresh K [--against OTHER_BINARY]]\n");
        return 2;
    }
    try {
        if (fresh > 0)
            return runFresh(app.applicationFilePath(), against,
                            {QStringLiteral("--url"), url, QStringLiteral("--runs"), QString::number(runs)}, fresh);
        return runClicks(url, runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
