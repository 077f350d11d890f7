/*
 * Builds the fixed-size base dialog of the report screens and runs its tool bar actions. A click
 * on Visualiza or Imprime passes through korva::guarded and runGuarded, which admits one action at
 * a time by the shared BotaoClicado flag, then through a stored handler to the virtual click
 * method of the derived screen. An event filter on the form and its widgets turns Enter into a
 * move to the next field. The constructor has to create the panels before laying them out, and the
 * translator before setting a language.
 */
#include "reporting/TF_Print_Form5.h"

#include "reporting/TF_Preview.h"
#include "reporting/Translations.h"
#include "session/DataModule.h"
#include "session/Errors.h"
#include "session/ExceptionHook.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

// Starts null and is not set by the constructor, so test it before use.
TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {
constexpr int kToolBarPanelHeight = 37;
constexpr int kTopStripHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;

QFont formFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

QToolButton* makeToolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(65, 26);
    // A click leaves the focus in the field being edited, so Qt does not run that field's exit
    // validation by itself; runGuarded moves the focus for that reason.
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = formFont();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    button->setPalette(palette);
    return button;
}

QFrame* whitePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::NoFrame);
    // Without this a child widget shows its parent's background and the white palette colour below
    // has no effect.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}
} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    // The form is still hidden, so Qt holds the resize event back until it is shown. Showing it
    // before the panels exist would make resizeEvent lay out null pointers.
    setFixedSize(481, 199);
    setFont(formFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    Panel_ToolBar = whitePanel(this, "Panel_ToolBar");
    Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar");
    ToolBar1 = whitePanel(Panel_ToolBar, "ToolBar1");
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    auto* row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    B_Visualiza = makeToolButton(ToolBar1, "B_Visualiza", QStringLiteral("&Visualiza"),
                                 QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = makeToolButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_Exportar = makeToolButton(ToolBar1, "B_Exportar", QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
    B_Envia = makeToolButton(ToolBar1, "B_Envia", QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
    B_Sair = makeToolButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    // Explicitly hidden widgets stay hidden when the form is shown and take no room in the row
    // until they are made visible.
    B_Exportar->setHidden(true);
    B_Envia->setHidden(true);
    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setFixedSize(8, 26);
    // The casts give the list a single element type; its order is the order of the buttons from
    // left to right, and the stretch after it keeps them packed to the left.
    for (QWidget* w : {static_cast<QWidget*>(B_Visualiza), static_cast<QWidget*>(B_Imprime),
                       static_cast<QWidget*>(B_Exportar), static_cast<QWidget*>(B_Envia),
                       static_cast<QWidget*>(B_Sair), static_cast<QWidget*>(ToolButton1)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch(1);
    layoutToolBar();

    siLang_F_Print_Form5 = new korva::FormTranslator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    using P = korva::FormTranslator::Property;
    // The keys repeat the object names given above, so rename both together. The letter after "&"
    // is the Alt shortcut and changes with the language: B_Sair answers to Alt+S in Portuguese and
    // Spanish, but to Alt+X in English.
    auto& t = *siLang_F_Print_Form5;
    t.setText(QString(), P::Caption, QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report"));
    t.setText(QStringLiteral("B_Visualiza"), P::Caption, QStringLiteral("&Visualiza"), QStringLiteral("&Ver"),
              QStringLiteral("&View"));
    t.setText(QStringLiteral("B_Imprime"), P::Caption, QStringLiteral("&Imprime"), QStringLiteral("&Imprime"),
              QStringLiteral("&Print"));
    t.setText(QStringLiteral("B_Envia"), P::Caption, QStringLiteral("&Envia"), QStringLiteral("&Envia"),
              QStringLiteral("&Send"));
    t.setText(QStringLiteral("B_Sair"), P::Caption, QStringLiteral("&Sair"), QStringLiteral("&Salir"),
              QStringLiteral("E&xit"));
    t.setText(QStringLiteral("B_Visualiza"), P::Hint, QStringLiteral("Exibir o relatório em vídeo"),
              QStringLiteral("Vea el informe en video"), QStringLiteral("View the report on video"));
    t.setText(QStringLiteral("B_Imprime"), P::Hint, QStringLiteral("Imprimir o relatório"),
              QStringLiteral("Imprimir el informe"), QStringLiteral("Print the report"));
    t.setText(QStringLiteral("B_Envia"), P::Hint, QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"),
              QStringLiteral("Send E-mail"));
    t.setText(QStringLiteral("B_Sair"), P::Hint, QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
              QStringLiteral("Close the window"));

    // Linked to the data module's dispatcher: the texts follow the active language.
    if (DataModule_Library && DataModule_Library->siLangDispatcher_Main) {
        korva::LanguageDispatcher* dispatcher = DataModule_Library->siLangDispatcher_Main;
        // Having this form as context ends the connection when the form is destroyed. The signal
        // reports only later changes, so the current language is applied once by hand, after the
        // texts are registered.
        connect(dispatcher, &korva::LanguageDispatcher::languageChanged, this, [this](int language) { setLanguage(language); });
        setLanguage(dispatcher->activeLanguage());
    }

    // Qt does not support exceptions that leave a slot, so the click handlers run inside
    // korva::guarded.
    connect(B_Sair, &QToolButton::clicked, this, [this] { korva::guarded([&] { B_SairClick(B_Sair); }); });
    // During construction this reaches the FormCreate of this class, even if a derived screen has
    // its own. Widgets that a derived constructor adds later get their key filter through the
    // ChildAdded event.
    FormCreate(this);
    watchKeys(this);
}

TF_Print_Form5::~TF_Print_Form5() = default;

// Must run once per form: a second call would connect both buttons again, and one click would then
// run its action twice.
void TF_Print_Form5::FormCreate(QObject*)
{
    // Virtual calls, resolved when the button is clicked: a derived screen's handlers are the ones
    // reached, as the form definition binds them.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    // The flag is read at each click, so a derived screen can set it after construction to make
    // Imprime do the same as Visualiza.
    EventoImprimeFilho = [this](QObject* sender) {
        if (m_imprimeBoundToVisualiza)
            B_VisualizaClick(sender);
        else
            B_ImprimeClick(sender);
    };
    // The stored handler is looked up at click time, so replacing EventoVisualizaFilho or
    // EventoImprimeFilho needs no new connection.
    connect(B_Visualiza, &QToolButton::clicked, this,
            [this] { korva::guarded([&] { ExecutaVisualiza(B_Visualiza); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { korva::guarded([&] { ExecutaImprime(B_Imprime); }); });
    BotaoClicado = false;
}

void TF_Print_Form5::ExecutaVisualiza(QObject* Sender) { runGuarded(EventoVisualizaFilho, Sender); }

void TF_Print_Form5::ExecutaImprime(QObject* Sender) { runGuarded(EventoImprimeFilho, Sender); }

void TF_Print_Form5::runGuarded(const std::function<void(QObject*)>& handler, QObject* Sender)
{
    // Taking the focus to the form runs the exit validation of the field that had it first.
    if (QWidget* focused = focusWidget(); focused && focused != this)
        setFocus(Qt::OtherFocusReason);
    // A second click can arrive while a handler runs its own event loop, for example in a modal
    // window. It has to be refused before the guard below exists: otherwise its exit would clear
    // the flag while the first action is still running.
    if (BotaoClicado)
        throw korva::Abort();
    // Clears the flag on return and on exception alike; without it a failed report would block
    // both buttons for the life of the form.
    struct FlagGuard {
        bool& flag;
        ~FlagGuard() { flag = false; }
    } guard{BotaoClicado};
    BotaoClicado = true;
    if (handler)
        handler(Sender);
}

void TF_Print_Form5::FormShow(QObject*) {}

// Empty here, like B_ImprimeClick and FormShow: derived screens put their own work in them.
void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*) { close(); }

void TF_Print_Form5::ToolButton6Click(QObject*) { close(); }

// Created on first use and then kept with its printer, so the settings chosen last are still there
// at the next opening.
QPrintDialog* TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::B_ConfiguraClick(QObject*) { PrintDialog1()->exec(); }

// Execute has to block until the user is done, because the window is destroyed as soon as this
// method returns, also by an exception.
void TF_Print_Form5::Preview(QObject*, korva::report::Report& Report)
{
    struct Release {
        std::unique_ptr<TF_Preview> window;
        ~Release()
        {
            // The destructor body runs before the window member is destroyed, so F_Preview does
            // not dangle. The comparison spares a pointer that has since been set to another
            // preview.
            if (F_Preview == window.get())
                F_Preview = nullptr;
        }
    } preview{std::make_unique<TF_Preview>()};
    F_Preview = preview.window.get();
    F_Preview->Execute(Report);
}

void TF_Print_Form5::setLanguage(int language) { siLang_F_Print_Form5->setLanguage(language); }

// Key is also the answer: 0 tells eventFilter that Enter was used up, any other value lets the
// widget receive it. Multi-line editors return early because they need Enter for line breaks.
void TF_Print_Form5::FormKeyPress(QObject* Sender, int& Key)
{
    if (Key != 13)
        return;
    auto* control = qobject_cast<QWidget*>(Sender);
    if (!control)
        return;
    if (qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control))
        return;
    if (auto* grid = qobject_cast<QTableView*>(control)) {
        QAbstractItemModel* model = grid->model();
        const QModelIndex current = grid->currentIndex();
        if (model && current.isValid()) {
            // Moves one cell to the right and wraps within the same row: with 4 columns, column 1
            // goes to 2 and column 3 goes back to 0. Key stays 13, so the grid still sees the
            // Enter.
            const int last = model->columnCount() - 1;
            const int column = current.column() >= last ? 0 : current.column() + 1;
            grid->setCurrentIndex(model->index(current.row(), column));
        }
        return;
    }
    Key = 0;
    focusNextChild();
}

// Covers the whole widget tree below the object. Visiting a widget twice does no harm, since Qt
// moves an already installed filter instead of adding it again.
void TF_Print_Form5::watchKeys(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watchKeys(child);
}

bool TF_Print_Form5::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // The child may still be under construction at this point: isWidgetType() already answers
        // correctly, but a cast to its final class would fail.
        if (child && child->isWidgetType())
            watchKeys(child);
    } else if (event->type() == QEvent::KeyPress && watched != this) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool enter = keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
        // Shift and the keypad modifier are let through, so Shift+Enter and the keypad Enter also
        // move on.
        const bool plain = !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Pop-up lists (an open combo box) belong to another window and keep their own Enter.
        if (enter && plain && widget && widget->window() == this) {
            int key = 13;
            korva::guarded([&] { FormKeyPress(watched, key); });
            // Stops the event here; otherwise the widget, and then QDialog with its default
            // button, could act on the same Enter.
            if (key == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event)
{
    // The form has no Esc shortcut; only Alt+S, the Sair button and the close box close it.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at each show event, so a derived FormShow must cope with being called more than once.
    korva::guarded([&] { FormShow(this); });
}

void TF_Print_Form5::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutToolBar();
}

// Strip and tool bar take 5 + 30 = 35 of the panel's 37 pixels. The bevel starts at 37 - 3 = 34
// and so covers the last pixel row of the bar; it lies on top because it was created later.
void TF_Print_Form5::layoutToolBar()
{
    const int w = width();
    Panel_ToolBar->setGeometry(0, 0, w, kToolBarPanelHeight);
    Panel_TopToolBar->setGeometry(0, 0, w, kTopStripHeight);
    ToolBar1->setGeometry(0, kTopStripHeight, w, kToolBarHeight);
    Bevel_Panel->setGeometry(0, kToolBarPanelHeight - kBevelHeight, w, kBevelHeight);
}
