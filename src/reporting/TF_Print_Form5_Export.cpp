// Spreadsheet and PDF export of the report form base.
#include "reporting/TF_Print_Form5.h"

#include "reporting/TF_RelatorioExportar.h"
#include "reporting/engine/Report.h"
#include "reporting/export/QueryExport.h"
#include "reporting/export/SpreadsheetAutomation.h"
#include "session/FormatSettings.h"
#include "session/db/Query.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QUrl>

using namespace korva;

namespace {
const QString kOverwrite = QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString kExported = QStringLiteral("Relatório exportado com sucesso");

// Asks only when the file exists; a new path returns true at once. Answering No or closing the box
// returns false, and the callers then leave without writing.
bool confirmOverwrite(QWidget* parent, const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return QMessageBox::warning(parent, QStringLiteral("Warning"), kOverwrite, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// The hourglass for the duration of a scope, also when it ends by an exception.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, one restore for each set. A copy would restore twice
    // and take away a cursor that belongs to someone else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace

// Failures while writing end in the message below and do not reach the caller, unlike in
// exportar_excel. Failures to open the finished file are handled inside abrir_planilha.
void TF_Print_Form5::exportar_excel2(Query& Q_Registro, const QString& caminho)
{
    try {
        // The form's writer keeps its sheets between calls: every export adds one more empty sheet.
        ++m_xlsEmptySheets;
        writeQueryWorkbook(Q_Registro, caminho, m_xlsEmptySheets);
        const auto answer = QMessageBox::question(this, QStringLiteral(".:: Processo Concluído ::."),
                                                  QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                                                  QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            abrir_planilha(caminho);
    } catch (const std::exception&) {
        QMessageBox::information(this, QStringLiteral("Information"),
                                 QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                                                "programa: Office ou OpenOffice."));
    }
}

void TF_Print_Form5::exportar_excel(Query& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    if (!confirmOverwrite(this, caminho))
        return;
    std::unique_ptr<automation::SpreadsheetApplication> excel =
        automation::createSpreadsheetApplication(QStringLiteral("Excel.Application"));
    automation::Workbooks& books = excel->getWorkbooks();
    automation::Worksheet* sheet = nullptr;
    // Without an open workbook a new one is added and its sheet 1 is filled. Otherwise the last
    // sheet of workbook 1 is used: with 3 sheets, sheet 3.
    if (books.Count() == 0)
        sheet = &books.Add(-4167).WorkSheets(1);
    else
        sheet = &books.Item(1).WorkSheets(books.Item(1).sheetCount());
    {
        // The block ends the hourglass before the file is saved and the closing message waits for
        // the user.
        WaitCursor wait;
        writeQueryToWorksheet(Q_Registro, *sheet, NumeroTotalColunas, QLocale(), FormatSettings::shortDateFormat());
    }
    // Workbook 1 is the one filled in both cases, since an added workbook is then the only one.
    // Saving has to come before Quit.
    books.Item(1).SaveAs(caminho);
    excel->Quit();
    QMessageBox::information(this, QStringLiteral("Information"), kExported);
}

// Joins a spreadsheet program that is already running and starts one only if that fails with an
// AutomationError. Other exceptions, and a failed start, go on to abrir_planilha, which then tries
// OpenOffice.
void TF_Print_Form5::abrir_excel(const QString& caminho)
{
    std::unique_ptr<automation::SpreadsheetApplication> app;
    try {
        app = automation::activeSpreadsheetApplication(QStringLiteral("Excel.Application"));
    } catch (const automation::AutomationError&) {
        app = automation::createSpreadsheetApplication(QStringLiteral("Excel.Application"));
    }
    // Replaced only once the new connection exists, so if both attempts throw, the previous
    // ExcelApp is untouched.
    ExcelApp = std::move(app);
    ExcelApp->getWorkbooks().Open(caminho);
    ExcelApp->setVisible(true);
}

void TF_Print_Form5::abrir_openoffice(const QString& caminho)
{
    OpenOffice = automation::createOfficeDesktop(QStringLiteral("com.sun.star.ServiceManager"));
    // A local path becomes a proper file URL (also for paths that begin with "/").
    const QString url = QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath()).toString(QUrl::FullyEncoded);
    OpenOffice->loadComponentFromURL(url, QStringLiteral("_blank"), 0);
}

// The first program that opens the file ends the method. A std::exception from either attempt is
// dropped on purpose, as it only means trying the next one; the user gets a warning when both have
// failed.
void TF_Print_Form5::abrir_planilha(const QString& caminho)
{
    try {
        abrir_excel(caminho);
        return;
    } catch (const std::exception&) {
    }
    try {
        abrir_openoffice(caminho);
        return;
    } catch (const std::exception&) {
    }
    QMessageBox::warning(this, QStringLiteral(".:: Advertência ::."),
                         QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                        "Verifique se algum destes softwares estão instalado!"));
}

void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const QString& caminho)
{
    if (!confirmOverwrite(this, caminho))
        return;
    // Device, file name and dialog setting must be in place before print() starts. They are not
    // set back here, so a caller that reuses the report for the printer has to set them again.
    ppRelatorio.setDeviceType(QStringLiteral("PDFFile"));
    ppRelatorio.setTextFileName(caminho);
    ppRelatorio.setShowPrintDialog(false);
    ppRelatorio.print(this);
    QMessageBox::information(this, QStringLiteral("Information"), kExported);
}

void TF_Print_Form5::exportar_relatorio(Query& Q_Registro, report::Report& ppRelatorio, int NumeroTotalColunas)
{
    std::unique_ptr<TF_RelatorioExportar> dialog(TF_Single_Form5::create<TF_RelatorioExportar>(this));
    F_RelatorioExportar = dialog.get();
    // Declared after the dialog and therefore destroyed before it, so F_RelatorioExportar is null
    // by the time the window is deleted, also after an exception.
    struct Clear {
        ~Clear() { F_RelatorioExportar = nullptr; }
    } clear;
    // The dialog gets plain pointers to the caller's query and report. They stay valid because
    // exec() returns only when the dialog is closed, and they must be set before it.
    dialog->Q_Registro = &Q_Registro;
    dialog->ppRelatorio = &ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->exec();
}
