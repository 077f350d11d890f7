/*
 * Holds a report's page geometry, bands and groups, and sends its pages to a PDF file or a
 * printer. print() chooses the output from the device type. A LayoutRun turns the report into a
 * Document, whose pages then go through PdfWriter or are painted with a QPainter. Both output
 * methods accept a finished Document and make a fresh layout when given none.
 */
#include "reporting/engine/Report.h"

#include "reporting/engine/GlyphRunCache.h"
#include "reporting/engine/Group.h"
#include "reporting/engine/LayoutRun.h"
#include "reporting/engine/PagePainter.h"
#include "reporting/engine/PdfWriter.h"
#include "core/Errors.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace korva::report {

Report::Report(QObject* parent)
    : QObject(parent),
      m_pageHeader(new Band(BandKind::PageHeader, this)),
      m_detail(new Band(BandKind::Detail, this)),
      m_summary(new Band(BandKind::Summary, this)),
      m_pageFooter(new Band(BandKind::PageFooter, this))
{
}

Report::~Report() = default;

void Report::setPaperSizeMm(double width, double height)
{
    m_paperWidthMm = width;
    m_paperHeightMm = height;
}

// The paper size is stored as for portrait and swapped here for landscape: 210 x 297 gives a
// landscape page 297 wide and 210 high.
double Report::pageWidthMm() const
{
    return m_orientation == Orientation::Portrait ? m_paperWidthMm : m_paperHeightMm;
}

double Report::pageHeightMm() const
{
    return m_orientation == Orientation::Portrait ? m_paperHeightMm : m_paperWidthMm;
}

void Report::setMarginsMm(double left, double top, double right, double bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
}

// Groups are kept in the order they were added.
Group* Report::addGroup(const QString& breakFieldName)
{
    auto* g = new Group(this, breakFieldName);
    m_groups.append(g);
    return g;
}

// Blocks until the whole report is laid out; startLayout() instead hands the run to the caller to
// advance.
std::shared_ptr<Document> Report::generate()
{
    LayoutRun run(*this);
    run.runToEnd();
    return run.document();
}

std::unique_ptr<LayoutRun> Report::startLayout()
{
    return std::make_unique<LayoutRun>(*this);
}

// The device type is compared without regard to case, and a value other than the two tested here
// outputs nothing.
void Report::print(QWidget* dialogParent)
{
    if (m_deviceType.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0) {
        printToPdf(m_textFileName);
        return;
    }
    if (m_deviceType.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(m_documentName);
        printer.setFullPage(true);
        // The size is given unswapped because the orientation is set separately; passing
        // pageWidthMm() and pageHeightMm() would turn a landscape page twice.
        printer.setPageSize(QPageSize(QSizeF(m_paperWidthMm, m_paperHeightMm), QPageSize::Millimeter));
        printer.setPageOrientation(m_orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                           : QPageLayout::Landscape);
        // The dialog comes before the layout, so cancelling costs no layout work; the page count
        // is not known yet and is not passed.
        if (m_showPrintDialog && !execPrintDialog(printer, dialogParent))
            return; // cancelled: nothing printed
        printToPrinter(printer);
        return;
    }
    // "Screen": the preview drives the layout itself.
}

bool Report::execPrintDialog(QPrinter& printer, QWidget* parent, int pageCount)
{
    QPrintDialog dialog(&printer, parent);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options |= QAbstractPrintDialog::PrintPageRange;
    options.setFlag(QAbstractPrintDialog::PrintToFile, m_allowPrintToFile);
    dialog.setOptions(options);
    // A page count of zero or less means unknown and leaves the dialog's page limits alone.
    if (pageCount > 0)
        dialog.setMinMax(1, pageCount);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// Pages are counted from 0 and toPage is included. The painter must already be active on the
// device.
void paintDocument(const Document& doc, QPagedPaintDevice& device, QPainter& painter, int fromPage, int toPage)
{
    // At 600 dpi this gives 23.62 pixels per mm.
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    GlyphRunCache glyphs;
    bool first = true;
    for (int i = fromPage; i <= toPage && i < doc.pageCount(); ++i) {
        // Beginning the painter already started the first sheet, so a new page is asked for only
        // between pages; otherwise a blank sheet would come first.
        if (!first && !device.newPage())
            throw Error(QStringLiteral("Não foi possível iniciar uma nova página."));
        first = false;
        paintPage(doc, i, painter, pixelsPerMm, &glyphs);
    }
}

} // namespace

// Writes the given document whole, or lays the report out and writes it as it goes. A blank file
// name throws before any output is started.
void Report::printToPdf(const QString& fileName, std::shared_ptr<const Document> doc)
{
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhum arquivo de saída foi informado para o relatório."));
    if (doc) {
        writePdf(fileName, *doc, 0, doc->pageCount() - 1);
        return;
    }
    // A fresh layout is written page by page as the pages are finished, and each written page is
    // dropped: memory stays bounded however long the report.
    PdfWriter writer(fileName, pageWidthMm(), pageHeightMm(), pdfInfo());
    LayoutRun run(*this);
    Document& document = *run.document();
    for (;;) {
        // The target is one page more than is finished now, so the loop gets control back to write
        // pages during the layout.
        const bool done = run.step(1000, document.finishedPageCount() + 1);
        // Starting at the writer's own count writes each finished page once and in order, even
        // when one step finished several.
        for (int i = writer.pagesWritten(); i < document.finishedPageCount(); ++i)
            writer.writePage(document, i);
        // Pages may be released only after they are written, so the limit is the writer's count.
        document.releasePages(writer.pagesWritten());
        if (done)
            break;
    }
    // Called after the last step's pages are written; it still needs the document, so the run must
    // be alive here.
    writer.finish(document);
}

PdfInfo Report::pdfInfo() const
{
    PdfInfo info;
    info.language = m_language;
    info.title = m_documentName;
    return info;
}

// Takes the page size from the document, not from the report's present settings. The range counts
// from 0, includes toPage and is cut to the pages that exist.
void Report::writePdf(const QString& fileName, const Document& doc, int fromPage, int toPage)
{
    PdfWriter writer(fileName, doc.pageWidthMm(), doc.pageHeightMm(), pdfInfo());
    for (int i = std::max(0, fromPage); i <= toPage && i < doc.pageCount(); ++i)
        writer.writePage(doc, i);
    writer.finish(doc);
}

void Report::printToPrinter(QPrinter& printer, std::shared_ptr<const Document> doc)
{
    if (!doc)
        doc = generate();
    printer.setFullPage(true);
    if (printer.docName().isEmpty())
        printer.setDocName(m_documentName);
    int from = 0;
    int to = doc->pageCount() - 1;
    // The printer counts pages from 1, the document from 0: pages 2 to 4 become 1 to 3, and an end
    // beyond the document is cut to its last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    }
    // Covers a document without pages, where to is -1, and a range starting after the last page.
    if (from > to)
        return;
    // Printing to a file (the print dialog's PDF choice) goes through the PDF device.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        writePdf(printer.outputFileName(), *doc, from, to);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão."));
    paintDocument(*doc, printer, painter, from, to);
    painter.end();
}

} // namespace korva::report
