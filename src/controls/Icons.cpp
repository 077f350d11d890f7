/*
 * Paints each toolbar glyph with QPainter calls on a transparent pixmap and wraps the result in a
 * QIcon. glyphIcon sets antialiasing, no pen and a navy brush before it picks the glyph. The
 * paging triangles and find arrows rely on exactly that state, while the larger pictures change
 * pen, brush or antialiasing as they go and need not restore them, since the painter serves one
 * glyph only.
 */
#include "controls/Icons.h"

#include "controls/Colours.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korva {

namespace {

int sizeOf(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Exit:
    case Glyph::Print:
    case Glyph::SidePanel:
        return 24;
    // A glyph drawn on the 24-pixel square has to be listed above, or its picture is cut off at 16
    // pixels.
    default:
        return 16;
    }
}

// A solid navy triangle across the 16-pixel square: its tip at tipX, its base upright at baseX.
void pagingTriangle(QPainter& p, double tipX, double baseX)
{
    // Symmetrical about y = 8; the side of the tip gives the direction, so tip 4 with base 11
    // points left.
    QPainterPath path;
    path.moveTo(tipX, 8);
    path.lineTo(baseX, 2.5);
    path.lineTo(baseX, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void paintExit(QPainter& p)
{
    // An open door with an arrow leaving it.
    p.setBrush(QColor(150, 90, 40));
    p.drawRect(QRectF(3, 2, 11, 20));
    p.setBrush(QColor(230, 200, 150));
    p.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(9, 5), QPointF(9, 23), QPointF(3, 22)}));
    p.setBrush(QColor(200, 30, 30));
    // The shaft ends at 19 and the head starts at 18, so the overlap leaves no gap.
    p.drawRect(QRectF(12, 10.5, 7, 3));
    QPainterPath arrow;
    arrow.moveTo(23, 12);
    arrow.lineTo(18, 7);
    arrow.lineTo(18, 17);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void paintPrint(QPainter& p)
{
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawRect(QRectF(6.5, 1.5, 11, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(QRectF(1.5, 9.5, 21, 9), 2, 2);
    // Painted after the body, so that the printed sheet covers its lower edge.
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawRect(QRectF(6.5, 15.5, 11, 7));
    p.setPen(QPen(Qt::gray, 1));
    p.drawLine(QPointF(8, 18.5), QPointF(16, 18.5));
    p.drawLine(QPointF(8, 20.5), QPointF(14, 20.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 220, 80));
    p.drawEllipse(QRectF(18, 11.5, 2, 2));
}

// A window with a navy list on its left: drawn without antialiasing, on the pixel grid.
void paintSidePanel(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Navy, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 21, 17));
    p.setBrush(QColor(200, 210, 235));
    p.drawRect(QRectF(1.5, 3.5, 7, 17));
    for (int y : {7, 10, 13, 16})
        p.drawLine(QPointF(3, y + 0.5), QPointF(7, y + 0.5));
    p.setPen(QPen(Qt::gray, 1));
    for (int y : {7, 10, 13, 16})
        p.drawLine(QPointF(11, y + 0.5), QPointF(20, y + 0.5));
}

void paintFindArrow(QPainter& p, bool up)
{
    QPainterPath path;
    // The two shapes mirror each other about y = 8: tip 3.5 becomes 12.5, base 11.5 becomes 4.5.
    if (up) {
        path.moveTo(8, 3.5);
        path.lineTo(13.5, 11.5);
        path.lineTo(2.5, 11.5);
    } else {
        path.moveTo(8, 12.5);
        path.lineTo(2.5, 4.5);
        path.lineTo(13.5, 4.5);
    }
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace

QIcon glyphIcon(Glyph glyph)
{
    const int size = sizeOf(glyph);
    QPixmap pixmap(size, size);
    // A new pixmap holds undefined pixels, which would show around the glyph.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    switch (glyph) {
    case Glyph::FirstPage:
        p.drawRect(QRectF(3, 2.5, 2, 11));
        pagingTriangle(p, 5, 12);
        break;
    case Glyph::PriorPage:
        pagingTriangle(p, 4, 11);
        break;
    case Glyph::NextPage:
        pagingTriangle(p, 12, 5);
        break;
    case Glyph::LastPage:
        // The mirror image of FirstPage about x = 8: the tip meets the bar at 11 instead of 5.
        pagingTriangle(p, 11, 4);
        p.drawRect(QRectF(11, 2.5, 2, 11));
        break;
    case Glyph::Exit:
        paintExit(p);
        break;
    case Glyph::Print:
        paintPrint(p);
        break;
    case Glyph::SidePanel:
        paintSidePanel(p);
        break;
    case Glyph::FindPrevious:
        paintFindArrow(p, true);
        break;
    case Glyph::FindNext:
        paintFindArrow(p, false);
        break;
    }
    return QIcon(pixmap);
}

} // namespace korva
