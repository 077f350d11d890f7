#pragma once

#include "core/Language.h"

#include <QDialog>

#include <exception>

class FindBar;
class OutlinePanel;
class PreviewNavigation;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class ReportViewer;
class TNumEdit;
class ThumbnailPanel;

namespace korva {
class FormTranslator;
class Session;
namespace report {
class Report;
}
} // namespace korva

// Preview window of a generated report: paging, page field, zoom, printing. The caller creates
// it for one report, calls Execute and releases it afterwards. The page field doubles as the
// keyboard handler of the page view (Page Up/Down, Home/End, arrows scroll; Ctrl+Home/End and the
// paging buttons turn pages).
//
// The window lays out and wires every control of its own: the toolbar is one row of groups
// (buttons, paging, zoom, find, the side panel's button), each as wide as its contents; beside the
// viewer a side panel holds the outline and the page thumbnails (shown at first; its toolbar
// button hides it); Ctrl+F goes to the find field, Enter / F3 to the next match, Shift+F3 to the
// previous one. A PreviewNavigation keeps the panels and the find group in step with the viewer.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(korva::Session& session, QWidget* parent = nullptr);
    ~TF_Preview() override;

    korva::Session& session() const { return m_session; }

    // Binds the report to the viewer and shows the window modally, maximised; returns when the
    // window is closed. The report must already have the screen as its device.
    void Execute(korva::report::Report& Report);

    // True once the generation has run during the current showing (also when it failed).
    bool executed() const { return Executed; }

    // Shows the window's texts in a language; the window follows the session's language by itself.
    void setLanguage(korva::Language language);

    // The side panel (left of the viewer), its pages, its toolbar button, the find group.
    QTabWidget* sidePanel() const { return m_sidePanel; }
    OutlinePanel* outline() const { return m_outline; }
    ThumbnailPanel* thumbnails() const { return m_thumbnails; }
    QToolButton* panelButton() const { return m_panelButton; }
    FindBar* findBar() const { return m_findBar; }

    // Controls, by their component names.
    QFrame* ToolBar1;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QFrame* ToolButton7;
    QFrame* Panel4;
    QFrame* Panel2;
    QLabel* Label2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    TNumEdit* NumEdit1;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    ReportViewer* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* N3;
    QAction* Sair1;
    QAction* Localizar1;
    QAction* LocalizarProxima1;
    QAction* LocalizarAnterior1;

    // Event handlers, bound to the controls above.
    void FormShow(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void AdrockComboBox1Change(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void goToTypedPage();
    void fitPageField();
    void generationFailed(std::exception_ptr error);
    void buildAfterFirstPage();

    korva::Session& m_session;
    bool Executed = false;
    QTabWidget* m_sidePanel = nullptr;
    OutlinePanel* m_outline = nullptr;
    ThumbnailPanel* m_thumbnails = nullptr;
    QToolButton* m_panelButton = nullptr;
    FindBar* m_findBar = nullptr;
    PreviewNavigation* m_navigation = nullptr;
    korva::FormTranslator* m_translator = nullptr;
    bool m_builtAfterFirstPage = false;
};
