/*
 * Builds and reads the laid-out report. Primitives refer to shared tables of texts, fonts and
 * images by index, and the intern functions hand out that index, adding an entry only for content
 * not seen before. Pages and outline nodes are appended as the layout advances, and finished pages
 * can be emptied without shifting the page indices.
 */
#include "report/Document.h"

#include <algorithm>

namespace korva::report {

Document::Document(double pageWidthMm, double pageHeightMm) : m_pageWidthMm(pageWidthMm), m_pageHeightMm(pageHeightMm)
{}

std::size_t Document::primitiveCount() const
{
    std::size_t n = 0;
    for (const Page& p : m_pages)
        n += p.items.size();
    return n;
}

void Document::releasePages(int endIndex)
{
    // The last page of an incomplete layout may still grow, so it is kept: with 5 pages,
    // releasePages(9) empties pages 0 to 3. Swapping with a new vector gives the memory back,
    // where clear() would keep the capacity.
    endIndex = std::min(endIndex, finishedPageCount());
    for (int i = m_released; i < endIndex; ++i)
        std::vector<Primitive>().swap(m_pages[size_t(i)].items);
    m_released = std::max(m_released, endIndex);
}

void Document::appendOutline(const QString& title, int pageIndex, double yMm, int level)
{
    m_outline.push_back({internText(title), std::int32_t(pageIndex), yMm, std::uint8_t(level), false});
}

void Document::appendPageOutline(const QString& pageWord, int pageIndex, int level)
{
    m_outline.push_back({internText(pageWord), std::int32_t(pageIndex), 0.0, std::uint8_t(level), true});
}

QString Document::outlineTitle(const OutlineEntry& entry) const
{
    const QString& title = text(entry.titleRef);
    // Page indices start at 0 but titles count from 1: the word "Page" with index 4 reads "Page
    // 5".
    return entry.numbered ? title + QLatin1Char(' ') + QString::number(entry.pageIndex + 1) : title;
}

std::uint32_t Document::internText(const QString& text)
{
    auto it = m_textIds.constFind(text);
    if (it != m_textIds.constEnd())
        return *it;
    // The id is the position in m_texts, so entries must not be removed or reordered.
    const auto id = std::uint32_t(m_texts.size());
    m_texts.push_back(text);
    m_textIds.insert(m_texts.back(), id); // shares the stored string's data
    return id;
}

std::uint16_t Document::internFont(const FontSpec& font)
{
    auto it = m_fontIds.constFind(font);
    if (it != m_fontIds.constEnd())
        return *it;
    const auto id = std::uint16_t(m_fonts.size());
    m_fonts.push_back(font);
    m_fontIds.insert(font, id);
    return id;
}

std::uint32_t Document::internImage(const QImage& image)
{
    // Copies of one QImage share a cache key; equal pictures loaded separately do not, and are
    // stored twice.
    auto it = m_imageIds.constFind(image.cacheKey());
    if (it != m_imageIds.constEnd())
        return *it;
    const auto id = std::uint32_t(m_images.size());
    m_images.push_back(image);
    m_imageIds.insert(image.cacheKey(), id);
    return id;
}

Page& Document::appendPage()
{
    if (!m_pages.empty())
        m_pages.back().items.shrink_to_fit();
    m_pages.emplace_back();
    return m_pages.back();
}

std::vector<PlacedText> Document::texts(int pageIndex) const
{
    std::vector<PlacedText> out;
    for (const Primitive& p : page(pageIndex).items) {
        if (p.kind != PrimitiveKind::Text)
            continue;
        out.push_back({m_texts[p.ref], p.xMm, p.yMm, p.widthMm, p.heightMm, m_fonts[p.font]});
    }
    return out;
}

QStringList Document::textLines(int pageIndex) const
{
    std::vector<PlacedText> items = texts(pageIndex);
    std::stable_sort(items.begin(), items.end(), [](const PlacedText& a, const PlacedText& b) {
        if (std::abs(a.yMm - b.yMm) > 0.5)
            return a.yMm < b.yMm;
        return a.xMm < b.xMm;
    });
    QStringList lines;
    double lineY = -1e9;
    for (const PlacedText& t : items) {
        if (lines.isEmpty() || std::abs(t.yMm - lineY) > 0.5) {
            lines.append(t.text);
            // The reference height stays that of the line's first text: after one at 10.0 mm, a
            // text at 10.4 joins it and one at 10.6 opens a new line.
            lineY = t.yMm;
        } else {
            lines.last() += QLatin1Char(' ') + t.text;
        }
    }
    return lines;
}

} // namespace korva::report
