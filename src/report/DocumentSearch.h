#pragma once

#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace korva::report {

class Document;
class TextMeasurer;

// Finds a text in a laid-out document the way an operator types it: case and accents do not
// count ("coxao" finds "Coxão"). The document's texts are interned, so each distinct text is
// folded once and tested once per query; the pages are then a scan of text ids. The document may
// still be growing: update() takes in the pages made since the last call, so matches on pages laid
// out after the search started are found too.
class DocumentSearch {
public:
    struct Match {
        int pageIndex = 0;
        std::uint32_t item = 0; // index of the Text primitive in its page
        int start = 0;          // the matched characters of the primitive's text
        int length = 0;
    };

    DocumentSearch();
    ~DocumentSearch();
    DocumentSearch(const DocumentSearch&) = delete;
    DocumentSearch& operator=(const DocumentSearch&) = delete;

    // Forgets the matches and the folded texts of the previous document.
    void setDocument(std::shared_ptr<const Document> document);
    std::shared_ptr<const Document> document() const { return m_document; }

    // Starts a new search over the pages searched so far; an empty text matches nothing.
    void setText(const QString& text);
    const QString& text() const { return m_text; }

    // Searches the pages [pages searched so far, pageLimit); true when matches were added.
    bool update(int pageLimit);
    int searchedPages() const { return m_pagesSearched; }

    // In document order: by page, then in the order the page's texts were placed.
    const std::vector<Match>& matches() const { return m_matches; }
    // Index of the first match on a page at or after pageIndex (matches().size() when none).
    std::size_t firstMatchFrom(int pageIndex) const;

    // Where a match lies on its page, in millimetres.
    QRectF matchRectMm(const Match& match);

    // Lower case without accents, one character for each character of text (so positions carry
    // over to the original text).
    static QString fold(const QString& text);

private:
    void foldNewTexts();
    void testTexts(std::size_t from);
    void scanPages(int from, int to);

    std::shared_ptr<const Document> m_document;
    std::unique_ptr<TextMeasurer> m_measurer;
    QString m_text;
    QString m_folded;
    std::vector<QString> m_foldedTexts;
    // Per text id: where the text matches (start positions), as an index into m_hits; -1 none.
    std::vector<std::int32_t> m_hitIndex;
    std::vector<std::vector<int>> m_hits;
    int m_pagesSearched = 0;
    std::vector<Match> m_matches;
};

} // namespace korva::report
