#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>

#include <memory>
#include <utility>

namespace korva::report {
class Document;
}

// Small pictures of the pages in one column. Only the thumbnails on screen are painted, with the
// same page painter as the pages, and never in the paint event that shows the panel: that one
// draws the cached pictures and blank cards, and the missing pictures are made once the window's
// paint is done, after the page the user looks at. The pictures are kept within a fixed memory
// budget, the least recently used dropped first. A click shows that page; the page shown is
// framed.
class ThumbnailPanel : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int ThumbWidthPx = 110;
    static constexpr int MarginPx = 10;
    static constexpr int CaptionPx = 14;
    static constexpr qsizetype DefaultBudgetBytes = 8 * 1024 * 1024;

    explicit ThumbnailPanel(QWidget* parent = nullptr);

    void setDocument(std::shared_ptr<const korva::report::Document> document);
    // Pages that can be shown now.
    void refresh(int pageCount);
    void setCurrentPage(int pageIndex);
    int currentPage() const { return m_current; }

    void setMemoryBudget(qsizetype bytes);
    qsizetype cachedBytes() const { return m_cache.totalCost(); }
    int cachedCount() const { return int(m_cache.count()); }
    // Pages painted into thumbnails since the document was set (each painting counts).
    int paintedCount() const { return m_painted; }
    // The page whose thumbnail is at a point of the viewport; -1 for none.
    int pageAt(const QPoint& viewportPos) const;
    // Scrolls so that a page's thumbnail is on screen.
    void ensureVisible(int pageIndex);
    QSize thumbSize() const;
    int cellHeight() const;               // a thumbnail with its caption and margin
    QRect thumbRect(int pageIndex) const; // viewport coordinates

signals:
    void pageClicked(int pageIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateScrollBars();
    std::pair<int, int> visiblePages() const; // first and last page with a card on screen
    void paintMissing();

    std::shared_ptr<const korva::report::Document> m_document;
    int m_pageCount = 0;
    int m_current = -1;
    QCache<int, QImage> m_cache;
    bool m_paintQueued = false;
    int m_painted = 0;
};
