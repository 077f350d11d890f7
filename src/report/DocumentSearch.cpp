/*
 * Searches in three steps whose order matters: fold the texts not folded yet, test those against
 * the folded query, then scan pages and turn text ids into matches. The fold depends only on the
 * document and survives a new query, while hits and matches are rebuilt for it. Folded texts and
 * hit indices are both addressed by text id, so all texts a page uses must be tested before that
 * page is scanned.
 */
#include "report/DocumentSearch.h"

#include "report/Document.h"
#include "report/TextMeasurer.h"

#include <algorithm>
#include <array>

namespace korva::report {

namespace {

// Characters below this get their folded form from a table built once; the rest (rare in the
// report's data) from Qt's simple case folding.
constexpr char16_t TableEnd = 0x2000;

// Strips the accent first and the case last: "Ã" becomes "A", then "a".
char16_t foldSlow(char16_t c)
{
    QChar ch(c);
    // The base letter of a precomposed one: "ã" decomposes into "a" and a combining tilde.
    while (ch.decompositionTag() == QChar::Canonical) {
        const QString parts = ch.decomposition();
        // A surrogate is only half a character and cannot serve as the base letter, so the
        // character keeps its present form.
        if (parts.isEmpty() || parts.at(0).isSurrogate())
            break;
        ch = parts.at(0);
    }
    return ch.toCaseFolded().unicode();
}

const std::array<char16_t, TableEnd>& foldTable()
{
    static const std::array<char16_t, TableEnd> table = [] {
        std::array<char16_t, TableEnd> t{};
        for (char16_t c = 0; c < TableEnd; ++c)
            t[c] = c < 0x80 ? char16_t(c >= u'A' && c <= u'Z' ? c + 32 : c) : foldSlow(c);
        return t;
    }();
    return table;
}

} // namespace

DocumentSearch::DocumentSearch() = default;
DocumentSearch::~DocumentSearch() = default;

QString DocumentSearch::fold(const QString& text)
{
    const auto& table = foldTable();
    QString out(text.size(), Qt::Uninitialized);
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i];
        // Surrogates are copied unchanged to keep pairs intact, so characters outside the basic
        // plane still match by case.
        o[i] = c < TableEnd ? table[c] : (QChar::isSurrogate(c) ? c : foldSlow(c));
    }
    return out;
}

void DocumentSearch::setDocument(std::shared_ptr<const Document> document)
{
    if (document == m_document)
        return;
    // The query text is kept: the next update() searches the new document for it from page 0.
    m_document = std::move(document);
    m_measurer.reset();
    m_foldedTexts.clear();
    m_hitIndex.clear();
    m_hits.clear();
    m_matches.clear();
    m_pagesSearched = 0;
}

void DocumentSearch::setText(const QString& text)
{
    m_text = text;
    m_folded = fold(text);
    m_hitIndex.clear();
    m_hits.clear();
    m_matches.clear();
    // The new query covers the same pages as the old one; later pages are left to update(). When
    // the query is empty the count stays 0 until update() raises it.
    const int pages = m_pagesSearched;
    m_pagesSearched = 0;
    if (!m_document || m_folded.isEmpty())
        return;
    foldNewTexts();
    testTexts(0);
    scanPages(0, pages);
}

bool DocumentSearch::update(int pageLimit)
{
    if (!m_document)
        return false;
    pageLimit = std::min(pageLimit, m_document->pageCount());
    if (pageLimit <= m_pagesSearched)
        return false;
    const std::size_t before = m_matches.size();
    if (m_folded.isEmpty()) {
        // Pages count as searched even without a query, so that the next setText() knows how far
        // to scan.
        m_pagesSearched = pageLimit;
        return false;
    }
    // Texts below this id were already tested with the current query; testing them again would
    // store their hits twice.
    const std::size_t tested = m_foldedTexts.size();
    foldNewTexts();
    testTexts(tested);
    scanPages(m_pagesSearched, pageLimit);
    return m_matches.size() > before;
}

void DocumentSearch::foldNewTexts()
{
    const int count = m_document->textCount();
    m_foldedTexts.reserve(size_t(count));
    for (int id = int(m_foldedTexts.size()); id < count; ++id)
        m_foldedTexts.push_back(fold(m_document->text(std::uint32_t(id))));
}

void DocumentSearch::testTexts(std::size_t from)
{
    m_hitIndex.resize(m_foldedTexts.size(), -1);
    const QStringView needle(m_folded);
    for (std::size_t id = from; id < m_foldedTexts.size(); ++id) {
        const QStringView hay(m_foldedTexts[id]);
        qsizetype at = hay.indexOf(needle);
        if (at < 0)
            continue;
        std::vector<int> starts;
        while (at >= 0) {
            starts.push_back(int(at));
            // Continues after the whole match, so matches do not overlap: "aa" in "aaaa" is found
            // at 0 and 2.
            at = hay.indexOf(needle, at + needle.size());
        }
        m_hitIndex[id] = std::int32_t(m_hits.size());
        m_hits.push_back(std::move(starts));
    }
}

void DocumentSearch::scanPages(int from, int to)
{
    const int length = int(m_folded.size());
    for (int page = from; page < to; ++page) {
        // A released page has no primitives left and yields no matches.
        const std::vector<Primitive>& items = m_document->page(page).items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Primitive& p = items[i];
            if (p.kind != PrimitiveKind::Text)
                continue;
            const std::int32_t hit = m_hitIndex[p.ref];
            if (hit < 0)
                continue;
            for (int start : m_hits[size_t(hit)])
                m_matches.push_back({page, std::uint32_t(i), start, length});
        }
    }
    m_pagesSearched = std::max(m_pagesSearched, to);
}

std::size_t DocumentSearch::firstMatchFrom(int pageIndex) const
{
    // The binary search relies on matches being appended in page order. With matches on pages 0,
    // 2, 2 and 5, page 1 gives index 1, page 3 gives 3 and page 6 gives 4.
    const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), pageIndex,
                                     [](const Match& m, int page) { return m.pageIndex < page; });
    return std::size_t(it - m_matches.begin());
}

QRectF DocumentSearch::matchRectMm(const Match& match)
{
    if (!m_document)
        return {};
    if (!m_measurer)
        m_measurer = std::make_unique<TextMeasurer>(*m_document);
    // The page must still hold its primitives: after a release, at() throws.
    const Primitive& p = m_document->page(match.pageIndex).items.at(match.item);
    const QString& text = m_document->text(p.ref);
    // Measured as the layout measured the whole text, scaled to its placed width.
    const double whole = m_measurer->widthMm(p.font, p.ref);
    // If the text measures 40 mm but was placed 38 mm wide, the factor is 0.95 and a match
    // measured 10 mm in starts at 9.5 mm. A text without width keeps factor 1, avoiding a division
    // by zero.
    const double factor = whole > 0 ? p.widthMm / whole : 1.0;
    const double left = m_measurer->widthMm(p.font, text.left(match.start)) * factor;
    const double width = m_measurer->widthMm(p.font, text.mid(match.start, match.length)) * factor;
    return {p.xMm + left, p.yMm, width, p.heightMm};
}

} // namespace korva::report
