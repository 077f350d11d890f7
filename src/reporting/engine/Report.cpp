#include "reporting/engine/Report.h"

#include "reporting/engine/Group.h"
#include "reporting/engine/LayoutRun.h"
#include "reporting/engine/PagePainter.h"
#include "session/Errors.h"
#include "session/FailureTexts.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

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

Group* Report::addGroup(const QString& breakFieldName)
{
    auto* g = new Group(this, breakFieldName);
    m_groups.append(g);
    return g;
}

void Report::raiseBeforePrint()
{
    if (m_beforePrintHandler)
        m_beforePrintHandler();
    emit beforePrint();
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
    if (m_deviceType.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0) {
        printToPdf(m_textFileName);
        return;
    }
    if (m_deviceType.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(m_documentName);
        printer.setFullPage(true);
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

void paintDocument(const Document& doc, QPagedPaintDevice& device, QPainter& painter, int fromPage, int toPage)
{
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    bool first = true;
    for (int i = fromPage; i <= toPage && i < doc.pageCount(); ++i) {
        if (!first && !device.newPage())
            throw Error(QStringLiteral("Não foi possível iniciar uma nova página."));
        first = false;
        paintPage(doc, i, painter, pixelsPerMm);
    }
}

} // namespace

void Report::printToPdf(const QString& fileName, std::shared_ptr<const Document> doc)
{
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhum arquivo de saída foi informado para o relatório."));
    if (!doc)
        doc = generate();

    // Written beside the target and renamed into place only when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(m_documentName);
        writer.setCreator(QStringLiteral("Korva"));
        writer.setPageSize(QPageSize(QSizeF(doc->pageWidthMm(), doc->pageHeightMm()), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
        paintDocument(*doc, writer, painter, 0, std::max(0, doc->pageCount() - 1));
        if (!painter.end())
            throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(fileName, fileWriteFailureReason(fileName, file.errorString())));
    }
    // The reason is read before the temporary file goes: while it exists, a full disk still shows.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                        .arg(fileName, fileWriteFailureReason(fileName, file.errorString())));
    if (!file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                        .arg(fileName, fileWriteFailureReason(fileName, file.errorString())));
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
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    }
    if (from > to)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão."));
    paintDocument(*doc, printer, painter, from, to);
    painter.end();
}

} // namespace korva::report
