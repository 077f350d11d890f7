/*
 * Prints the addressing report to a PDF file without a window, between opening and closing its
 * master query.
 */
#include "reports/addressing/HeadlessRender.h"

#include "core/Errors.h"
#include "report/Report.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "session/Session.h"

#include <QScopeGuard>

void renderAddressingReportPdf(korva::Session& session, double warehouse, double chamber, const QString& pdfPath)
{
    if (pdfPath.trimmed().isEmpty())
        throw korva::Error(QStringLiteral("Informe o arquivo PDF de saída"));
    AddressingQueryReport report(session);
    report.bindEvents();
    report.openMaster(warehouse, chamber);
    // Created once openMaster has succeeded, so a failed open skips closeMaster; declared after
    // report, it runs before report is destroyed.
    const auto closeMaster = qScopeGuard([&] { report.closeMaster(); });
    report.ppReport1->setDeviceType(QStringLiteral("PDFFile"));
    report.ppReport1->setTextFileName(pdfPath);
    report.ppReport1->setShowPrintDialog(false);
    report.ppReport1->setLanguage(session.language());
    report.ppReport1->print();
}
