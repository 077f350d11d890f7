#pragma once

#include "report/FontSpec.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

namespace korva::report {

enum class PrimitiveKind : std::uint8_t { Text, Line, Rect, Image };

// Flags of a Rect primitive.
enum RectFlags : std::uint8_t { RectFilled = 1, RectOutlined = 2 };

// One positioned thing on a laid-out page. All positions in millimetres from the page's top-left
// corner (margins included).
//  Text:  (xMm, yMm) is the top-left of the text run, widthMm its measured advance, heightMm its
//         line height; ref is the text id, font the font id, color the text colour.
//  Line:  horizontal rule from xMm to xMm + widthMm, centred on yMm; penWidthPt its weight.
//  Rect:  box; flags RectFilled (color) / RectOutlined (black pen of penWidthPt).
//  Image: box the image is stretched into; ref is the image id.
struct Primitive {
    double xMm = 0;
    double yMm = 0;
    double widthMm = 0;
    double heightMm = 0;
    std::uint32_t ref = 0;
    QRgb color = 0xff000000;
    std::uint16_t font = 0;
    PrimitiveKind kind = PrimitiveKind::Text;
    std::uint8_t flags = 0;
    float penWidthPt = 0;
};

struct Page {
    std::vector<Primitive> items;
};

// What the text of a page reads, for tests and searching: one entry per Text primitive.
struct PlacedText {
    QString text;
    double xMm = 0;
    double yMm = 0;
    double widthMm = 0;
    double heightMm = 0;
    FontSpec font;
};

// One node of the document's outline (group headers and pages), in document order: a node's parent
// is the nearest earlier node of a lower level. Points at a page and a vertical position on it.
// Its title is a text of the document's table (Document::outlineTitle reads it); a page node keeps
// only the page word, which the page number follows, so thousands of pages add no strings.
struct OutlineEntry {
    std::uint32_t titleRef = 0;
    std::int32_t pageIndex = 0;
    double yMm = 0;
    std::uint8_t level = 0;
    bool numbered = false;
};

// The laid-out report: pages of primitives plus the shared tables of texts, fonts and images.
// Pages are only appended (a preview may show the first pages while the rest is laid out);
// references to pages stay valid while pages are added.
class Document {
public:
    Document(double pageWidthMm = 210.0, double pageHeightMm = 297.0);

    double pageWidthMm() const { return m_pageWidthMm; }
    double pageHeightMm() const { return m_pageHeightMm; }

    int pageCount() const { return int(m_pages.size()); }
    const Page& page(int index) const { return m_pages.at(size_t(index)); }
    // Pages that will not change any more (all of them once the layout is complete).
    int finishedPageCount() const { return m_complete ? pageCount() : std::max(0, pageCount() - 1); }
    bool isComplete() const { return m_complete; }
    std::size_t primitiveCount() const;
    // Drops the primitives of the pages before endIndex (a device that has written them needs
    // them no more); those pages stay counted and read as empty. Memory stays bounded however
    // long the report.
    void releasePages(int endIndex);
    int releasedPageCount() const { return m_released; }

    const QString& text(std::uint32_t id) const { return m_texts[id]; }
    const FontSpec& font(std::uint16_t id) const { return m_fonts[id]; }
    int fontCount() const { return int(m_fonts.size()); }
    const QImage& image(std::uint32_t id) const { return m_images[id]; }
    int imageCount() const { return int(m_images.size()); }
    int textCount() const { return int(m_texts.size()); }

    // Grows with the layout, like the pages; entries are only appended.
    const std::vector<OutlineEntry>& outline() const { return m_outline; }
    QString outlineTitle(const OutlineEntry& entry) const;

    std::vector<PlacedText> texts(int pageIndex) const;
    // The texts of a page in reading order (top to bottom, then left to right), one line each.
    QStringList textLines(int pageIndex) const;

    // Building (used by the layout).
    std::uint32_t internText(const QString& text);
    std::uint16_t internFont(const FontSpec& font);
    std::uint32_t internImage(const QImage& image);
    Page& appendPage();
    void appendOutline(const QString& title, int pageIndex, double yMm, int level);
    // The node of a page: "<pageWord> <page number>".
    void appendPageOutline(const QString& pageWord, int pageIndex, int level);
    Page& lastPage() { return m_pages.back(); }
    void setComplete(bool complete) { m_complete = complete; }

private:
    double m_pageWidthMm;
    double m_pageHeightMm;
    std::deque<Page> m_pages;
    std::vector<QString> m_texts;
    QHash<QString, std::uint32_t> m_textIds;
    std::vector<FontSpec> m_fonts;
    QHash<FontSpec, std::uint16_t> m_fontIds;
    std::vector<QImage> m_images;
    QHash<qint64, std::uint32_t> m_imageIds;
    std::vector<OutlineEntry> m_outline;
    int m_released = 0;
    bool m_complete = false;
};

} // namespace korva::report
