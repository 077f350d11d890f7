/*
 * Drives a layout run from the event loop and paints one page of the growing document. generate()
 * leads to layOutFirstPage(), whose paint releases the slice timer; layoutSlice() then steps the
 * run and hands new pages to pagesArrived(). A non-null m_run means that a layout is in progress,
 * and pageCount() and the status text depend on it, so the run is reset before either is read at
 * the end. The flags m_firstPageDue and m_slicesAfterPaint let a paint and a fallback timer both
 * ask for the same step while only the first one performs it.
 */
#include "preview/ReportViewer.h"

#include "controls/WaitCursor.h"
#include "core/Language.h"
#include "core/TimingMarks.h"
#include "report/Document.h"
#include "report/LayoutRun.h"
#include "report/PagePainter.h"
#include "report/Report.h"
#include "session/ExceptionHook.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using korva::report::Document;
using korva::report::LayoutRun;
using korva::report::Report;

namespace {

// Time given to the layout per turn of the event loop: short enough to keep paging responsive.
constexpr int SliceMs = 30;
// Budget of one step, not of the whole first page: layOutFirstPage() repeats the step until a page
// is finished.
constexpr int FirstPageBudgetMs = 50;
constexpr int FirstPaintWaitMs = 100;

QString generatingText(korva::Language language)
{
    return korva::inLanguage(language, "Gerando página %1...", "Generando página %1...", "Generating page %1...");
}

QString pageOfText(korva::Language language)
{
    return korva::inLanguage(language, "Página %1 de %2", "Página %1 de %2", "Page %1 of %2");
}

} // namespace

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(ScrollIncrementPx);
    horizontalScrollBar()->setSingleStep(ScrollIncrementPx);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // A zero interval fires once per turn of the event loop, so input and paints get their turn
    // between slices.
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, [this] { layoutSlice(); });
}

// Stopping a run can still emit statusChanged, so whatever the connected slots use must be alive
// at this point.
ReportViewer::~ReportViewer()
{
    stopGeneration();
}

// The report is held by plain pointer and never deleted here. Pages already laid out stay on show
// when it is replaced.
void ReportViewer::setReport(Report* report)
{
    if (report == m_report)
        return;
    stopGeneration();
    m_report = report;
}

// The run is stopped first so that pageCount() reads the whole of the new document. The page
// change is signalled even when the index stays 0, as the contents differ.
void ReportViewer::setDocument(std::shared_ptr<const Document> document)
{
    stopGeneration();
    m_document = std::move(document);
    m_glyphs.clear();
    m_firstPagePainted = false;
    m_knownPages = pageCount();
    m_pendingPage = -1;
    updateScrollBars();
    showPage(0, true);
    updateStatus();
}

void ReportViewer::generate()
{
    stopGeneration();
    if (!m_report)
        return;
    korva::timing::mark("layout start");
    m_run = m_report->startLayout();
    m_document = m_run->document();
    m_glyphs.clear();
    m_firstPagePainted = false;
    m_knownPages = 0;
    m_page = 0;
    m_pendingPage = -1;
    updateScrollBars();
    m_firstPageDue = true;
    // m_framePainted is never cleared, so only a generation begun before the view's first paint
    // can be put off.
    if (!m_framePainted && isVisible() && m_report->rowsUnderway()) {
        // The server is already working on the first page's rows: the new window's first paint (the
        // larger part of showing it) goes meanwhile, and the page is laid out right after it, or after
        // a moment when no paint comes.
        QTimer::singleShot(FirstPaintWaitMs, this, [this] { layOutFirstPage(); });
        return;
    }
    layOutFirstPage();
}

// Reached from generate(), from the first paint and from the fallback timer; the flag lets the
// first caller through and turns the others away.
void ReportViewer::layOutFirstPage()
{
    if (!m_firstPageDue || !m_run)
        return;
    m_firstPageDue = false;
    try {
        // Local to the try block, so the wait cursor object is gone before layoutFailed() reports
        // anything.
        const korva::WaitCursor busy;
        while (!m_run->isFinished() && m_run->document()->finishedPageCount() < 1)
            m_run->step(FirstPageBudgetMs, 1);
    } catch (...) {
        layoutFailed(std::current_exception());
        return;
    }
    korva::timing::mark("page 1 laid out");
    pagesArrived();
    showPage(0, true);
    updateStatus();
    if (m_run && !m_run->isFinished()) {
        // The rest of the layout waits for the first page's paint (or a moment, for a view that is
        // not painted): a slice run first would put the page on screen a slice later.
        m_slicesAfterPaint = true;
        QTimer::singleShot(FirstPaintWaitMs, this, [this] { startSlicesAfterPaint(); });
    } else {
        // The run goes before the status and the signal, so that listeners see the final page
        // count and the text "Page 1 of n".
        m_run.reset();
        updateStatus();
        emit generationFinished();
    }
    // A window already on screen gets the page now, not at its next update.
    if (m_framePainted && isVisible())
        viewport()->repaint();
}

void ReportViewer::startSlicesAfterPaint()
{
    if (!m_slicesAfterPaint)
        return;
    m_slicesAfterPaint = false;
    if (m_run)
        m_sliceTimer.start();
}

void ReportViewer::layoutSlice()
{
    if (!m_run) {
        m_sliceTimer.stop();
        return;
    }
    try {
        m_run->step(SliceMs);
    } catch (...) {
        layoutFailed(std::current_exception());
        return;
    }
    // Read before the reset, since the run is gone afterwards. The reset in turn precedes
    // pagesArrived(), which takes a missing run to mean that no more pages will come.
    const bool finished = m_run->isFinished();
    if (finished) {
        m_sliceTimer.stop();
        m_run.reset();
    }
    pagesArrived();
    updateStatus();
    if (finished)
        emit generationFinished();
}

// Follows a requested page as the layout grows. With index 9 pending and 6 pages made, index 5 is
// shown; once 10 pages exist, index 9 is; if the report ends at 8 pages, index 7 is.
void ReportViewer::pagesArrived()
{
    const int count = pageCount();
    if (count == m_knownPages)
        return;
    m_knownPages = count;
    if (m_pendingPage >= 0) {
        const bool complete = !m_run;
        if (m_pendingPage < count) {
            // The request is cleared before showPage() signals, so a slot that asks for another
            // page is not overwritten.
            const int target = m_pendingPage;
            m_pendingPage = -1;
            showPage(target, true);
        } else if (complete) {
            m_pendingPage = -1;
            showPage(count - 1, true);
        } else {
            showPage(count - 1, false);
        }
    }
    viewport()->update();
}

// All state is emptied before the first signal goes out, so slots already find no document, no run
// and a page count of 0.
void ReportViewer::layoutFailed(std::exception_ptr error)
{
    m_sliceTimer.stop();
    m_slicesAfterPaint = false;
    m_firstPageDue = false;
    m_run.reset();
    // The pages made before the failure end where the failure struck, under a normal footer: shown,
    // printed or searched, they would pass for the whole report.
    m_document.reset();
    m_glyphs.clear();
    m_page = 0;
    m_pendingPage = -1;
    m_knownPages = 0;
    updateScrollBars();
    viewport()->update();
    emit pageChanged();
    updateStatus();
    if (isSignalConnected(QMetaMethod::fromSignal(&ReportViewer::generationFailed)))
        emit generationFailed(error);
    else
        korva::handleException(error);
}

// The flags are cleared even without a run, which makes callbacks still waiting in the event loop
// do nothing.
void ReportViewer::stopGeneration()
{
    m_sliceTimer.stop();
    m_slicesAfterPaint = false;
    m_firstPageDue = false;
    if (m_run) {
        m_run->cancel();
        m_run.reset();
        m_pendingPage = -1;
        // Taken after the reset, because pageCount() now reads the document's own count instead of
        // the finished pages.
        m_knownPages = pageCount();
        updateStatus();
    }
}

// Blocks until the layout ends. On failure m_document is null on return, which print() checks.
void ReportViewer::finishGeneration()
{
    if (!m_run)
        return;
    m_sliceTimer.stop();
    m_slicesAfterPaint = false;
    m_firstPageDue = false;
    try {
        const korva::WaitCursor busy;
        m_run->runToEnd();
    } catch (...) {
        layoutFailed(std::current_exception());
        return;
    }
    m_run.reset();
    pagesArrived();
    updateStatus();
    emit generationFinished();
}

int ReportViewer::pageCount() const
{
    if (!m_document)
        return 0;
    return m_run ? m_document->finishedPageCount() : m_document->pageCount();
}

// Clamps the index, so the -1 that callers pass when no page exists becomes 0. The scroll position
// is left alone; callers that want another one set it afterwards.
void ReportViewer::showPage(int index, bool alwaysSignal)
{
    const int count = pageCount();
    index = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    const bool changed = index != m_page;
    m_page = index;
    viewport()->update();
    if (changed || alwaysSignal) {
        emit pageChanged();
        updateStatus();
    }
}

void ReportViewer::firstPage()
{
    gotoPage(1);
}

void ReportViewer::priorPage()
{
    gotoPage(m_page); // 1-based number of the page before
}

void ReportViewer::nextPage()
{
    // Index 4 on screen is page 5, so 4 + 2 asks for page 6.
    gotoPage(m_page + 2);
}

void ReportViewer::lastPage()
{
    // Beyond any page made so far: during a run it stays pending and the view keeps moving to the
    // newest page until the layout ends.
    gotoPage(INT_MAX);
}

void ReportViewer::gotoPage(int absolutePageNo)
{
    const int index = absolutePageNo <= 1 ? 0 : absolutePageNo - 1;
    if (m_run && index >= pageCount()) {
        m_pendingPage = index;
        showPage(pageCount() - 1, true);
        return;
    }
    // A page that can be shown now drops an earlier request, which would otherwise pull the view
    // away later.
    m_pendingPage = -1;
    showPage(index, true);
}

void ReportViewer::showPageAt(int pageIndex, double yMm, Placement placement, double heightMm)
{
    gotoPage(pageIndex + 1);
    const double scale = pixelsPerMm();
    QScrollBar* bar = verticalScrollBar();
    switch (placement) {
    case Placement::NearTop:
        // At 4 pixels per mm, a place 100 mm down scrolls to 30 + 400 - 8 = 422.
        bar->setValue(yMm > 0 ? PageSpacingPx + int(yMm * scale) - 8 : 0);
        break;
    case Placement::InView: {
        const int top = PageSpacingPx + int(yMm * scale);
        const int bottom = PageSpacingPx + int(std::ceil((yMm + heightMm) * scale));
        // With a view 600 high at scroll 0, a band from 830 to 854 lies below it, so the bar goes
        // to 830 - 200 = 630.
        if (top < bar->value() || bottom > bar->value() + viewport()->height())
            bar->setValue(top - viewport()->height() / 3);
        break;
    }
    }
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateScrollBars();
    viewport()->update();
    updateStatus();
}

void ReportViewer::setZoomPercentage(int percentage)
{
    // The lower bound keeps the scale above zero.
    m_zoomPercentage = std::clamp(percentage, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

double ReportViewer::pixelsPerMm() const
{
    // 25.4 mm make an inch: 96 dpi gives about 3.78 pixels per mm at 100%.
    const double realSize = logicalDpiX() / 25.4;
    if (!m_document || m_zoomSetting == ZoomSetting::Percentage)
        return realSize * m_zoomPercentage / 100.0;
    // At least one pixel is assumed, so a view narrower than its margins still gives a positive
    // scale.
    const double fitWidth = std::max(1, viewport()->width() - 2 * PageSpacingPx) / m_document->pageWidthMm();
    if (m_zoomSetting == ZoomSetting::PageWidth)
        return fitWidth;
    const double fitHeight = std::max(1, viewport()->height() - 2 * PageSpacingPx) / m_document->pageHeightMm();
    return std::min(fitWidth, fitHeight);
}

QRect ReportViewer::pageRect() const
{
    if (!m_document)
        return {};
    const double scale = pixelsPerMm();
    const int width = int(std::lround(m_document->pageWidthMm() * scale));
    const int height = int(std::lround(m_document->pageHeightMm() * scale));
    const int contentWidth = width + 2 * PageSpacingPx;
    // Centred when narrower than the view, scrolled otherwise.
    const int left = contentWidth <= viewport()->width() ? (viewport()->width() - width) / 2
                                                         : PageSpacingPx - horizontalScrollBar()->value();
    // showPageAt() counts from the same top margin; the two must change together.
    const int top = PageSpacingPx - verticalScrollBar()->value();
    return {left, top, width, height};
}

// Must run again whenever the document, the zoom or the view's size changes. Content 1183 high in
// a view of 600 gives a maximum of 583, where the lower margin meets the view's bottom edge.
void ReportViewer::updateScrollBars()
{
    if (!m_document) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const double scale = pixelsPerMm();
    const int contentWidth = int(std::lround(m_document->pageWidthMm() * scale)) + 2 * PageSpacingPx;
    const int contentHeight = int(std::lround(m_document->pageHeightMm() * scale)) + 2 * PageSpacingPx;
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void ReportViewer::updateStatus()
{
    QString status;
    const int count = pageCount();
    if (m_run)
        status = generatingText(m_language).arg(m_document ? m_document->pageCount() : 1);
    else if (m_document)
        status = pageOfText(m_language).arg(count > 0 ? m_page + 1 : 0).arg(count);
    if (status == m_status)
        return;
    // Stored before the signal, so a slot that leads back here finds the text unchanged and the
    // recursion ends.
    m_status = status;
    emit statusChanged();
}

void ReportViewer::setLanguage(korva::Language language)
{
    if (language == m_language)
        return;
    m_language = language;
    updateStatus();
}

void ReportViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (!m_framePainted) {
        m_framePainted = true;
        // The window is on screen: the first page, held back for it, is laid out now.
        if (m_firstPageDue) {
            // Posted rather than called, as the layout signals and may repaint, which must not
            // happen inside a paint event.
            QTimer::singleShot(0, this, [this] {
                korva::timing::mark("window painted");
                layOutFirstPage();
            });
        }
    }
    if (!m_document || m_page >= pageCount())
        return;
    korva::timing::mark("paint start");
    const QRect page = pageRect();
    painter.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(page, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(page.adjusted(0, 0, -1, -1));
    // The clip is set in viewport coordinates, hence before the origin moves to the page's corner;
    // page and overlay then both draw from that corner.
    painter.setClipRect(page);
    painter.translate(page.topLeft());
    korva::report::paintPage(*m_document, m_page, painter, pixelsPerMm(), &m_glyphs);
    if (m_slicesAfterPaint)
        QTimer::singleShot(0, this, [this] { startSlicesAfterPaint(); });
    if (m_pageOverlay)
        m_pageOverlay(painter, m_page, pixelsPerMm());
    korva::timing::mark("page painted");
    if (!m_firstPagePainted) {
        m_firstPagePainted = true;
        emit firstPagePainted();
    }
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::hideEvent(QHideEvent* event)
{
    // A closed preview lays out nothing more (a minimised one goes on).
    if (!event->spontaneous())
        stopGeneration();
    QAbstractScrollArea::hideEvent(event);
}

void ReportViewer::print()
{
    if (!m_report || !m_document)
        return;
    // Comes before the dialog, which is given the complete page count.
    finishGeneration();
    if (!m_document)
        return; // the layout failed, and has been reported
    QPrinter printer(QPrinter::HighResolution);
    if (!m_report->execPrintDialog(printer, this, pageCount()))
        return;
    const korva::WaitCursor busy;
    m_report->printToPrinter(printer, m_document);
}
