// Engine benchmark: the addressing report's definition (page header,
// warehouse and chamber groups, a 4-column sub-report of address groups per master row) over
// in-memory rows, at several sizes. Prints per size: layout time, pages and primitives, bytes per
// primitive (peak RSS growth during layout / primitives), and the PDF writing time of each writer in a
// list: the engine's device and a floor program that paints the same primitives straight into QPdfWriter.
//
// Usage: bench_engine [--no-pdf] [--rounds N] [--keep DIR] [lines...]   (default 3 rounds, one at a million
// lines and above; 1000 100000 1000000)

#include "PaintFloor.h"
#include "ProcessMemory.h"
#include "Rounds.h"
#include "support/MemoryAddressingReport.h"

#include "report/Document.h"
#include "report/TextMeasurer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

using namespace korva::report;
using namespace korva::report::test;

namespace {

using namespace korva::report::bench;

struct PdfWriter {
    std::string name;
    std::function<void(MemoryAddressingReport<>&, const std::shared_ptr<Document>&, const Floor&, const QString& file)>
        write;
};

void printHeader(const std::vector<PdfWriter>& writers)
{
    std::printf("Times are medians of process CPU time over interleaved rounds (the machine is shared); wall\n"
                "time in brackets; x_floor: CPU time against the last writer, the QPdfWriter floor.\n");
    std::printf("%10s %8s %9s %10s %10s %10s %12s", "lines", "masters", "pages", "primitives", "layout_ms", "(wall)",
                "bytes/prim");
    for (const PdfWriter& w : writers)
        std::printf(" %20s %8s %7s", (w.name + "_ms").c_str(), "(wall)", "x_floor");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    bool pdf = true;
    int rounds = 3;
    QString keep;
    std::vector<long> sizes;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--no-pdf"))
            pdf = false;
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else
            sizes.push_back(args[i].toLong());
    }
    if (sizes.empty())
        sizes = {1000, 100000, 1000000};

    QTemporaryDir tmp;
    {
        // Font database, glyph caches and the like are set up once per process, not per row.
        MemoryAddressingReport<> warmUp;
        warmUp.fill(1, 1, 50);
        warmUp.rows.logo = MemoryAddressingRows::sampleLogo();
        auto doc = warmUp.report.generate();
        warmUp.report.printToPdf(tmp.filePath(QStringLiteral("warm.pdf")), doc);
    }
    // The PDF writers compared, each writing the same laid-out document to a file of its own; the last
    // is the floor that the others are measured against.
    const std::vector<PdfWriter> writers = {
        {"engine",
         [](MemoryAddressingReport<>& shape, const std::shared_ptr<Document>& doc, const Floor&, const QString& file) {
             shape.report.printToPdf(file, doc);
         }},
        {"qpdfwriter_floor",
         [](MemoryAddressingReport<>&, const std::shared_ptr<Document>& doc, const Floor& floor, const QString& file) {
             writeFloor(floor, file, doc->pageWidthMm(), doc->pageHeightMm());
         }},
    };
    printHeader(pdf ? writers : std::vector<PdfWriter>{});
    for (long lines : sizes) {
        const long addresses = std::max(1L, lines / 2); // 2 lines per address on average
        const int perChamber = int(std::min(500L, addresses));
        const long masters = std::max(1L, addresses / perChamber);
        const int chambers = int(std::min(10L, masters));
        const int warehouses = int((masters + chambers - 1) / chambers);

        auto shape = std::make_unique<MemoryAddressingReport<>>();
        const size_t made = shape->fill(warehouses, chambers, perChamber);
        shape->rows.logo = MemoryAddressingRows::sampleLogo();

        resetPeak();
        const long rssBefore = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        double c0 = cpuMs();
        std::shared_ptr<Document> doc = shape->report.generate();
        const double layoutMs = cpuMs() - c0;
        const double layoutWallMs = t.nsecsElapsed() / 1e6;
        const long peak = statusKb("VmHWM:");
        const double prims = double(doc->primitiveCount());
        const double bytesPerPrim = (peak - rssBefore) * 1024.0 / prims;

        std::vector<RunResult> results;
        if (pdf) {
            const Floor floor = makeFloor(*doc, 1200);
            std::vector<NamedRun> runs;
            for (const PdfWriter& w : writers) {
                const QString file = tmp.filePath(QString::fromStdString(w.name) + QStringLiteral(".pdf"));
                runs.push_back({w.name, [&, file] { w.write(*shape, doc, floor, file); }});
            }
            results = interleave(runs, lines >= 1000000 ? 1 : rounds);
            if (!keep.isEmpty()) {
                QDir().mkpath(keep);
                for (const PdfWriter& w : writers) {
                    const QString name = QStringLiteral("/%1-%2.pdf").arg(QString::fromStdString(w.name)).arg(lines);
                    QFile::remove(keep + name);
                    QFile::copy(tmp.filePath(QString::fromStdString(w.name) + QStringLiteral(".pdf")), keep + name);
                }
            }
            for (const PdfWriter& w : writers)
                QFile::remove(tmp.filePath(QString::fromStdString(w.name) + QStringLiteral(".pdf")));
        }
        std::printf("%10zu %8ld %9d %10.0f %10.1f %10.1f %12.1f", made, masters, doc->pageCount(), prims, layoutMs,
                    layoutWallMs, bytesPerPrim);
        const double floorMs = results.empty() ? 0 : results.back().cpuMedian();
        for (const RunResult& w : results)
            std::printf(" %20.1f %8.1f %7.3f", w.cpuMedian(), w.wallMedian(), w.cpuMedian() / floorMs);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
