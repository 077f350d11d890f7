#pragma once

#include "core/Language.h"

#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

namespace korva {
class Query;
namespace report {
class Report;
}
namespace automation {
class SpreadsheetApplication;
class OfficeDesktop;
} // namespace automation
} // namespace korva

// The exports of the report screens, as plain functions: any screen, or the export dialog, calls
// them with the window that their messages belong to.
namespace korva::exports {

// What one screen's exports keep between calls: the workbook writer's sheets (every workbook it
// writes carries one more empty sheet than the one before) and the spreadsheet program opened for
// the user, released with the state.
struct ExportState {
    int xlsEmptySheets = 0;
    std::shared_ptr<automation::SpreadsheetApplication> ExcelApp;
    std::shared_ptr<automation::OfficeDesktop> OpenOffice;
};

// Messages, captions, buttons and failure texts speak the query's session language (the PDF export:
// `language`).

// Writes every field of the query to an Office Open XML workbook at exactly caminho and offers to
// open it; a failure is reported by a message, never thrown.
void exportar_excel2(QWidget* parent, ExportState& state, Query& Q_Registro, const QString& caminho);
// Drives the spreadsheet automation object model (NumeroTotalColunas 0 = every field).
void exportar_excel(QWidget* parent, Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
// Prints the report to a PDF file at exactly caminho, after asking before replacing a file.
void exportar_pdf(QWidget* parent, report::Report& ppRelatorio, const QString& caminho, Language language);

// A message of the exports, its caption and buttons in `language`.
QMessageBox::StandardButton message(QWidget* parent, Language language, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Opening a written workbook for the user: the spreadsheet application, else the office suite,
// else a warning.
void abrir_planilha(QWidget* parent, ExportState& state, const QString& caminho, Language language);
void abrir_excel(ExportState& state, const QString& caminho);
void abrir_openoffice(ExportState& state, const QString& caminho);

} // namespace korva::exports
