/*
 * Shapes each text once per font and keeps the glyph runs for repeated drawing. use() must come
 * before runs(), as it sets the document, scale and device that sizes and runs depend on, and
 * empties the cache when one of them changes. runs() then loads fonts on first need through
 * font().
 */
#include "report/GlyphRunCache.h"

#include "core/TimingMarks.h"
#include "report/Document.h"
#include "report/TextMeasurer.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>

namespace korva::report {

namespace {
// Repeated texts stay; a report of mostly unique texts drops the table when it is full.
constexpr qsizetype kMaxCachedTexts = 20000;
} // namespace

void GlyphRunCache::use(const Document& document, double pixelsPerMm, const QPaintDevice* device)
{
    const int dpi = device ? device->logicalDpiY() : 72;
    if (&document != m_document || pixelsPerMm != m_pixelsPerMm || dpi != m_deviceDpi || device != m_device) {
        // Has to precede the assignments, because clear() also resets the document and device.
        clear();
        m_document = &document;
        m_pixelsPerMm = pixelsPerMm;
        m_deviceDpi = dpi;
        m_device = device;
    }
    // The layout may have added fonts since the last page.
    m_fonts.resize(size_t(document.fontCount()));
    // Only added fonts start as not ready; those already loaded stay.
    m_fontReady.resize(size_t(document.fontCount()), false);
}

void GlyphRunCache::clear()
{
    m_document = nullptr;
    m_device = nullptr;
    m_fonts.clear();
    m_fontReady.clear();
    m_runs.clear();
}

const GlyphRunCache::Font& GlyphRunCache::font(std::uint16_t id)
{
    Font& f = m_fonts[id];
    if (!m_fontReady[id]) {
        const korva::timing::Span load("font load");
        // Sized so that a point is 1/72 inch at pixelsPerMm, whatever the device's own dpi.
        const FontSpec& spec = m_document->font(id);
        // At 10 pixels per mm, 10 pt is 35.28 pixels. A 96 dpi device therefore gets a 26.46 pt
        // font, which it turns back into 35.28 pixels.
        const QFont base = makeQFont(spec, spec.pointSize * kMmPerPt * m_pixelsPerMm * 72.0 / m_deviceDpi);
        f.font = m_device ? QFont(base, m_device) : base;
        f.ascentPx = QFontMetricsF(base, m_device).ascent();
        m_fontReady[id] = true;
    }
    return f;
}

const QList<QGlyphRun>& GlyphRunCache::runs(std::uint16_t fontId, std::uint32_t textId)
{
    // The font id fills the upper half and the text id the lower, so two pairs cannot collide:
    // font 2 with text 5 gives 0x200000005.
    const quint64 key = (quint64(fontId) << 32) | textId;
    auto it = m_runs.constFind(key);
    if (it != m_runs.constEnd())
        return *it;
    // Emptying the table ends the life of lists returned earlier, so a caller must finish with one
    // before asking for the next.
    if (m_runs.size() >= kMaxCachedTexts)
        m_runs.clear();
    const QFont& shapingFont = font(fontId).font;
    const korva::timing::Span shaping("shaping");
    QTextLayout layout(m_document->text(textId), shapingFont, m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    const qreal ascent = line.isValid() ? line.ascent() : 0;
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        // Qt places glyphs from the top of the line. Taking off the ascent puts the baseline at y
        // = 0: with an ascent of 12, a glyph at 12 moves to 0.
        for (QPointF& p : positions)
            p.ry() -= ascent;
        run.setPositions(positions);
    }
    return *m_runs.insert(key, std::move(runs));
}

} // namespace korva::report
