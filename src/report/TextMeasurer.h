#pragma once

#include "report/FontSpec.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace korva::report {

class Document;

// The Qt font for a report font at a given point size ("Arial" resolves to Liberation Sans, which
// has the same metrics). Hinting is off so that widths scale linearly with the size.
QFont makeQFont(const FontSpec& spec, double pointSize);

// Text measurement in millimetres at a fixed 1200 dpi, independent of any screen, with the same
// fonts the painter uses. Fonts are addressed by their id in the document's font table.
class TextMeasurer {
public:
    explicit TextMeasurer(const Document& document);

    double widthMm(std::uint16_t font, const QString& text);
    // Width of an interned text, cached per (font, text id).
    double widthMm(std::uint16_t font, std::uint32_t textId);
    double heightMm(std::uint16_t font);      // ascent + descent
    double lineSpacingMm(std::uint16_t font); // distance between wrapped lines
    double ascentMm(std::uint16_t font);      // from the top of a text run to its baseline
    // The size texts are measured at: Qt rounds a font's size to whole pixels of the measuring
    // resolution (7 pt is measured as 117 px at 1200 dpi, that is 7.02 pt).
    static double measuredPointSize(double pointSize);
    static QFont measuringFont(const FontSpec& spec) { return makeQFont(spec, spec.pointSize); }
    // The longest prefix of text that fits in widthMm (whole characters).
    QString fitPrefix(std::uint16_t font, const QString& text, double widthMm);
    // The same for a text of the document, remembered: a long product name is cut on row after row.
    QString fitPrefix(std::uint16_t font, std::uint32_t textId, double widthMm);
    // Word-wraps text into lines no wider than widthMm; words wider than a line are cut.
    QStringList wrap(std::uint16_t font, const QString& text, double widthMm);

private:
    struct FontMetrics {
        std::unique_ptr<QFontMetricsF> metrics;
        double heightMm = 0;
        double lineSpacingMm = 0;
        double ascentMm = 0;
    };
    FontMetrics& metrics(std::uint16_t font);

    const Document& m_document;
    QImage m_device; // gives QFontMetricsF its 1200 dpi
    std::vector<FontMetrics> m_fonts;
    QHash<quint64, double> m_widthCache;
    struct FitKey {
        quint64 fontAndText;
        double width;
        bool operator==(const FitKey&) const = default;
    };
    friend size_t qHash(const FitKey& key, size_t seed) { return qHashMulti(seed, key.fontAndText, key.width); }
    QHash<FitKey, QString> m_fitCache;
};

} // namespace korva::report
