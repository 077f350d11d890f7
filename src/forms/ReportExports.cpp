/*
 * Exports a query to a spreadsheet or a report to PDF, and opens a written workbook for the user.
 * There are two spreadsheet routes: exportar_excel2 writes the file directly and then offers to
 * open it through abrir_planilha, while exportar_excel fills a sheet by driving the spreadsheet
 * program and saves from there. abrir_planilha tries abrir_excel, then abrir_openoffice, and warns
 * when both fail. The program opened for the user is stored in the caller's ExportState, so it
 * outlives the call. exportar_excel and exportar_pdf ask before replacing a file and let failures
 * pass to the caller.
 */
#include "forms/ReportExports.h"

#include "controls/Translations.h"
#include "controls/WaitCursor.h"
#include "core/Errors.h"
#include "report/Report.h"
#include "session/FormatSettings.h"
#include "session/Session.h"
#include "session/db/Query.h"
#include "spreadsheet/QueryExport.h"
#include "spreadsheet/SpreadsheetAutomation.h"

#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QUrl>

namespace korva::exports {

namespace {
const QString kOverwrite = QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString kExported = QStringLiteral("Relatório exportado com sucesso");

// True means the export may go on: the path is free, or the user chose Yes. Any other way of
// leaving the box counts as a refusal, and the callers then return without writing or reporting
// anything.
bool confirmOverwrite(QWidget* parent, const QString& path, Language language)
{
    if (!QFileInfo::exists(path))
        return true;
    return message(parent, language, QMessageBox::Warning, kOverwrite, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// A message under its own caption, with buttons in `language`.
QMessageBox::StandardButton titledMessage(QWidget* parent, Language language, QMessageBox::Icon icon,
                                          const QString& caption, const QString& text,
                                          QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    translateMessageBox(box, MessageCaption::Information, language);
    // Set after translateMessageBox, which is given a caption kind of its own, so that the
    // caller's caption is the one that stays.
    box.setWindowTitle(caption);
    return QMessageBox::StandardButton(box.exec());
}
} // namespace

QMessageBox::StandardButton message(QWidget* parent, Language language, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QString(), text, buttons, parent);
    // The icon alone selects the caption, so callers choose both at once; an icon not named here
    // falls back to the information caption.
    translateMessageBox(box,
                        icon == QMessageBox::Warning        ? MessageCaption::Warning
                            : icon == QMessageBox::Critical ? MessageCaption::Error
                            : icon == QMessageBox::Question ? MessageCaption::Confirm
                                                            : MessageCaption::Information,
                        language);
    return QMessageBox::StandardButton(box.exec());
}

void exportar_excel2(QWidget* parent, ExportState& state, Query& Q_Registro, const QString& caminho)
{
    const Language language = Q_Registro.session().language();
    try {
        // Counted before the write: with a fresh state the first workbook is given 1, the second
        // 2. A write that fails has still used its number.
        ++state.xlsEmptySheets;
        writeQueryWorkbook(Q_Registro, caminho, state.xlsEmptySheets);
        const auto answer =
            titledMessage(parent, language, QMessageBox::Question, QStringLiteral(".:: Processo Concluído ::."),
                          QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                          QMessageBox::Yes | QMessageBox::No);
        // Still inside the try, but abrir_planilha handles the standard exceptions of both
        // programs itself, so a viewer that will not start is not reported as a failed export.
        if (answer == QMessageBox::Yes)
            abrir_planilha(parent, state, caminho, language);
    } catch (const automation::AutomationError&) {
        message(parent, language, QMessageBox::Information,
                QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                               "programa: Office ou OpenOffice."));
    } catch (const std::exception&) {
        // The workbook is written without any office program: a failure names its own cause (a
        // folder that does not exist, a full disk, a value) rather than sending the user to install one.
        message(parent, language, QMessageBox::Information,
                QStringLiteral("Erro ao Gerar Arquivo!\n") + exceptionMessage(std::current_exception()));
    }
}

void exportar_excel(QWidget* parent, Query& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    const Language language = Q_Registro.session().language();
    if (!confirmOverwrite(parent, caminho, language))
        return;
    std::unique_ptr<automation::SpreadsheetApplication> excel =
        automation::createSpreadsheetApplication(QStringLiteral("Excel.Application"));
    automation::Workbooks& books = excel->getWorkbooks();
    automation::Worksheet* sheet = nullptr;
    // Without an open workbook one is added and its first sheet used; otherwise the data goes to
    // the last sheet of the first workbook. Either way the target belongs to Item(1), the workbook
    // that is saved below.
    if (books.Count() == 0)
        sheet = &books.Add(-4167).WorkSheets(1);
    else
        sheet = &books.Item(1).WorkSheets(books.Item(1).sheetCount());
    {
        // The braces limit the wait cursor to the writing of the rows; it is gone before the
        // closing message waits for the user.
        WaitCursor wait;
        writeQueryToWorksheet(Q_Registro, *sheet, NumeroTotalColunas, QLocale(),
                              Q_Registro.session().formats().shortDateFormat());
    }
    books.Item(1).setLanguage(language);
    books.Item(1).SaveAs(caminho);
    excel->Quit();
    message(parent, language, QMessageBox::Information, kExported);
}

void abrir_excel(ExportState& state, const QString& caminho)
{
    // A running instance is preferred, and a new one is created only when attaching raises
    // AutomationError. Other exceptions go on to the caller, where abrir_planilha takes them as
    // the signal to try the office suite.
    std::unique_ptr<automation::SpreadsheetApplication> app;
    try {
        app = automation::activeSpreadsheetApplication(QStringLiteral("Excel.Application"));
    } catch (const automation::AutomationError&) {
        app = automation::createSpreadsheetApplication(QStringLiteral("Excel.Application"));
    }
    // Stored before the file is opened, so the state owns the program even if Open throws. An
    // application kept from an earlier call is let go here.
    state.ExcelApp = std::move(app);
    state.ExcelApp->getWorkbooks().Open(caminho);
    state.ExcelApp->setVisible(true);
}

void abrir_openoffice(ExportState& state, const QString& caminho)
{
    state.OpenOffice = automation::createOfficeDesktop(QStringLiteral("com.sun.star.ServiceManager"));
    // A local path becomes a proper file URL (also for paths that begin with "/").
    const QString url = QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath()).toString(QUrl::FullyEncoded);
    state.OpenOffice->loadComponentFromURL(url, QStringLiteral("_blank"), 0);
}

void abrir_planilha(QWidget* parent, ExportState& state, const QString& caminho, Language language)
{
    // The first failure is swallowed on purpose, as it only means that the next program is tried;
    // the user hears of it when both have failed.
    try {
        abrir_excel(state, caminho);
        return;
    } catch (const std::exception&) {}
    try {
        abrir_openoffice(state, caminho);
        return;
    } catch (const std::exception&) {}
    titledMessage(parent, language, QMessageBox::Warning, QStringLiteral(".:: Advertência ::."),
                  QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                 "Verifique se algum destes softwares estão instalado!"),
                  QMessageBox::Ok);
}

void exportar_pdf(QWidget* parent, report::Report& ppRelatorio, const QString& caminho, Language language)
{
    if (!confirmOverwrite(parent, caminho, language))
        return;
    // Everything up to print configures the report and has to come before it. The success message
    // follows only when print returns; an exception skips it and reaches the caller.
    ppRelatorio.setLanguage(language);
    ppRelatorio.setDeviceType(QStringLiteral("PDFFile"));
    ppRelatorio.setTextFileName(caminho);
    ppRelatorio.setShowPrintDialog(false);
    ppRelatorio.print(parent);
    message(parent, language, QMessageBox::Information, kExported);
}

} // namespace korva::exports
