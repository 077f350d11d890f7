/*
 * Paints one page twice into equally prepared images, once through paintPage with a GlyphRunCache
 * and once with plain QPainter::drawText calls, and requires the two to be identical. The _data
 * function supplies pairs of scale and resolution, and Qt Test runs the comparison once for each
 * pair.
 */
#include "report/Document.h"
#include "report/GlyphRunCache.h"
#include "report/PagePainter.h"
#include "report/TextMeasurer.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace korva::report;

class TestPagePainter : public QObject {
    Q_OBJECT

private slots:
    void glyphRunsPaintWhatDrawTextPaints_data();
    void glyphRunsPaintWhatDrawTextPaints();
};

void TestPagePainter::glyphRunsPaintWhatDrawTextPaints_data()
{
    QTest::addColumn<double>("pixelsPerMm");
    QTest::addColumn<int>("dpi");
    QTest::newRow("preview at 100%") << 96 / 25.4 << 96;
    QTest::newRow("preview zoomed, odd scale") << 5.37 << 96;
    QTest::newRow("printer at 600 dpi") << 600 / 25.4 << 600;
}

// Texts painted from cached glyph runs must give the very pixels that QPainter::drawText gives
// for the same font and baseline, at any zoom and device resolution, also for a text painted a
// second time from the cache.
void TestPagePainter::glyphRunsPaintWhatDrawTextPaints()
{
    QFETCH(double, pixelsPerMm);
    QFETCH(int, dpi);
    Document doc(60, 40);
    Page& page = doc.appendPage();
    // The third text repeats the first, so within each font it is painted once more with the same
    // cache.
    const QStringList texts = {QStringLiteral("Endereçamento AVATAR"), QStringLiteral("Câmara Nº 3 ãõç"),
                               QStringLiteral("Endereçamento AVATAR")};
    double y = 2.3;
    for (const FontSpec& spec :
         {FontSpec{QStringLiteral("Arial"), 7, false, false}, FontSpec{QStringLiteral("Arial"), 9, true, true},
          FontSpec{QStringLiteral("Arial"), 8, true, false}}) {
        for (const QString& text : texts) {
            Primitive p;
            // Start positions fall on fractions of a pixel: the first text sits at x = 1.17 + 0.23
            // = 1.40 mm. Nine texts 4.1 mm apart put the last at y = 35.1 mm, still inside the 40
            // mm page.
            p.xMm = 1.17 + y / 10;
            p.yMm = y;
            p.font = doc.internFont(spec);
            p.ref = doc.internText(text);
            p.color = qRgb(20, 40, 160);
            page.items.push_back(p);
            y += 4.1;
        }
    }
    doc.setComplete(true);

    const QSize size(int(60 * pixelsPerMm), int(40 * pixelsPerMm));
    auto blank = [&] {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        // Qt wants whole dots per metre: 96 / 0.0254 = 3779.53 is rounded to 3780.
        img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        img.fill(Qt::white);
        return img;
    };
    QImage actual = blank();
    {
        QPainter painter(&actual);
        GlyphRunCache cache;
        paintPage(doc, 0, painter, pixelsPerMm, &cache);
    }
    QImage expected = blank();
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        for (const Primitive& p : page.items) {
            const FontSpec& spec = doc.font(p.font);
            // Points become millimetres, then pixels, then points at the image's resolution. For 7
            // pt at 5.37 pixels per mm and 96 dpi that is 2.47 mm, 13.26 pixels and 9.95 pt.
            const QFont font = makeQFont(spec, spec.pointSize * 25.4 / 72.0 * pixelsPerMm * 72.0 / dpi);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(p.color));
            // yMm is the top of the text while drawText expects the baseline, so the ascent is
            // added, measured for this image's resolution.
            const double ascent = QFontMetricsF(font, &expected).ascent();
            painter.drawText(QPointF(p.xMm * pixelsPerMm, p.yMm * pixelsPerMm + ascent), doc.text(p.ref));
        }
    }
    // Two empty images would also compare equal, so something must have been painted first.
    QVERIFY(actual != blank());
    QCOMPARE(actual, expected);
}

QTEST_MAIN(TestPagePainter)
#include "tst_pagepainter.moc"
