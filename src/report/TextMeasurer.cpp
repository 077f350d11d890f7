/*
 * Measures, cuts and wraps text in millimetres against a one-pixel image set to 1200 dpi. Widths
 * and heights go through metrics(), which loads a font on first use; fitPrefix builds on widthMm,
 * and wrap on both. The overloads that take a text id put a cache in front of the string versions.
 * Font and text ids must keep their meaning while the measurer lives, because loaded fonts and
 * cached results are not compared with the document again.
 */
#include "report/TextMeasurer.h"

#include "core/TimingMarks.h"
#include "report/Document.h"

namespace korva::report {

namespace {
constexpr double kMeasureDpi = 1200.0;
constexpr double kMmPerPixel = 25.4 / kMeasureDpi;
// One pixel is 25.4 / 1200 = 0.0212 mm, so this slack stays under half a pixel: enough to absorb
// rounding when a text is exactly as wide as its box.
constexpr double kFitToleranceMm = 0.01;
constexpr qsizetype kMaxCachedWidths = 20000;
} // namespace

QFont makeQFont(const FontSpec& spec, double pointSize)
{
    // Names are compared without regard to case; a family not listed here goes to Qt unchanged.
    QString family = spec.family;
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || family.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("Liberation Sans");
    else if (family.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("Liberation Serif");
    else if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("Liberation Mono");
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMeasurer::TextMeasurer(const Document& document) : m_document(document), m_device(1, 1, QImage::Format_ARGB32)
{
    // 1200 / 0.0254 = 47244.09, rounded to 47244 dots per metre. It must be set before metrics()
    // first runs, since QFontMetricsF takes the resolution of the device when it is built.
    const int dotsPerMeter = int(kMeasureDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

TextMeasurer::FontMetrics& TextMeasurer::metrics(std::uint16_t font)
{
    // The table grows to the highest id asked for and leaves the gaps unloaded. Growing can move
    // the entries, so do not keep a returned reference across a call for another font.
    if (font >= m_fonts.size())
        m_fonts.resize(size_t(font) + 1);
    FontMetrics& m = m_fonts[font];
    if (!m.metrics) {
        const korva::timing::Span load("font load");
        const FontSpec& spec = m_document.font(font);
        m.metrics = std::make_unique<QFontMetricsF>(measuringFont(spec), &m_device);
        m.heightMm = m.metrics->height() * kMmPerPixel;
        m.lineSpacingMm = m.metrics->lineSpacing() * kMmPerPixel;
        m.ascentMm = m.metrics->ascent() * kMmPerPixel;
    }
    return m;
}

double TextMeasurer::widthMm(std::uint16_t font, const QString& text)
{
    return metrics(font).metrics->horizontalAdvance(text) * kMmPerPixel;
}

double TextMeasurer::widthMm(std::uint16_t font, std::uint32_t textId)
{
    // The font goes in the upper 32 bits and the text id in the lower: font 2 with text 5 gives
    // 0x200000005, so two different pairs cannot share a key.
    const quint64 key = (quint64(font) << 32) | textId;
    auto it = m_widthCache.constFind(key);
    if (it != m_widthCache.constEnd())
        return *it;
    const double w = widthMm(font, m_document.text(textId));
    // Bounded: repeated texts (product names, captions) stay cached, unique ones cost no memory.
    if (m_widthCache.size() >= kMaxCachedWidths)
        m_widthCache.clear();
    m_widthCache.insert(key, w);
    return w;
}

double TextMeasurer::heightMm(std::uint16_t font)
{
    return metrics(font).heightMm;
}

double TextMeasurer::lineSpacingMm(std::uint16_t font)
{
    return metrics(font).lineSpacingMm;
}

double TextMeasurer::ascentMm(std::uint16_t font)
{
    return metrics(font).ascentMm;
}

double TextMeasurer::measuredPointSize(double pointSize)
{
    // The rounding can also go down: 8 pt is 133.33 px, taken as 133, which is 7.98 pt.
    return qRound(pointSize * kMeasureDpi / 72.0) * 72.0 / kMeasureDpi;
}

QString TextMeasurer::fitPrefix(std::uint16_t font, const QString& text, double width)
{
    if (widthMm(font, text) <= width + kFitToleranceMm)
        return text;
    // Binary search on the prefix length: widths grow with the length.
    qsizetype lo = 0;
    // A prefix of lo characters fits, and hi is the longest length still possible. Mid is rounded
    // up so that the range shrinks: with lo = 3 and hi = 4 it tests 4, where rounding down would
    // test 3 forever. An empty result means that not even the first character fits.
    qsizetype hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (widthMm(font, text.left(mid)) <= width + kFitToleranceMm)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

QString TextMeasurer::fitPrefix(std::uint16_t font, std::uint32_t textId, double width)
{
    // The width is compared exactly, so one text cut for two column widths has two entries.
    const FitKey key{(quint64(font) << 32) | textId, width};
    auto it = m_fitCache.constFind(key);
    if (it != m_fitCache.constEnd())
        return *it;
    QString cut = fitPrefix(font, m_document.text(textId), width);
    if (m_fitCache.size() >= kMaxCachedWidths)
        m_fitCache.clear();
    m_fitCache.insert(key, cut);
    return cut;
}

QStringList TextMeasurer::wrap(std::uint16_t font, const QString& text, double width)
{
    QStringList lines;
    QString normalized = text;
    // CR LF must go first, or each pair would become two line breaks and add an empty line.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        // Runs of blanks shrink to one. A blank paragraph keeps its place as an empty line, except
        // at the end of the text, where the last loop drops it.
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (widthMm(font, candidate) <= width + kFitToleranceMm) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            // A word wider than the line is cut into pieces that fit.
            while (widthMm(font, word) > width + kFitToleranceMm) {
                QString piece = fitPrefix(font, word, width);
                // Takes one character even where none fits, because an empty piece would leave the
                // word as long as before and the loop would not end.
                if (piece.isEmpty())
                    piece = word.left(1);
                lines.append(piece);
                word = word.mid(piece.size());
            }
            // The rest of a cut word opens a line that the next words can still join.
            line = word;
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace korva::report
