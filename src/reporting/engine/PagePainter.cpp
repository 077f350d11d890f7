/*
 * Draws the primitives of one laid-out page in their stored order, so later ones cover earlier
 * ones. Positions and sizes come in millimetres, pen widths and font sizes in points, and both are
 * scaled to device pixels here. Fonts are prepared once per call, and the font and pen last set
 * are remembered between texts.
 */
#include "reporting/engine/PagePainter.h"

#include "reporting/engine/Document.h"
#include "reporting/engine/TextMeasurer.h"

#include <QPaintDevice>
#include <QPainter>

namespace korva::report {

void paintPage(const Document& document, int pageIndex, QPainter& painter, double pixelsPerMm)
{
    // An index outside the document paints nothing and leaves the painter untouched.
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return;
    const Page& page = document.page(pageIndex);
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    constexpr double kMmPerPt = 25.4 / 72.0;

    // Fonts sized so that a point is 1/72 inch at pixelsPerMm, whatever the device's own dpi.
    struct PaintFont {
        QFont font;
        double ascentPx = 0;
        bool ready = false;
    };
    // Indexed by the document's font number; an entry is filled when a text first uses it, so
    // unused fonts cost no metrics.
    std::vector<PaintFont> fonts(size_t(document.fontCount()));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Without a brush, drawRect below draws the outline alone and keeps what lies inside it.
    painter.setBrush(Qt::NoBrush);

    // No font has index -1, so the first text sets its font.
    int currentFont = -1;
    QRgb currentColor = 0;
    bool penSet = false;

    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case PrimitiveKind::Text: {
            PaintFont& pf = fonts[p.font];
            if (!pf.ready) {
                const FontSpec& spec = document.font(p.font);
                // The factor 72 / deviceDpi turns pixels back into the device's own points. A 10
                // pt font at 300 / 25.4 pixels per mm needs 41.67 px, which a 96 dpi device gets
                // as 31.25 pt.
                pf.font = makeQFont(spec, spec.pointSize * kMmPerPt * pixelsPerMm * 72.0 / deviceDpi);
                pf.ascentPx = QFontMetricsF(pf.font, painter.device()).ascent();
                pf.ready = true;
            }
            if (currentFont != p.font) {
                painter.setFont(pf.font);
                currentFont = p.font;
            }
            if (!penSet || currentColor != p.color) {
                painter.setPen(QColor::fromRgba(p.color));
                currentColor = p.color;
                penSet = true;
            }
            // yMm is the top of the text, but drawText expects the baseline, hence the added
            // ascent.
            painter.drawText(QPointF(p.xMm * pixelsPerMm, p.yMm * pixelsPerMm + pf.ascentPx), document.text(p.ref));
            break;
        }
        case PrimitiveKind::Line: {
            QPen pen(QColor::fromRgba(p.color));
            pen.setWidthF(p.penWidthPt * kMmPerPt * pixelsPerMm);
            // Qt's default square cap would lengthen the line by half the pen width at both ends.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            // The pen is no longer the text pen, so the next text must set its own even if its
            // colour is unchanged.
            penSet = false;
            const double y = p.yMm * pixelsPerMm;
            painter.drawLine(QPointF(p.xMm * pixelsPerMm, y), QPointF((p.xMm + p.widthMm) * pixelsPerMm, y));
            break;
        }
        case PrimitiveKind::Rect: {
            const QRectF r(p.xMm * pixelsPerMm, p.yMm * pixelsPerMm, p.widthMm * pixelsPerMm, p.heightMm * pixelsPerMm);
            // Filled before outlined, so the fill cannot cover the inner half of the border. The
            // colour applies to the fill; the outline is black.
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
