/*
 * Takes a report's settings to an output. print() picks the route by device name, and the routes
 * meet in a few shared writers: PDF files and CUPS jobs go through writeChosenPages(), a printer
 * set to a PDF file through writePdf(), and other printers through paintDocument(). A null
 * document means a fresh layout. The PDF and CUPS routes write that layout page by page, while the
 * other printer routes first lay out the whole report with generate().
 */
#include "report/Report.h"

#include "core/Errors.h"
#include "core/Language.h"
#include "report/CupsJobOptions.h"
#include "report/CupsPrintJob.h"
#include "report/GlyphRunCache.h"
#include "report/Group.h"
#include "report/LayoutRun.h"
#include "report/PagePainter.h"
#include "report/PdfWriter.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace korva::report {

Report::Report(QObject* parent)
    : QObject(parent)
    , m_pageHeader(new Band(BandKind::PageHeader, this))
    , m_detail(new Band(BandKind::Detail, this))
    , m_summary(new Band(BandKind::Summary, this))
    , m_pageFooter(new Band(BandKind::PageFooter, this))
{}

Report::~Report() = default;

void Report::setPaperSizeMm(double width, double height)
{
    m_paperWidthMm = width;
    m_paperHeightMm = height;
}

// The paper is stored upright, so landscape only swaps which side is returned: 210 x 297 mm paper
// gives a page 297 mm wide and 210 mm high.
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

// Groups keep the order of the calls, so the outermost group has to be added first.
Group* Report::addGroup(const QString& breakFieldName)
{
    auto* g = new Group(this, breakFieldName);
    m_groups.append(g);
    return g;
}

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

void Report::print(QWidget* dialogParent)
{
    // Device names match in any letter case. A name that matches neither branch falls through and
    // prints nothing, without an error.
    if (m_deviceType.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0) {
        printToPdf(m_textFileName);
        return;
    }
    if (m_deviceType.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(m_documentName);
        printer.setFullPage(true);
        // The upright paper size goes in here and the orientation is set separately. Passing
        // pageWidthMm() and pageHeightMm() instead would apply the orientation twice.
        printer.setPageSize(QPageSize(QSizeF(m_paperWidthMm, m_paperHeightMm), QPageSize::Millimeter));
        printer.setPageOrientation(m_orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                          : QPageLayout::Landscape);
        if (m_showPrintDialog && !execPrintDialog(printer, dialogParent))
            return; // cancelled: nothing printed
        printToPrinter(printer);
        return;
    }
    // "Screen": the preview drives the layout itself.
}

bool Report::execPrintDialog(QPrinter& printer, QWidget* parent, int pageCount)
{
    // A pageCount of 0 means the number of pages is not known yet, as when print() calls before
    // any layout, and the dialog then gets no page limits.
    QPrintDialog dialog(&printer, parent);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options |= QAbstractPrintDialog::PrintPageRange;
    options.setFlag(QAbstractPrintDialog::PrintToFile, m_allowPrintToFile);
    dialog.setOptions(options);
    if (pageCount > 0)
        dialog.setMinMax(1, pageCount);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// fromPage and toPage are zero-based and inclusive; a toPage past the end stops at the last page.
void paintDocument(const Document& doc, QPagedPaintDevice& device, QPainter& painter, int fromPage, int toPage)
{
    // 25.4 mm make an inch, so a 600 dpi device gives about 23.62 pixels per mm.
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    GlyphRunCache glyphs;
    // QPainter::begin() has already opened the first page, so newPage() is called only between
    // pages; calling it before the first would put out a blank sheet.
    bool first = true;
    for (int i = fromPage; i <= toPage && i < doc.pageCount(); ++i) {
        if (!first && !device.newPage())
            throw Error(QStringLiteral("Não foi possível iniciar uma nova página."));
        first = false;
        paintPage(doc, i, painter, pixelsPerMm, &glyphs);
    }
}

} // namespace

void Report::printToPdf(const QString& fileName, std::shared_ptr<const Document> doc)
{
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhum arquivo de saída foi informado para o relatório."));
    writeChosenPages(fileName, std::move(doc), {});
}

int Report::writeChosenPages(const QString& fileName, std::shared_ptr<const Document> doc, const QPageRanges& pages)
{
    // Indexes count from 0 and page ranges from 1, so index 4 is tested as page 5.
    const auto chosen = [&pages](int index) { return pages.isEmpty() || pages.contains(index + 1); };
    if (doc) {
        PdfWriter writer(fileName, doc->pageWidthMm(), doc->pageHeightMm(), pdfInfo());
        for (int i = 0; i < doc->pageCount(); ++i)
            if (chosen(i))
                writer.writePage(*doc, i);
        writer.finish(*doc);
        return writer.pagesWritten();
    }
    // A fresh layout is written page by page as the pages are finished, and each page is dropped once
    // passed: memory stays bounded however long the report.
    PdfWriter writer(fileName, pageWidthMm(), pageHeightMm(), pdfInfo());
    LayoutRun run(*this);
    // The reference does not keep the document alive; run does, so it has to stay in scope until
    // finish() is done.
    Document& document = *run.document();
    int next = 0;
    for (;;) {
        const bool done = run.step(1000, document.finishedPageCount() + 1);
        // next carries on across steps, so this loop copes with a step that finishes no page or
        // several. It runs before done is tested, otherwise the pages of the last step would be
        // lost.
        for (; next < document.finishedPageCount(); ++next)
            if (chosen(next))
                writer.writePage(document, next);
        // Pages outside the chosen range are released too, since next counts them as passed.
        document.releasePages(next);
        if (done)
            break;
    }
    writer.finish(document);
    return writer.pagesWritten();
}

PdfInfo Report::pdfInfo() const
{
    PdfInfo info;
    info.language = m_language;
    info.title = m_documentName;
    return info;
}

// Zero-based, inclusive and clamped at both ends: 4 to 9 of a six-page document writes indexes 4
// and 5.
void Report::writePdf(const QString& fileName, const Document& doc, int fromPage, int toPage)
{
    PdfWriter writer(fileName, doc.pageWidthMm(), doc.pageHeightMm(), pdfInfo());
    for (int i = std::max(0, fromPage); i <= toPage && i < doc.pageCount(); ++i)
        writer.writePage(doc, i);
    writer.finish(doc);
}

void Report::printToCups(const QPrinter& printer, std::shared_ptr<const Document> doc)
{
    // Without a page range selected this stays empty, which writeChosenPages() takes as every
    // page.
    const QPageRanges pages = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    // The folder and the job file in it are deleted when this goes out of scope, also on an
    // exception, so the file exists only until submit() returns.
    const QTemporaryDir spool;
    if (!spool.isValid())
        throw Error(inLanguage(m_language, "Não foi possível criar a pasta temporária da impressão.",
                               "No se pudo crear la carpeta temporal de la impresión.",
                               "The temporary folder of the print job could not be created.")
                    + QLatin1Char('\n') + spool.errorString());
    const QString file = spool.filePath(QStringLiteral("job.pdf"));
    // A range such as 12-15 of a ten-page report writes no page and ends here, before an empty job
    // is submitted.
    if (writeChosenPages(file, std::move(doc), pages) == 0)
        throw Error(inLanguage(m_language,
                               "O intervalo de páginas escolhido (%1) não contém nenhuma página do relatório: nada foi "
                               "impresso.",
                               "El intervalo de páginas elegido (%1) no contiene ninguna página del informe: no se "
                               "imprimió nada.",
                               "The chosen page range (%1) holds no page of the report: nothing was printed.")
                        .arg(pages.toString()));
    CupsPrintJob(m_language).submit(file, CupsJobOptions::fromPrinter(printer));
}

void Report::printToPrinter(QPrinter& printer, std::shared_ptr<const Document> doc)
{
    printer.setFullPage(true);
    if (printer.docName().isEmpty())
        printer.setDocName(m_documentName);
    // Tested before generate(), so that a null doc reaches the page-by-page layout instead of
    // being held in memory whole.
    if (CupsPrintJob::isCupsPrinter(printer)) {
        printToCups(printer, std::move(doc));
        return;
    }
    if (!doc)
        doc = generate();
    int from = 0;
    int to = doc->pageCount() - 1;
    // Turns the printer's 1-based range into indexes: pages 2 to 4 become 1 to 3, and an end past
    // the document is cut to its last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    }
    // Reached with a range that starts past the last page, or with an empty document, where to is
    // -1; the call then returns quietly.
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
