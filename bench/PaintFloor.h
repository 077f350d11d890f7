/*
 * Turns a laid-out document into lists of drawing operations per page, then replays them into a
 * PDF, so that converting units and fetching texts stays out of the replay. makeFloor fills a
 * Floor with the operations and the fonts and images they refer to by index; writeFloor only reads
 * it, so one Floor can be written many times. makeFloor has to be given 1200 dpi, the resolution
 * writeFloor sets, or everything lands at the wrong scale.
 */
#pragma once

// The paint floor of the PDF benchmarks: a document's primitives converted beforehand to plain
// drawing operations in device units, then painted into QPdfWriter with the bare QPainter calls and
// nothing else. The engine's own PDF device is measured against it.

#include "report/Document.h"
#include "report/TextMeasurer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <vector>

namespace korva::report::bench {

// kind, a PrimitiveKind cast to int, decides which fields count: a (the baseline start) and text
// for Text; a, b and penPx for Line; rect for the others.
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

inline Floor makeFloor(const Document& doc, double dpi)
{
    Floor f;
    const double ppm = dpi / 25.4;
    QImage device(1, 1, QImage::Format_ARGB32);
    // Font metrics depend on the device, so the 1x1 image gets the target resolution: 1200 dpi is
    // 47244.09 dots per metre, rounded to 47244.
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
            // The pen width goes from points to pixels by way of millimetres: 0.6 pt at 1200 dpi
            // is 0.6 / 72 * 1200 = 10 pixels.
            FloorOp op{int(q.kind), {}, {}, {}, q.font, {}, QColor::fromRgba(q.color), q.penWidthPt * 25.4 / 72 * ppm,
                       int(q.ref)};
            if (q.kind == PrimitiveKind::Text) {
                // drawText takes the baseline, while yMm is the top of the text, hence the added
                // ascent.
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

inline void writeFloor(const Floor& f, const QString& file, double wMm, double hMm)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QSizeF(wMm, hMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    bool first = true;
    for (const auto& ops : f.pages) {
        // The writer opens on its first page; a newPage before it would leave a blank one.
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
                // Qt's default square cap would lengthen the line by half the pen width at each
                // end.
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

} // namespace korva::report::bench
