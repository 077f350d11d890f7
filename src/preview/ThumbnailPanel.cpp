#include "preview/ThumbnailPanel.h"

#include "report/Document.h"
#include "report/PagePainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

using korva::report::Document;

namespace {
// The scale at which the thumbnails' pages are painted before being scaled down: a font of 6 points
// is 34 pixels there, so rounding its size to whole pixels changes its widths by under 2%.
constexpr double PaintPixelsPerMm = 16.0;
} // namespace

ThumbnailPanel::ThumbnailPanel(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ThumbnailPanel"));
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    m_cache.setMaxCost(DefaultBudgetBytes);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void ThumbnailPanel::setDocument(std::shared_ptr<const Document> document)
{
    if (document == m_document)
        return;
    m_document = std::move(document);
    m_cache.clear();
    m_pageCount = 0;
    m_current = -1;
    m_painted = 0;
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void ThumbnailPanel::refresh(int pageCount)
{
    if (pageCount == m_pageCount)
        return;
    const bool currentArrived = m_current >= m_pageCount && m_current < pageCount;
    const int before = m_pageCount;
    m_pageCount = pageCount;
    updateScrollBars();
    if (currentArrived)
        ensureVisible(m_current);
    // Repainted only when a new page's card comes into view.
    if (thumbRect(before).top() < viewport()->height())
        viewport()->update();
}

void ThumbnailPanel::setCurrentPage(int pageIndex)
{
    if (pageIndex == m_current)
        return;
    m_current = pageIndex;
    ensureVisible(pageIndex);
    viewport()->update();
}

void ThumbnailPanel::setMemoryBudget(qsizetype bytes)
{
    m_cache.setMaxCost(bytes);
}

QSize ThumbnailPanel::thumbSize() const
{
    if (!m_document)
        return {ThumbWidthPx, ThumbWidthPx};
    const int height = int(std::lround(ThumbWidthPx * m_document->pageHeightMm() / m_document->pageWidthMm()));
    return {ThumbWidthPx, height};
}

int ThumbnailPanel::cellHeight() const
{
    return thumbSize().height() + CaptionPx + MarginPx;
}

QRect ThumbnailPanel::thumbRect(int pageIndex) const
{
    const QSize size = thumbSize();
    const int left = std::max(MarginPx / 2, (viewport()->width() - size.width()) / 2);
    const int top = MarginPx + pageIndex * cellHeight() - verticalScrollBar()->value();
    return {QPoint(left, top), size};
}

int ThumbnailPanel::pageAt(const QPoint& pos) const
{
    if (!m_document || m_pageCount == 0)
        return -1;
    const int y = pos.y() + verticalScrollBar()->value() - MarginPx;
    if (y < 0)
        return -1;
    const int page = y / cellHeight();
    if (page >= m_pageCount)
        return -1;
    return thumbRect(page).adjusted(-4, -4, 4, CaptionPx).contains(pos) ? page : -1;
}

void ThumbnailPanel::ensureVisible(int pageIndex)
{
    // A hidden panel has no height to scroll by: it scrolls when it is shown.
    if (pageIndex < 0 || pageIndex >= m_pageCount || !isVisible())
        return;
    const QRect r = thumbRect(pageIndex);
    QScrollBar* bar = verticalScrollBar();
    if (r.top() - MarginPx < 0)
        bar->setValue(bar->value() + r.top() - MarginPx);
    else if (r.bottom() + CaptionPx > viewport()->height())
        bar->setValue(bar->value() + r.bottom() + CaptionPx + MarginPx - viewport()->height());
}

void ThumbnailPanel::updateScrollBars()
{
    const int content = MarginPx + m_pageCount * cellHeight();
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(cellHeight() / 4);
}

void ThumbnailPanel::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ThumbnailPanel::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    updateScrollBars();
    ensureVisible(m_current);
}

std::pair<int, int> ThumbnailPanel::visiblePages() const
{
    const int first = std::max(0, (verticalScrollBar()->value() - MarginPx) / cellHeight());
    const int last = std::min(m_pageCount - 1, (verticalScrollBar()->value() + viewport()->height()) / cellHeight());
    return {first, last};
}

void ThumbnailPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (!m_document || m_pageCount == 0)
        return;
    bool missing = false;
    const auto [first, last] = visiblePages();
    for (int page = first; page <= last; ++page) {
        const QRect r = thumbRect(page);
        if (page == m_current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Highlight));
            painter.drawRect(r.adjusted(-4, -4, 4, 4 + CaptionPx));
        }
        painter.fillRect(r, Qt::white);
        if (const QImage* image = m_cache.object(page))
            painter.drawImage(r.topLeft(), *image);
        else
            missing = true;
        painter.setPen(palette().color(QPalette::Shadow));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(page == m_current ? palette().color(QPalette::HighlightedText)
                                         : palette().color(QPalette::BrightText));
        painter.drawText(QRect(r.left(), r.bottom() + 1, r.width(), CaptionPx), Qt::AlignCenter,
                         QString::number(page + 1));
    }
    // A posted call, not a timer: it runs once this paint of the window (the page view's included)
    // is done, also while a running layout keeps the event loop's zero timers busy, which would
    // starve a timer of ours.
    if (missing && !m_paintQueued) {
        m_paintQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_paintQueued = false;
                paintMissing();
            },
            Qt::QueuedConnection);
    }
}

// The pictures missing from what is on screen now (the panel may have scrolled since its paint).
void ThumbnailPanel::paintMissing()
{
    if (!m_document || m_pageCount == 0 || !isVisible())
        return;
    const QSize size = thumbSize();
    const double scale = size.width() / m_document->pageWidthMm();
    const qsizetype cost = qsizetype(size.width()) * size.height() * 4;
    bool added = false;
    const auto [first, last] = visiblePages();
    for (int page = first; page <= last; ++page) {
        if (m_cache.contains(page))
            continue;
        auto image = std::make_unique<QImage>(size, QImage::Format_RGB32);
        image->fill(Qt::white);
        {
            // Fonts come in whole pixel sizes: at a thumbnail's scale a text of 2.6 pixels would be
            // set at 3 and run past its place (a right-aligned title off the page's edge). The page
            // is laid out at a scale where that rounding is negligible and drawn scaled down.
            QPainter p(image.get());
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(scale / PaintPixelsPerMm, scale / PaintPixelsPerMm);
            korva::report::paintPage(*m_document, page, p, PaintPixelsPerMm);
        }
        ++m_painted;
        m_cache.insert(page, image.release(), cost);
        added = true;
    }
    // Shown at once: a running layout that the view follows moves the panel on before a later paint.
    if (added)
        viewport()->repaint();
}

void ThumbnailPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int page = pageAt(event->position().toPoint());
    if (page >= 0)
        emit pageClicked(page);
}
