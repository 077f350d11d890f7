#pragma once

#include "forms/ReportExports.h"
#include "forms/TF_Consult_Form5.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;

namespace korva {
class Query;
class Session;
namespace report {
class Report;
}
} // namespace korva

// The export dialog: the user picks a format ("Excel" or "PDF") and a path and presses "&Salvar".
// The exports' state (the workbook writer's sheets, a spreadsheet program opened for the user) lives
// exactly as long as the dialog.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(korva::Session& session, QWidget* owner = nullptr);
    ~TF_RelatorioExportar() override;

    QLabel* Label1 = nullptr;
    QComboBox* cxComboFormaExportar = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;

    // Set by exportar_relatorio before the dialog is shown; not owned.
    korva::Query* Q_Registro = nullptr;
    korva::report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void B_LocalizaClick(QObject* sender) override;
    void b_arquivoClick(QObject* sender);

    // The file save dialog's choice; tests and other front ends may replace it.
    std::function<QString(QWidget*)> chooseFile;

private:
    korva::Session& m_session;
    bool m_destroyed = false;
    std::unique_ptr<korva::exports::ExportState> m_exports;
};
