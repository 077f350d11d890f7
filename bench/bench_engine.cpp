// Engine benchmark: a master/detail report of the addressing report's shape (page header,
// warehouse and chamber groups, a 4-column sub-report of address groups per master row) over
// in-memory rows, at several sizes. Prints per size: layout time, pages and primitives, bytes per
// primitive (peak RSS growth during layout / primitives), and PDF writing time of the engine's
// device against a floor program that paints the same primitives straight into QPdfWriter.
//
// Usage: bench_engine [--no-pdf] [--keep DIR] [lines...]   (default 1000 100000 1000000)

#include "PaintFloor.h"
#include "engine/AddressingShape.h"

#include "reporting/engine/Document.h"
#include "reporting/engine/TextMeasurer.h"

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
#include <string>

using namespace korva::report;
using namespace korva::report::test;

namespace {

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size() + 1));
    return -1;
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

using namespace korva::report::bench;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    bool pdf = true;
    QString keep;
    std::vector<long> sizes;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--no-pdf"))
            pdf = false;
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
        AddressingShape warmUp;
        warmUp.fill(1, 1, 50);
        warmUp.logo->setPicture(AddressingShape::sampleLogo());
        auto doc = warmUp.report.generate();
        warmUp.report.printToPdf(tmp.filePath(QStringLiteral("warm.pdf")), doc);
    }
    std::printf("Times are process CPU time (the machine is shared); layout wall time in brackets.\n");
    std::printf("%10s %8s %9s %10s %10s %10s %12s %10s %10s %7s\n", "lines", "masters", "pages", "primitives",
                "layout_ms", "(wall)", "bytes/prim", "pdf_ms", "floor_ms", "ratio");
    for (long lines : sizes) {
        const long addresses = std::max(1L, lines / 2); // 2 lines per address on average
        const int perChamber = int(std::min(500L, addresses));
        const long masters = std::max(1L, addresses / perChamber);
        const int chambers = int(std::min(10L, masters));
        const int warehouses = int((masters + chambers - 1) / chambers);

        auto shape = std::make_unique<AddressingShape>();
        const size_t made = shape->fill(warehouses, chambers, perChamber);
        shape->logo->setPicture(AddressingShape::sampleLogo());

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

        double pdfMs = 0;
        double floorMs = 0;
        if (pdf) {
            const QString enginePdf = tmp.filePath(QStringLiteral("engine-%1.pdf").arg(lines));
            const QString floorPdf = tmp.filePath(QStringLiteral("floor-%1.pdf").arg(lines));
            Floor floor = makeFloor(*doc, 1200);
            // Alternate the two writers twice and keep the better time of each, so that neither
            // gains from running second on a warm cache.
            for (int round = 0; round < 2; ++round) {
                c0 = cpuMs();
                shape->report.printToPdf(enginePdf, doc);
                const double e = cpuMs() - c0;
                c0 = cpuMs();
                writeFloor(floor, floorPdf, doc->pageWidthMm(), doc->pageHeightMm());
                const double fl = cpuMs() - c0;
                pdfMs = round == 0 ? e : std::min(pdfMs, e);
                floorMs = round == 0 ? fl : std::min(floorMs, fl);
                if (lines >= 1000000)
                    break; // one round at the largest size keeps the run short
            }
            if (!keep.isEmpty()) {
                QDir().mkpath(keep);
                QFile::remove(keep + QStringLiteral("/engine-%1.pdf").arg(lines));
                QFile::copy(enginePdf, keep + QStringLiteral("/engine-%1.pdf").arg(lines));
            }
            QFile::remove(enginePdf);
            QFile::remove(floorPdf);
        }
        std::printf("%10zu %8ld %9d %10.0f %10.1f %10.1f %12.1f %10.1f %10.1f %7.3f\n", made, masters, doc->pageCount(),
                    prims, layoutMs, layoutWallMs, bytesPerPrim, pdfMs, floorMs, pdf ? pdfMs / floorMs : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
