/*
 * Gives a screen its life cycle, its ways to close and its Enter key handling. The first show runs
 * createForm() and so FormCreate() once; that show and later ones from the program then call
 * FormShow(), which records the form's name in the session. The destructor clears that name again.
 * Creation waits for the show because virtual calls from a constructor would not reach a
 * descendant's overrides.
 */
#include "forms/TF_Single_Form5.h"

#include "controls/KeyPreview.h"
#include "controls/ToolBarKit.h"
#include "session/ExceptionHook.h"
#include "session/Session.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(korva::Session& session, QWidget* owner) : TF_Global_Form5(owner), m_session(session)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Resizable border with system menu and minimize; black font.
    setMinimumSize(0, 0);
    // The base constructor fixed the size at 398 x 210 by setting both limits; both must be lifted
    // before the border can resize the window.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    connect(B_Sair, &QToolButton::clicked, this, [this] { korva::guarded([&] { B_SairClick(B_Sair); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1); // the shortcut works while the menu is closed
    connect(Sair1, &QAction::triggered, this, [this] { korva::guarded([&] { Sair1Click(Sair1); }); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    // Key preview: the form sees every key before the focused control.
    new korva::KeyPreview(this, [this](QWidget*, QKeyEvent* event) {
        const QString text = event->text();
        // Keys without exactly one character of text, such as the arrows, pass straight to the
        // control.
        if (text.size() != 1)
            return false;
        QChar key = text.at(0);
        bool consumed = false;
        korva::guarded([&] {
            FormKeyPress(this, key);
            // If FormKeyPress() throws, this line is not reached and the key counts as not
            // consumed.
            consumed = key.isNull();
        });
        return consumed;
    });
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Only this class's part can run here; a descendant's own clean-up belongs in its destructor.
    korva::guarded([&] { TF_Single_Form5::FormDestroy(this); });
}

QToolButton* TF_Single_Form5::addToolButton(const QString& name, const QString& caption, const QString& hint)
{
    return korva::toolbar::addSpeedButton(ToolBar1, name, caption, hint, QSize(70, 26));
}

void TF_Single_Form5::createForm()
{
    if (m_created)
        return;
    // Set before the call because FormCreate() processes pending events, during which a second
    // show could arrive here.
    m_created = true;
    FormCreate(this);
}

void TF_Single_Form5::FormCreate(QObject*)
{
    QCoreApplication::processEvents();
    m_session.setFormCriado(true);
}

void TF_Single_Form5::FormShow(QObject*)
{
    // Descendants must set their object name before the show, as their constructors do, or the
    // session gets the base name.
    m_session.setNomeFormAtivo(objectName());
}

void TF_Single_Form5::FormDestroy(QObject*)
{
    m_session.setNomeFormAtivo(QString());
}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    if (event->spontaneous())
        return;
    korva::guarded([&] {
        createForm();
        FormShow(this);
    });
    korva::toolbar::focusFirstField(this);
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& key)
{
    if (key != QChar(13))
        return;
    QWidget* focus = QApplication::focusWidget();
    // The focus may be null or belong to another window, and neither case may move the focus of
    // this form.
    if (!focus || !isAncestorOf(focus))
        return;
    if (korva::enterKeyRule(focus) == korva::EnterAction::MoveFocus) {
        key = QChar(0);
        focusNextChild();
    }
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    // Esc and the menu item go through the button, so both share its handler, and disabling B_Sair
    // turns them off too.
    B_Sair->click();
}
