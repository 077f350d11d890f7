// Time to the first page painted, as the preview gets it: a progressive layout run stepped in small
// slices until page 1 exists, then page 1 painted at page width. Same report shape and sizing as
// bench_engine, so 1,000 and 1,000,000 detail lines can be compared.
//   bench_first_page [lines...]   (default 1000 1000000)
#include "engine/AddressingShape.h"

#include "reporting/engine/Document.h"
#include "reporting/engine/LayoutRun.h"
#include "reporting/engine/PagePainter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace korva::report;
using namespace korva::report::test;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    std::vector<long> sizes;
    for (const QString& a : app.arguments().mid(1))
        sizes.push_back(a.toLong());
    if (sizes.empty())
        sizes = {1000, 1000000};
    {
        AddressingShape warmUp; // fonts and glyph caches, once per process
        warmUp.fill(1, 1, 50);
        LayoutRun run(warmUp.report);
        run.runToEnd();
    }
    std::printf("%10s %12s %14s\n", "lines", "fill_ms", "first_page_ms");
    for (long lines : sizes) {
        const long addresses = std::max(1L, lines / 2);
        const int perChamber = int(std::min(500L, addresses));
        const long masters = std::max(1L, addresses / perChamber);
        const int chambers = int(std::min(10L, masters));
        const int warehouses = int((masters + chambers - 1) / chambers);
        QElapsedTimer fillTimer;
        fillTimer.start();
        auto shape = std::make_unique<AddressingShape>();
        shape->fill(warehouses, chambers, perChamber);
        shape->logo->setPicture(AddressingShape::sampleLogo());
        const double fillMs = fillTimer.nsecsElapsed() / 1e6;

        QElapsedTimer t;
        t.start();
        LayoutRun run(shape->report);
        while (run.document()->pageCount() < 1 && !run.step(20)) {
        }
        QImage image(800, 1131, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(*run.document(), 0, painter, 800 / 210.0);
        painter.end();
        const double firstMs = t.nsecsElapsed() / 1e6;
        run.cancel();
        std::printf("%10ld %12.1f %14.1f\n", lines, fillMs, firstMs);
        std::fflush(stdout);
    }
    return 0;
}
