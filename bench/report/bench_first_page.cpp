// Time to the first page painted, as the preview gets it: a progressive layout run stepped until
// page 1 is finished (the viewer's own first-page step), then page 1 painted at page width. Same report
// shape and sizing as bench_engine, so 1,000 and 1,000,000 detail lines can be compared. Medians of
// several runs per size, process CPU time and wall time.
//   bench_first_page [--runs N] [lines...]   (default 7 runs; 1000 1000000)
#include "Rounds.h"
#include "support/MemoryAddressingReport.h"

#include "report/Document.h"
#include "report/LayoutRun.h"
#include "report/PagePainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace korva::report;
using namespace korva::report::bench;
using namespace korva::report::test;

namespace {

// As the viewer does before it shows anything: steps bounded by page 1 being finished.
constexpr int FirstPageBudgetMs = 50;

int firstPage(Report& report)
{
    LayoutRun run(report);
    while (!run.isFinished() && run.document()->finishedPageCount() < 1)
        run.step(FirstPageBudgetMs, 1);
    QImage image(800, 1131, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(*run.document(), 0, painter, 800 / 210.0);
    painter.end();
    const int pages = run.document()->pageCount();
    run.cancel();
    return pages;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    std::vector<long> sizes;
    int runs = 7;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else
            sizes.push_back(args[i].toLong());
    }
    if (sizes.empty())
        sizes = {1000, 1000000};
    {
        MemoryAddressingReport<> warmUp; // fonts and glyph caches, once per process
        warmUp.fill(1, 1, 50);
        LayoutRun run(warmUp.report);
        run.runToEnd();
    }
    std::printf("%10s %10s %14s %14s %12s\n", "lines", "fill_ms", "first_page_ms", "(wall)", "pages_made");
    for (long lines : sizes) {
        const long addresses = std::max(1L, lines / 2);
        const int perChamber = int(std::min(500L, addresses));
        const long masters = std::max(1L, addresses / perChamber);
        const int chambers = int(std::min(10L, masters));
        const int warehouses = int((masters + chambers - 1) / chambers);
        auto shape = std::make_unique<MemoryAddressingReport<>>();
        const Timing fill = timeIt([&] {
            shape->fill(warehouses, chambers, perChamber);
            shape->rows.logo = MemoryAddressingRows::sampleLogo();
        });

        int pages = 0;
        const auto results = interleave({{"first page", [&] { pages = firstPage(shape->report); }}}, runs);
        std::printf("%10ld %10.1f %14.2f %14.2f %12d\n", lines, fill.wallMs, results[0].cpuMedian(),
                    results[0].wallMedian(), pages);
        std::fflush(stdout);
    }
    return 0;
}
