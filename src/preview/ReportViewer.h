#pragma once

#include "core/Language.h"
#include "report/GlyphRunCache.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <climits>
#include <exception>
#include <functional>
#include <memory>

class QPainter;

namespace korva::report {
class Document;
class LayoutRun;
class Report;
} // namespace korva::report

// Shows the pages of a report one at a time inside scroll bars, at page width, whole page or a
// percentage of real size (100% = millimetres at the screen's logical dpi).
//
// generate() lays the report out progressively: the first page is laid out at once, the rest in
// short slices from the event loop, so the user can page, zoom and close while pages arrive.
// Going to a page that has not been laid out yet shows the last page made so far and follows on
// to the requested page as it arrives (or to the last page if the report turns out shorter);
// once the layout is complete, page numbers outside the report are clamped to its first and last
// pages. The viewer never takes the focus: the keys belong to the window around it.
//
// A layout that fails leaves nothing behind: the pages made before the failure are dropped, so no
// truncated report can be shown, paged, printed or searched as if it were the whole one.
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    static constexpr int PageSpacingPx = 30; // space around the page
    static constexpr int ScrollIncrementPx = 16;

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    void setReport(korva::report::Report* report);
    korva::report::Report* report() const { return m_report; }

    // Starts laying out the attached report; returns once the first page is ready (or the layout
    // ended), except in a view not painted yet whose report has its first rows underway
    // (Report::rowsUnderway): the first page is then laid out right after the view's first paint. A failure of the layout, in this first slice or in a later one, drops every page and
    // is passed on by generationFailed (to the application-wide exception handler when nothing is
    // connected to it); it is never thrown.
    void generate();
    // Shows an already laid-out document.
    void setDocument(std::shared_ptr<const korva::report::Document> document);
    std::shared_ptr<const korva::report::Document> document() const { return m_document; }
    // Stops a layout in progress; the pages made so far stay.
    void stopGeneration();
    bool isGenerating() const { return m_run != nullptr; }
    // Lays out the rest of the report at once; a failure goes as in generate().
    void finishGeneration();

    // Pages that can be shown now (every page once the layout is complete).
    int pageCount() const;
    // 1-based number of the page shown; 0 when there is none.
    int absolutePageNo() const { return pageCount() > 0 ? m_page + 1 : 0; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int absolutePageNo);

    // Where showPageAt brings a place of a page into view.
    enum class Placement {
        NearTop, // at the top of the view under a few pixels of the page above it; the page's top
                 // edge for a place at or above it
        InView,  // left where it is when the whole band [yMm, yMm + heightMm] is in view, otherwise
                 // brought to a third of the view's height
    };
    // Shows the page of 0-based index pageIndex (as gotoPage does) scrolled to the place yMm below its
    // top edge. Positions on a page become scroll positions here only.
    void showPageAt(int pageIndex, double yMm, Placement placement = Placement::NearTop, double heightMm = 0);

    QString statusText() const { return m_status; }
    // Language of the status texts.
    void setLanguage(korva::Language language);

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return m_zoomPercentage; }
    void setZoomPercentage(int percentage);
    // Device pixels per millimetre of the page as shown.
    double pixelsPerMm() const;

    // Print dialog, then the whole report on the chosen printer (the layout is finished first; when
    // that fails nothing is printed).
    void print();

    // Painted over the page shown (search highlights): painter at the page's top-left corner.
    using PageOverlay = std::function<void(QPainter& painter, int pageIndex, double pixelsPerMm)>;
    void setPageOverlay(PageOverlay overlay) { m_pageOverlay = std::move(overlay); }

signals:
    void pageChanged();
    void statusChanged();
    void generationFinished();
    // After the first paint that shows a page of a generation (or of a document set): what the window
    // builds after its first page is on screen starts here.
    void firstPagePainted();
    // The layout failed and its pages are gone; the receiver reports `error`, once.
    void generationFailed(std::exception_ptr error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layoutSlice();
    void layoutFailed(std::exception_ptr error);
    void startSlicesAfterPaint();
    void layOutFirstPage();
    void pagesArrived();
    void showPage(int index, bool alwaysSignal);
    void updateScrollBars();
    void updateStatus();
    QRect pageRect() const; // in viewport coordinates

    korva::report::Report* m_report = nullptr;
    std::unique_ptr<korva::report::LayoutRun> m_run;
    std::shared_ptr<const korva::report::Document> m_document;
    korva::report::GlyphRunCache m_glyphs;
    QTimer m_sliceTimer;
    int m_page = 0;         // 0-based index of the page shown
    int m_pendingPage = -1; // 0-based page asked for but not laid out yet
    int m_knownPages = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    QString m_status;
    korva::Language m_language = korva::Language::Portuguese;
    PageOverlay m_pageOverlay;
    bool m_slicesAfterPaint = false; // the layout goes on once the first page is painted
    bool m_firstPagePainted = false;
    bool m_firstPageDue = false; // generate() has not laid out the first page yet
    bool m_framePainted = false; // the view has been painted once
};
