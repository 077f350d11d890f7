#pragma once

#include "forms/TF_Global_Form5.h"

#include <QChar>

class QAction;
class QMenu;
class QToolButton;

namespace korva {
class Session;
}

// Base of the single-record screens: close button that also answers to Esc, Enter as a move to the
// next field, and the active-form bookkeeping of the session.
//
// The creation handler cannot run from the constructor (a descendant's override would not be
// reached there), so creators call createForm() right after constructing, or use create<T>(); a form
// that is shown before that runs it on its first show.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(korva::Session& session, QWidget* owner = nullptr);
    ~TF_Single_Form5() override;

    template <class T, class... Args>
    static T* create(Args&&... args)
    {
        T* form = new T(std::forward<Args>(args)...);
        form->createForm();
        return form;
    }

    // Runs FormCreate once.
    void createForm();
    bool formCreated() const { return m_created; }

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    // Event handlers; a descendant that overrides one calls the inherited handler first.
    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormDestroy(QObject* sender);
    virtual void FormKeyPress(QObject* sender, QChar& key);
    virtual void B_SairClick(QObject* sender);
    virtual void Sair1Click(QObject* sender);

protected:
    void showEvent(QShowEvent* event) override;
    // A flat toolbar button in the style of B_Sair (navy bold text, glyph above the caption).
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint);

private:
    korva::Session& m_session;
    bool m_created = false;
};
