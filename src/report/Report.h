#pragma once

// Building a report: create a Report (give it the component name, e.g. "ppReport1"), set the
// paper and margins in millimetres, and hand it a DataPipeline over a RowSource.
// Fill its bands -- pageHeader(), detail(), summary(), pageFooter() and the header/footer of each
// Group from addGroup() -- with elements created in the band (band->add<Label>("ppLabel1", "text"),
// DBText, DBMemo, Image, Line, Shape, SystemVariable, SubReport), each placed in millimetres
// relative to its band. Hook setBeforePrint() on the report (once per run) or on a band (before
// each print of that band) to change captions or re-run a detail query. Then either call
// generate() for the whole Document, drive a LayoutRun for a progressive preview, or set
// deviceType() ("Screen", "Printer", "PDFFile") and call print(). Elements are found again by
// their objectName with findChild<T*>(name), also inside sub-reports.

#include "core/Language.h"
#include "report/Band.h"
#include "report/Document.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPageRanges>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace korva::report {

class DataPipeline;
class Group;
class LayoutRun;
struct PdfInfo;

class Report : public QObject {
    Q_OBJECT
public:
    enum class Orientation { Portrait, Landscape };

    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // Paper as held upright; the orientation turns it.
    double paperWidthMm() const { return m_paperWidthMm; }
    double paperHeightMm() const { return m_paperHeightMm; }
    void setPaperSizeMm(double width, double height);
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation o) { m_orientation = o; }
    double pageWidthMm() const; // as printed (orientation applied)
    double pageHeightMm() const;

    double marginLeftMm() const { return m_marginLeft; }
    double marginTopMm() const { return m_marginTop; }
    double marginRightMm() const { return m_marginRight; }
    double marginBottomMm() const { return m_marginBottom; }
    void setMarginsMm(double left, double top, double right, double bottom);
    double printableWidthMm() const { return pageWidthMm() - m_marginLeft - m_marginRight; }

    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString& name) { m_documentName = name; }

    // Output device by name: "Screen" (a preview drives the layout), "Printer", "PDFFile".
    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString& type) { m_deviceType = type; }
    QString textFileName() const { return m_textFileName; } // output file of "PDFFile"
    void setTextFileName(const QString& fileName) { m_textFileName = fileName; }
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool show) { m_showPrintDialog = show; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }

    DataPipeline* dataPipeline() const { return m_pipeline; }
    void setDataPipeline(DataPipeline* pipeline) { m_pipeline = pipeline; }

    Band* pageHeader() const { return m_pageHeader; }
    Band* detail() const { return m_detail; }
    Band* summary() const { return m_summary; }
    Band* pageFooter() const { return m_pageFooter; }
    Group* addGroup(const QString& breakFieldName); // outermost first
    const QList<Group*>& groups() const { return m_groups; }

    // Word printed before the page number by SystemVariable::PageNumberWithWord.
    QString pageWord() const { return m_pageWord; }
    void setPageWord(const QString& word) { m_pageWord = word; }
    // Fixes the date-time printed by SystemVariable::PrintDateTime (reproducible output);
    // an invalid value (the default) prints the current time of each page.
    void setFixedPrintDateTime(const QDateTime& when) { m_fixedNow = when; }
    // Language of the texts that name a failure of a device.
    Language language() const { return m_language; }
    void setLanguage(Language language) { m_language = language; }
    QDateTime fixedPrintDateTime() const { return m_fixedNow; }

    // Raised once each time the report starts producing pages. One handler per report; it may
    // throw, and the run then ends with that exception.
    void setBeforePrint(std::function<void()> handler) { m_beforePrintHandler = std::move(handler); }
    void raiseBeforePrint()
    {
        if (m_beforePrintHandler)
            m_beforePrintHandler();
    }

    // Whether the rows of the first page are being made ready elsewhere while the caller goes on (a
    // statement already running at the server): a preview then paints its new window before it lays
    // out the first page, instead of the window waiting for the rows. None set: never.
    void setRowsUnderway(std::function<bool()> probe) { m_rowsUnderway = std::move(probe); }
    bool rowsUnderway() const { return m_rowsUnderway && m_rowsUnderway(); }

    // The whole layout. Throws whatever the pipelines or the events throw.
    std::shared_ptr<Document> generate();
    // A layout driven step by step; its Document grows page by page.
    std::unique_ptr<LayoutRun> startLayout();

    // Prints on the current device (see deviceType). "Printer": the print dialog first when
    // showPrintDialog (cancel prints nothing); "PDFFile": writes textFileName, replacing it only
    // when the file is complete (throws korva::Error on failure); "Screen": nothing.
    void print(QWidget* dialogParent = nullptr);
    // Writes a laid-out document (or a fresh layout when doc is null, written page by page as it is
    // laid out) to a PDF file, replacing it only when complete.
    void printToPdf(const QString& fileName, std::shared_ptr<const Document> doc = {});
    // Prints a laid-out document (or a fresh layout) on a set-up printer, honouring its page range:
    // a CUPS queue gets the PDF device's file of the chosen pages as a print job with the printer's
    // options (see CupsPrintJob; throws korva::Error when the job is not accepted); a printer set to
    // print to a PDF file gets the PDF device's file; any other printer is painted on.
    void printToPrinter(QPrinter& printer, std::shared_ptr<const Document> doc = {});
    // Shows the print dialog for this report on printer; false when the user cancels.
    bool execPrintDialog(QPrinter& printer, QWidget* parent, int pageCount = 0);

private:
    PdfInfo pdfInfo() const;
    void writePdf(const QString& fileName, const Document& doc, int fromPage, int toPage);
    // Writes the pages of doc (or of a fresh layout, page by page) whose 1-based numbers are in
    // pages (every page when it is empty); returns how many were written.
    int writeChosenPages(const QString& fileName, std::shared_ptr<const Document> doc, const QPageRanges& pages);
    void printToCups(const QPrinter& printer, std::shared_ptr<const Document> doc);

private:
    double m_paperWidthMm = 210.0;
    double m_paperHeightMm = 297.0;
    Orientation m_orientation = Orientation::Portrait;
    double m_marginLeft = 6.35;
    double m_marginTop = 6.35;
    double m_marginRight = 6.35;
    double m_marginBottom = 6.35;
    QString m_documentName = QStringLiteral("Report");
    QString m_deviceType = QStringLiteral("Screen");
    std::function<bool()> m_rowsUnderway;
    QString m_textFileName;
    bool m_showPrintDialog = true;
    bool m_allowPrintToFile = false;
    DataPipeline* m_pipeline = nullptr;
    Band* m_pageHeader;
    Band* m_detail;
    Band* m_summary;
    Band* m_pageFooter;
    QList<Group*> m_groups;
    QString m_pageWord = QStringLiteral("Página");
    QDateTime m_fixedNow;
    Language m_language = Language::Portuguese;
    std::function<void()> m_beforePrintHandler;
};

} // namespace korva::report
