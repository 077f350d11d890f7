/*
 * Joins the viewer and three panels by signal connections and one paint callback, holding no state
 * beyond the references. A choice made in a panel reaches the viewer through showPageAt, and the
 * viewer's signals come back through follow() and pageChanged(). The lambdas connected to signals
 * run inside korva::guarded.
 */
#include "preview/PreviewNavigation.h"

#include "preview/FindBar.h"
#include "preview/OutlinePanel.h"
#include "preview/ReportViewer.h"
#include "preview/ThumbnailPanel.h"
#include "session/ExceptionHook.h"

PreviewNavigation::PreviewNavigation(ReportViewer& viewer, OutlinePanel& outline, ThumbnailPanel& thumbnails,
                                     FindBar& findBar, QObject* parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_outline(outline)
    , m_thumbnails(thumbnails)
    , m_findBar(findBar)
{
    setObjectName(QStringLiteral("PreviewNavigation"));

    m_viewer.setPageOverlay([this](QPainter& painter, int pageIndex, double pixelsPerMm) {
        m_findBar.paintMatches(painter, pageIndex, pixelsPerMm);
    });
    connect(&m_findBar, &FindBar::highlightsChanged, m_viewer.viewport(), qOverload<>(&QWidget::update));
    // The height goes along so that a match already wholly in view does not move the page.
    connect(&m_findBar, &FindBar::matchChosen, this, [this](int pageIndex, QRectF rectMm) {
        korva::guarded(
            [&] { m_viewer.showPageAt(pageIndex, rectMm.top(), ReportViewer::Placement::InView, rectMm.height()); });
    });
    connect(&m_outline, &OutlinePanel::positionActivated, this,
            [this](int pageIndex, double yMm) { korva::guarded([&] { m_viewer.showPageAt(pageIndex, yMm); }); });
    connect(&m_thumbnails, &ThumbnailPanel::pageClicked, this,
            [this](int pageIndex) { korva::guarded([&] { m_viewer.showPageAt(pageIndex, 0); }); });

    connect(&m_viewer, &ReportViewer::statusChanged, this, [this] { korva::guarded([&] { follow(); }); });
    connect(&m_viewer, &ReportViewer::generationFinished, this, [this] { korva::guarded([&] { follow(); }); });
    connect(&m_viewer, &ReportViewer::pageChanged, this, [this] { korva::guarded([&] { pageChanged(); }); });
}

void PreviewNavigation::follow()
{
    const auto document = m_viewer.document();
    m_outline.setDocument(document);
    m_thumbnails.setDocument(document);
    m_findBar.setDocument(document);
    const int pages = m_viewer.pageCount();
    m_outline.refresh(pages);
    m_thumbnails.refresh(pages);
    m_findBar.refresh(pages);
}

// follow() runs first because a new document resets the outline's current page to -1; a page
// marked before that would be lost.
void PreviewNavigation::pageChanged()
{
    follow();
    // Pages are 1-based in the viewer and 0-based in the panels: page 3 becomes 2, and 0 (no page)
    // becomes -1, for which the outline selects nothing.
    const int page = m_viewer.absolutePageNo() - 1;
    m_outline.setCurrentPage(page);
    m_thumbnails.setCurrentPage(page);
    m_findBar.setCurrentPage(page);
}
