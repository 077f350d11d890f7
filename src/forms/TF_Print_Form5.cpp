/*
 * Runs a report screen whose Visualiza and Imprime buttons start the derived screen's report
 * action through one shared m_runner. A click goes to ExecutaVisualiza() or ExecutaImprime(), on
 * to runGuarded(), and then to a stored std::function that makes the virtual call. Exports are
 * handed to korva::exports, or to a modal TF_RelatorioExportar that lets the user choose the
 * format. The widgets must exist before the first layoutToolBar() and before FormCreate() connects
 * them.
 */
#include "forms/TF_Print_Form5.h"

#include "controls/ToolBarKit.h"
#include "controls/Translations.h"
#include "controls/WindowPlacement.h"
#include "core/Errors.h"
#include "forms/TF_RelatorioExportar.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

namespace {
constexpr int kToolBarPanelHeight = 37;
constexpr int kTopStripHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;
constexpr QSize kButtonSize(65, 26);

QFont formFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}
} // namespace

TF_Print_Form5::TF_Print_Form5(korva::Session& session, QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    // resizeEvent() calls layoutToolBar(), which dereferences the panels created below. Setting
    // the size this early works because the form is still hidden, and Qt holds back the resize
    // event of a hidden widget until it is shown.
    setFixedSize(481, 199);
    setFont(formFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    using namespace korva::toolbar;
    Panel_ToolBar = whitePanel(this, QStringLiteral("Panel_ToolBar"));
    Panel_TopToolBar = whitePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    ToolBar1 = whitePanel(Panel_ToolBar, QStringLiteral("ToolBar1"));
    Bevel_Panel = bevel(Panel_ToolBar, QStringLiteral("Bevel_Panel"));

    auto* row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    B_Visualiza = speedButton(ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                              QStringLiteral("Exibir o relatório em vídeo"), kButtonSize);
    B_Imprime = speedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprimir o relatório"), kButtonSize);
    B_Exportar = speedButton(ToolBar1, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                             QStringLiteral("Exportar"), kButtonSize);
    B_Envia = speedButton(ToolBar1, QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                          QStringLiteral("Enviar E-mail"), kButtonSize);
    B_Sair = speedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                         kButtonSize);
    // These buttons sit in a plain layout, not a QToolBar, so hiding the widget itself is enough.
    // The layout gives hidden widgets no room, and B_Sair moves up next to B_Imprime.
    B_Exportar->setHidden(true);
    B_Envia->setHidden(true);
    ToolButton1 = divider(ToolBar1, QStringLiteral("ToolButton1"), 8);
    ToolButton1->setFixedHeight(26);
    for (QWidget* w :
         {static_cast<QWidget*>(B_Visualiza), static_cast<QWidget*>(B_Imprime), static_cast<QWidget*>(B_Exportar),
          static_cast<QWidget*>(B_Envia), static_cast<QWidget*>(B_Sair), static_cast<QWidget*>(ToolButton1)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch(1);
    layoutToolBar();

    siLang_F_Print_Form5 = new korva::FormTranslator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    using P = korva::FormTranslator::Property;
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

    // Linked to the session's dispatcher: the texts follow the active language.
    connect(&session.languageDispatcher(), &korva::LanguageDispatcher::languageChanged, this,
            [this] { setLanguage(m_session.language()); });
    // The signal reports only later changes, so the current language has to be applied once here.
    setLanguage(session.language());

    connect(B_Sair, &QToolButton::clicked, this, [this] { korva::guarded([&] { B_SairClick(B_Sair); }); });
    FormCreate(this);
    m_keyPreview = new korva::KeyPreview(this, [this](QWidget* target, QKeyEvent* event) {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Only Enter without Ctrl, Alt or Meta goes on; Shift+Enter still counts as plain. A key
        // aimed at the form itself, not at a control, is left to normal handling.
        if (!enter || !plain || target == this)
            return false;
        int key = 13;
        korva::guarded([&] { FormKeyPress(target, key); });
        // True swallows the key. FormKeyPress() gets 13 and sets it to 0 when it has moved the
        // focus; if it stays 13, the control receives Enter as usual.
        return key == 0;
    });
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::FormCreate(QObject*)
{
    // Virtual calls, resolved when the button is clicked: a derived screen's handlers are the ones
    // reached, as the form definition binds them.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject* sender) {
        // The flag is read at click time, because a derived constructor can set it only after this
        // one has finished. The sender stays B_Imprime on both paths, which lets the shared
        // handler tell print from preview.
        if (m_imprimeBoundToVisualiza)
            B_VisualizaClick(sender);
        else
            B_ImprimeClick(sender);
    };
    connect(B_Visualiza, &QToolButton::clicked, this,
            [this] { korva::guarded([&] { ExecutaVisualiza(B_Visualiza); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { korva::guarded([&] { ExecutaImprime(B_Imprime); }); });
}

void TF_Print_Form5::ExecutaVisualiza(QObject* Sender)
{
    runGuarded(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ExecutaImprime(QObject* Sender)
{
    runGuarded(EventoImprimeFilho, Sender);
}

void TF_Print_Form5::runGuarded(const std::function<void(QObject*)>& handler, QObject* Sender)
{
    // Both buttons use the same runner, so botaoClicado() reports a running action whichever
    // button started it. An empty handler is skipped because calling an empty std::function
    // throws.
    m_runner.run([&] {
        if (handler)
            handler(Sender);
    });
}

void TF_Print_Form5::FormShow(QObject*)
{}

void TF_Print_Form5::B_VisualizaClick(QObject*)
{}

void TF_Print_Form5::B_ImprimeClick(QObject*)
{}

void TF_Print_Form5::B_SairClick(QObject*)
{
    close();
}

QPrintDialog* TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        // The dialog works on this printer through a plain pointer, so the printer is created
        // first and kept as a member, where the settings chosen by the user remain for the next
        // call.
        m_printer = std::make_unique<QPrinter>();
        m_printDialog = new QPrintDialog(m_printer.get(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::Preview(QObject*, korva::report::Report& Report)
{
    m_runner.preview(Report);
}

void TF_Print_Form5::exportar_excel2(korva::Query& Q_Registro, const QString& caminho)
{
    // Passes the export state held by this form, which lasts as long as the form does. The export
    // dialog has a separate state of its own.
    korva::exports::exportar_excel2(this, m_exports, Q_Registro, caminho);
}

void TF_Print_Form5::exportar_excel(korva::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    korva::exports::exportar_excel(this, Q_Registro, caminho, NumeroTotalColunas);
}

void TF_Print_Form5::exportar_pdf(korva::report::Report& ppRelatorio, const QString& caminho)
{
    korva::exports::exportar_pdf(this, ppRelatorio, caminho, m_session.language());
}

void TF_Print_Form5::exportar_relatorio(korva::Query& Q_Registro, korva::report::Report& ppRelatorio,
                                        int NumeroTotalColunas)
{
    // The form is the parent for window stacking, but the unique_ptr is what deletes the dialog,
    // on return or on an exception. A deleted child removes itself from its parent, so it isn't
    // deleted twice.
    std::unique_ptr<TF_RelatorioExportar> dialog(TF_Single_Form5::create<TF_RelatorioExportar>(m_session, this));
    // The callback sees the dialog before its query, report and column count are set, so it must
    // not rely on them.
    if (m_exportDialogCreated)
        m_exportDialogCreated(dialog.get());
    // The dialog stores bare pointers to the caller's objects. They stay valid because exec()
    // returns only once the dialog has closed, and the dialog is destroyed before this method
    // returns.
    dialog->Q_Registro = &Q_Registro;
    dialog->ppRelatorio = &ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->exec();
}

void TF_Print_Form5::setLanguage(korva::Language language)
{
    siLang_F_Print_Form5->setLanguage(language);
}

void TF_Print_Form5::FormKeyPress(QObject* Sender, int& Key)
{
    if (Key != 13)
        return;
    auto* control = qobject_cast<QWidget*>(Sender);
    if (!control)
        return;
    // When the rule gives anything but MoveFocus, Key keeps its value and the control handles
    // Enter itself.
    if (korva::enterKeyRule(control) == korva::EnterAction::MoveFocus) {
        Key = 0;
        focusNextChild();
    }
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event)
{
    // The form has no Esc shortcut; only Alt+S, the Sair button and the close box close it.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // QDialog answers Esc by calling reject(), which would close the window, so the key must
        // not reach the base class. The keypad modifier is masked out, so Esc counts as plain with
        // or without it.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        korva::centreOnActiveScreen(this);
    // This stands outside the test above, so FormShow() also runs on shows that come from the
    // window system. An override must tolerate being called several times for one form.
    korva::guarded([&] { FormShow(this); });
}

void TF_Print_Form5::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // No layout manages the strip, so its panels have to be stretched to the new width by hand.
    layoutToolBar();
}

void TF_Print_Form5::layoutToolBar()
{
    const int w = width();
    Panel_ToolBar->setGeometry(0, 0, w, kToolBarPanelHeight);
    Panel_TopToolBar->setGeometry(0, 0, w, kTopStripHeight);
    ToolBar1->setGeometry(0, kTopStripHeight, w, kToolBarHeight);
    // The bevel starts at 37 - 3 = 34, while the tool bar covers rows 5 to 34. They share row 34,
    // where the bevel lies on top as the sibling created later.
    Bevel_Panel->setGeometry(0, kToolBarPanelHeight - kBevelHeight, w, kBevelHeight);
}
