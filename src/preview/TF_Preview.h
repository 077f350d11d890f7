#pragma once

#include <QDialog>

#include <exception>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;
class PreviewNavigation;
class ReportViewer;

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

    // Shows the window's texts in a language (1 Portuguese, 2 Spanish, 3 English); the window
    // follows the session's language by itself.
    void setLanguage(int language);

    // Outline and thumbnail panel, find group.
    PreviewNavigation* navigation() const { return m_navigation; }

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

    korva::Session& m_session;
    bool Executed = false;
    PreviewNavigation* m_navigation = nullptr;
    korva::FormTranslator* m_translator = nullptr;
};
