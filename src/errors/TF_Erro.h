#pragma once

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TF_ProcessarContabilizacaoInconsistencia;

namespace korva {
class Session;
}

// The error form: shows the database's friendly text for a failure and keeps the technical text for
// copying. Errors of the accounting postings ("CTB_ONLINE") list the recorded inconsistencies
// instead. Every text it shows or copies has the configured secrets masked.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(korva::Session& session, QWidget* owner = nullptr);
    ~TF_Erro() override;

    // Told of the inconsistency list each time the accounting branch creates one (the owner keeps
    // track of the windows it shows).
    void setInconsistencyListCreated(std::function<void(TF_ProcessarContabilizacaoInconsistencia*)> callback)
    {
        m_inconsistencyListCreated = std::move(callback);
    }

    QLabel* Image1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;
    // Technical text of the last ordinary error shown (masked).
    QString sMensagemTecnica;

    void SpeedButton1Click(QObject* sender);
    // Application-wide exception handler; sender is not read. Failures of its own statements leave it.
    void Translate(QObject* sender, std::exception_ptr E);
    void Copiarinformaestcnicas1Click(QObject* sender);

    // The memo's text as it hands it out: its lines, each ended by CR LF; the friendly text, or the
    // technical one when the database had none.
    QString memoText() const;
    // What Copiarinformaestcnicas1Click puts on the clipboard.
    QString technicalInformation() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    korva::Session& m_session;
    std::function<void(TF_ProcessarContabilizacaoInconsistencia*)> m_inconsistencyListCreated;
    void translateOrdinary(const QString& message);
    void translateAccounting();
};
