/*
 * Turns the consultation screen into an export dialog: the locate button becomes Save, and fields
 * for format and path are added. B_LocalizaClick() checks the path and sends either ppRelatorio to
 * the PDF export or Q_Registro to the Excel export. The caller must set those pointers before
 * saving and keep their objects alive while the dialog is in use. FormCreate() makes the export
 * state and FormDestroy() releases it, so saving works only between the two.
 */
#include "forms/TF_RelatorioExportar.h"

#include "session/ExceptionHook.h"
#include "session/Session.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

namespace {
QIcon folderGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(120, 90, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 6, 3);
    return QIcon(pm);
}
} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(korva::Session& session, QWidget* owner)
    : TF_Consult_Form5(session, owner)
    , m_session(session)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    // The base constructor has already connected this button to the virtual B_LocalizaClick(), so
    // the override below receives the click without a new connection.
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    // "&Salvar" and "&Sair" both claim Alt+S; the dialog's close key keeps it.
    B_Localiza->setShortcut(QKeySequence());
    // A widget inside a tool bar is shown and hidden through its action.
    for (QAction* action : ToolBar1->actions()) {
        QWidget* widget = ToolBar1->widgetForAction(action);
        if (widget == b_detalhe || widget == b_imprime)
            action->setVisible(false);
    }

    // Client controls sit at their design positions (the toolbar strip takes the top 37 pixels).
    Label1 = new QLabel(QStringLiteral("Formato"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(0, 78, 68, 13);
    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // The order matters: B_LocalizaClick() treats index 0 as Excel.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74, 219, 21);
    Label11 = new QLabel(QStringLiteral("Caminho"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11->setGeometry(0, 108, 68, 13);
    caminho = new QLineEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104, 331, 21);
    b_arquivo = new QToolButton(this);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setIcon(folderGlyph());
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    b_arquivo->setGeometry(412, 103, 20, 22);
    setTabOrder(cxComboFormaExportar, caminho);

    connect(b_arquivo, &QToolButton::clicked, this, [this] { korva::guarded([&] { b_arquivoClick(b_arquivo); }); });

    chooseFile = [](QWidget* parent) {
        QFileDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("SaveDialog1"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        // A cancelled dialog gives an empty string, which b_arquivoClick() takes as no choice,
        // keeping the path already typed.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Virtual calls made in a destructor stop at this class, so a further descendant's
    // FormDestroy() isn't reached from here. The flag covers the case where it has already run.
    if (!m_destroyed)
        FormDestroy(this);
}

void TF_RelatorioExportar::FormCreate(QObject* sender)
{
    TF_Consult_Form5::FormCreate(sender);
    m_exports = std::make_unique<korva::exports::ExportState>();
}

void TF_RelatorioExportar::FormShow(QObject* sender)
{
    TF_Consult_Form5::FormShow(sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* sender)
{
    if (m_destroyed)
        return;
    // Set before the work, so that a repeated call returns at once.
    m_destroyed = true;
    TF_Consult_Form5::FormDestroy(sender);
    m_exports.reset();
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    const QString chosen = chooseFile ? chooseFile(this) : QString();
    if (!chosen.isEmpty())
        caminho->setText(chosen);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* sender)
{
    // Must come first: taking the focus away lets the path field finish its edit before its text
    // is read.
    TF_Consult_Form5::B_LocalizaClick(sender);
    if (caminho->text().isEmpty()) {
        korva::exports::message(
            this, m_session.language(), QMessageBox::Information,
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    // The state is null before FormCreate() and after FormDestroy(); then neither format is
    // exported.
    if (!m_exports)
        return;
    // Any index but 0 means PDF, and only that branch adds a suffix: the path "vendas" is written
    // as "vendas.pdf", while the Excel export gets "vendas" unchanged. A null report or query
    // makes the click do nothing.
    if (cxComboFormaExportar->currentIndex() != 0) {
        if (ppRelatorio)
            korva::exports::exportar_pdf(this, *ppRelatorio, caminho->text() + QStringLiteral(".pdf"),
                                         m_session.language());
    } else if (Q_Registro) {
        korva::exports::exportar_excel2(this, *m_exports, *Q_Registro, caminho->text());
    }
}
