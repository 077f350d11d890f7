/*
 * Draws the primitives of one page in their stored order, so later ones cover earlier ones, with
 * positions scaled from millimetres to device pixels. Text comes as ready glyph runs from a cache,
 * either the caller's or one that lives for this call; lines, boxes and images go straight to the
 * painter. The painter's state is saved before and restored after.
 */
#include "report/PagePainter.h"

#include "report/Document.h"
#include "report/GlyphRunCache.h"
#include "report/TextMeasurer.h"

#include <QPaintDevice>
#include <QPainter>

namespace korva::report {

void paintPage(const Document& document, int pageIndex, QPainter& painter, double pixelsPerMm, GlyphRunCache* cache)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return;
    const Page& page = document.page(pageIndex);
    GlyphRunCache pageCache;
    GlyphRunCache& glyphs = cache ? *cache : pageCache;
    // Ties the cache to this document, scale and device before any font or run is asked of it.
    glyphs.use(document, pixelsPerMm, painter.device());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);

    // The pen is set again only when the colour changes. Zero is itself a possible colour, so
    // penSet tells whether currentColor describes the pen at all; lines and outlines clear it
    // because they install pens of their own.
    QRgb currentColor = 0;
    bool penSet = false;

    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case PrimitiveKind::Text: {
            const double ascentPx = glyphs.font(p.font).ascentPx;
            if (!penSet || currentColor != p.color) {
                painter.setPen(QColor::fromRgba(p.color));
                currentColor = p.color;
                penSet = true;
            }
            // yMm is the top of the text, while glyph runs are placed by their baseline, one
            // ascent lower.
            const QPointF baseline(p.xMm * pixelsPerMm, p.yMm * pixelsPerMm + ascentPx);
            for (const QGlyphRun& run : glyphs.runs(p.font, p.ref))
                painter.drawGlyphRun(baseline, run);
            break;
        }
        case PrimitiveKind::Line: {
            QPen pen(QColor::fromRgba(p.color));
            pen.setWidthF(p.penWidthPt * kMmPerPt * pixelsPerMm);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            penSet = false;
            const double y = p.yMm * pixelsPerMm;
            painter.drawLine(QPointF(p.xMm * pixelsPerMm, y), QPointF((p.xMm + p.widthMm) * pixelsPerMm, y));
            break;
        }
        case PrimitiveKind::Rect: {
            const QRectF r(p.xMm * pixelsPerMm, p.yMm * pixelsPerMm, p.widthMm * pixelsPerMm, p.heightMm * pixelsPerMm);
            if (p.flags & RectFilled)
                painter.fillRect(r, QColor::fromRgba(p.color));
            if (p.flags & RectOutlined) {
                QPen pen(Qt::black);
                pen.setWidthF(p.penWidthPt * kMmPerPt * pixelsPerMm);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                penSet = false;
                painter.drawRect(r);
            }
            break;
        }
        case PrimitiveKind::Image: {
            const QRectF r(p.xMm * pixelsPerMm, p.yMm * pixelsPerMm, p.widthMm * pixelsPerMm, p.heightMm * pixelsPerMm);
            painter.drawImage(r, document.image(p.ref));
            break;
        }
        }
    }
    painter.restore();
}

} // namespace korva::report
