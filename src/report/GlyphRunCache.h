#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>

#include <cstdint>
#include <vector>

class QPaintDevice;

namespace korva::report {

class Document;

// Shaped texts of a document for painting at one scale on one kind of device: each distinct
// (font, text) is shaped once and then drawn as glyph runs, which places the glyphs exactly where
// QPainter::drawText would. A change of document, scale or device resolution starts afresh.
class GlyphRunCache {
public:
    struct Font {
        QFont font; // sized for the device
        double ascentPx = 0;
    };

    // Prepares the cache for painting document at pixelsPerMm on device.
    void use(const Document& document, double pixelsPerMm, const QPaintDevice* device);
    const Font& font(std::uint16_t id);
    // The glyph runs of a text, positioned from the start of its baseline.
    const QList<QGlyphRun>& runs(std::uint16_t font, std::uint32_t textId);
    void clear();

private:
    const Document* m_document = nullptr;
    double m_pixelsPerMm = 0;
    int m_deviceDpi = 0;
    const QPaintDevice* m_device = nullptr;
    std::vector<Font> m_fonts;
    std::vector<bool> m_fontReady;
    QHash<quint64, QList<QGlyphRun>> m_runs;
};

} // namespace korva::report
