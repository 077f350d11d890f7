#pragma once

#include <QDialog>

#include "controls/KeyPreview.h"
#include "core/Language.h"
#include "forms/ReportExports.h"
#include "forms/ReportRunner.h"

#include <functional>
#include <memory>

class QFrame;
class QPrintDialog;
class QPrinter;
class QToolButton;
class TF_Preview;
class TF_RelatorioExportar;

namespace korva {
class FormTranslator;
class Query;
class Session;
namespace report {
class Report;
}
} // namespace korva

// Base of the module's report screens: the report toolbar (Visualiza, Imprime, Sair; Exportar and
// Envia stay hidden), the Enter key of data-entry screens, the printer set-up dialog and a guard that
// lets one report action run at a time.
//
// Contract with a derived report screen:
//  - it overrides B_VisualizaClick(Sender) with its report action (calling the base one first);
//  - it binds B_Imprime to that same handler by calling bindImprimeToVisualiza() in its constructor;
//  - the handler tells print from preview by comparing Sender with B_Imprime;
//  - both buttons reach the handler only through the guard (ExecutaVisualiza / ExecutaImprime).
// A screen built from the base alone shows its window, and Visualiza and Imprime do nothing.
class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Form5(korva::Session& session, QWidget* owner = nullptr);
    ~TF_Print_Form5() override;

    korva::Session& session() const { return m_session; }

    // Told of the preview window and of the export dialog each time one is created (the owner keeps
    // track of the windows it shows).
    void setPreviewCreated(std::function<void(TF_Preview*)> callback)
    {
        m_runner.setPreviewCreated(std::move(callback));
    }
    void setExportDialogCreated(std::function<void(TF_RelatorioExportar*)> callback)
    {
        m_exportDialogCreated = std::move(callback);
    }

    // Components, named as their objectName.
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Exportar = nullptr;
    QToolButton* B_Envia = nullptr;
    QToolButton* B_Sair = nullptr;
    QFrame* ToolButton1 = nullptr;
    korva::FormTranslator* siLang_F_Print_Form5 = nullptr;

    // The printer set-up dialog, created on first use.
    QPrintDialog* PrintDialog1();

    // True while a guarded report action runs.
    bool botaoClicado() const { return m_runner.running(); }

    virtual void FormShow(QObject* Sender);
    // Enter handling; Key is the character (13 for Enter), set to 0 to swallow the key.
    virtual void FormKeyPress(QObject* Sender, int& Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    // Shows Report in the preview window (modal); the window is released also on failure.
    void Preview(QObject* Sender, korva::report::Report& Report);

    // The exports of this screen (see ReportExports.h); exportar_relatorio opens the export dialog.
    void exportar_excel2(korva::Query& Q_Registro, const QString& caminho);
    void exportar_excel(korva::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    void exportar_pdf(korva::report::Report& ppRelatorio, const QString& caminho);
    void exportar_relatorio(korva::Query& Q_Registro, korva::report::Report& ppRelatorio, int NumeroTotalColunas);

    // Applies the form texts in the given language.
    void setLanguage(korva::Language language);

protected:
    // The form definition's binding of B_Imprime to the derived screen's B_VisualizaClick.
    void bindImprimeToVisualiza() { m_imprimeBoundToVisualiza = true; }

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate(QObject* Sender);
    void ExecutaVisualiza(QObject* Sender);
    void ExecutaImprime(QObject* Sender);
    void runGuarded(const std::function<void(QObject*)>& handler, QObject* Sender);
    void layoutToolBar();

    korva::Session& m_session;
    korva::ReportRunner m_runner{this, m_session};
    std::function<void(TF_RelatorioExportar*)> m_exportDialogCreated;
    korva::exports::ExportState m_exports;
    bool m_imprimeBoundToVisualiza = false;
    std::function<void(QObject*)> EventoVisualizaFilho;
    std::function<void(QObject*)> EventoImprimeFilho;
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog* m_printDialog = nullptr;
    korva::KeyPreview* m_keyPreview = nullptr;
};
