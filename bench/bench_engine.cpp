// Engine benchmark: a master/detail report of the addressing report's shape (page header,
// warehouse and chamber groups, a 4-column sub-report of address groups per master row) over
// in-memory rows, at several sizes. Prints per size: layout time, pages and primitives, bytes per
// primitive (peak RSS growth during layout / primitives), and PDF writing time of the engine's
// device against a floor program that paints the same primitives straight into QPdfWriter.
//
// Usage: bench_engine [--no-pdf] [--keep DIR] [lines...]   (default 1000 100000 1000000)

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

// The floor: the document's primitives converted beforehand to plain drawing operations in device
// units, then painted with the bare QPainter calls and nothing else.
struct FloorOp {
    int kind;
    QPointF a;
    QPointF b;
    QRectF rect;
    int font;
    QString text;
    QColor color;
    double penPx;
    int image;
};

struct Floor {
    std::vector<std::vector<FloorOp>> pages;
    std::vector<QFont> fonts;
    std::vector<double> ascents;
    std::vector<QImage> images;
};

Floor makeFloor(const Document& doc, double dpi)
{
    Floor f;
    const double ppm = dpi / 25.4;
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    device.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    for (int i = 0; i < doc.fontCount(); ++i) {
        f.fonts.push_back(makeQFont(doc.font(std::uint16_t(i)), doc.font(std::uint16_t(i)).pointSize));
        f.ascents.push_back(QFontMetricsF(f.fonts.back(), &device).ascent());
    }
    for (int i = 0; i < doc.imageCount(); ++i)
        f.images.push_back(doc.image(std::uint32_t(i)));
    for (int p = 0; p < doc.pageCount(); ++p) {
        std::vector<FloorOp> ops;
        for (const Primitive& q : doc.page(p).items) {
            FloorOp op{int(q.kind), {}, {}, {}, q.font, {}, QColor::fromRgba(q.color), q.penWidthPt * 25.4 / 72 * ppm,
                       int(q.ref)};
            if (q.kind == PrimitiveKind::Text) {
                op.a = QPointF(q.xMm * ppm, q.yMm * ppm + f.ascents[q.font]);
                op.text = doc.text(q.ref);
            } else if (q.kind == PrimitiveKind::Line) {
                op.a = QPointF(q.xMm * ppm, q.yMm * ppm);
                op.b = QPointF((q.xMm + q.widthMm) * ppm, q.yMm * ppm);
            } else {
                op.rect = QRectF(q.xMm * ppm, q.yMm * ppm, q.widthMm * ppm, q.heightMm * ppm);
            }
            ops.push_back(op);
        }
        f.pages.push_back(std::move(ops));
    }
    return f;
}

void writeFloor(const Floor& f, const QString& file, double wMm, double hMm)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QSizeF(wMm, hMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    bool first = true;
    for (const auto& ops : f.pages) {
        if (!first)
            writer.newPage();
        first = false;
        for (const FloorOp& op : ops) {
            switch (PrimitiveKind(op.kind)) {
            case PrimitiveKind::Text:
                painter.setFont(f.fonts[size_t(op.font)]);
                painter.setPen(op.color);
                painter.drawText(op.a, op.text);
                break;
            case PrimitiveKind::Line: {
                QPen pen(op.color);
                pen.setWidthF(op.penPx);
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                painter.drawLine(op.a, op.b);
                break;
            }
            case PrimitiveKind::Rect:
                painter.fillRect(op.rect, op.color);
                break;
            case PrimitiveKind::Image:
                painter.drawImage(op.rect, f.images[size_t(op.image)]);
                break;
            }
        }
    }
}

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
