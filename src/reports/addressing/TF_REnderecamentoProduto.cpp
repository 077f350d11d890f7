/*
 * Builds a fixed-size screen with two code filters, checks each against the database when its
 * field is left, and runs the addressing report with them. A row picked in the lookup dialog is
 * written into the field and then goes through the same exit handler as typed input, so both share
 * one check and one name label. The screen owns the report object and stands between it and its
 * print events. A run keeps a fixed order: base handler, open the master query, choose the device,
 * print or preview, close the master query.
 */
#include "reports/addressing/TF_REnderecamentoProduto.h"

#include "controls/Colours.h"
#include "controls/TNumEdit.h"
#include "controls/Translations.h"
#include "core/Errors.h"
#include "core/TimingMarks.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "report/Report.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "reports/addressing/AddressingSql.h"
#include "session/ExceptionHook.h"
#include "session/FormatSettings.h"
#include "session/Session.h"
#include "session/U_KORVA.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Shown in the name labels while the matching code is 0 or has just been refused; the masculine
// form goes with the warehouse, the feminine with the chamber.
const QString kTodos = QStringLiteral("<Todos>");
const QString kTodas = QStringLiteral("<Todas>");

// The 11 x 12 magnifying glass of the lookup buttons, on a transparent background.
QPixmap magnifierGlyph()
{
    QPixmap glyph(11, 12);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 0), 1.2));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(0.8, 0.8, 6.4, 6.4));
    p.setPen(QPen(QColor(0, 0, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.8, 7.3), QPointF(9.8, 10.6));
    return glyph;
}

// The parent owns the new label through Qt, so callers keep a plain pointer and must not delete
// it.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

// A name label of fixed size: "MS Sans Serif" 8 pt bold, navy.
QLabel* makeNameLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    QLabel* label = makeLabel(parent, name, caption, geometry);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, korva::Navy);
    label->setPalette(palette);
    return label;
}

// The field shows no decimals, yet its value is read as a double, which is why the exit handlers
// pass it through storableCode before using it as a key.
TNumEdit* makeCodeField(QWidget* parent, const char* name, bool showSeparator, const QRect& geometry)
{
    auto* field = new TNumEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setDecimals(0);
    field->setShowSeparator(showSeparator);
    return field;
}

QToolButton* makeLookupButton(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was; the click handlers then place it on the code
    // field themselves.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(magnifierGlyph()));
    button->setIconSize(QSize(11, 12));
    return button;
}

// Entry 0 of a lookup result: the code, read under the process locale.
double codeFromLookup(const korva::FormatSettings& formats, const QStringList& row)
{
    // value(0) gives an empty string when the row has no entries, so an empty row is left for
    // parseNumber to judge instead of being read out of range.
    const QString text = row.value(0);
    bool ok = false;
    const double value = formats.parseNumber(text, &ok);
    if (!ok)
        throw korva::ConversionError(QStringLiteral("'%1' não é um número válido").arg(text));
    return value;
}

// The code as a value of the code columns' type (INTEGER), or nothing for a value that no row can
// hold: a fraction, or a number outside the column's range.
std::optional<qint32> storableCode(double value)
{
    // The range must be tested before the cast, because converting a double outside the qint32
    // range is undefined. NaN fails the first test, as it is unequal even to itself; an infinity
    // passes it and is stopped by the range tests. So 12.0 gives 12, while 12.5 and 2147483648
    // give nothing.
    if (value != std::trunc(value) || value < double(std::numeric_limits<qint32>::min())
        || value > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(value);
}

} // namespace

// The lookup dialog is kept by reference and has to outlive the screen. The controls are created
// before the connections, since connect needs the objects to exist.
TF_REnderecamentoProduto::TF_REnderecamentoProduto(korva::Session& session, TF_PesquisaGlobal5Report& reportLookup,
                                                   QWidget* owner)
    : TF_Print_Form5(session, owner)
    , m_reportLookup(reportLookup)
{
    setObjectName(QStringLiteral("F_REnderecamentoProduto"));
    setWindowTitle(QStringLiteral("Endereçamento de Produtos"));
    setFixedSize(530, 200);

    Label2 = makeLabel(this, "Label2", QStringLiteral("Almoxarifado"), QRect(38, 96, 60, 13));
    edtAlmoxarifado = makeCodeField(this, "edtAlmoxarifado", false, QRect(102, 92, 79, 21));
    b_Almoxarifado = makeLookupButton(this, "b_Almoxarifado", QRect(182, 92, 22, 21));
    lblAlmoxarifado = makeNameLabel(this, "lblAlmoxarifado", kTodos, QRect(208, 96, 318, 13));
    Label1 = makeLabel(this, "Label1", QStringLiteral("Câmara"), QRect(62, 121, 36, 13));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    edtCamara = makeCodeField(this, "edtCamara", true, QRect(102, 118, 79, 21));
    b_Camara = makeLookupButton(this, "b_Camara", QRect(182, 117, 22, 21));
    lblCamara = makeNameLabel(this, "lblCamara", kTodas, QRect(209, 121, 317, 13));
    // Both captions end 4 pixels left of their field; where the platform's font is wider than the
    // one they were laid out for, they grow leftwards instead of being cut.
    for (QLabel* caption : {Label2, Label1}) {
        // QRect::right() is left + width - 1, hence the + 1 below. Label1 starts at 62 with width
        // 36, so its right edge is 97; if its text needs 50 pixels, the left edge moves to 97 - 50
        // + 1 = 48 and the right edge stays at 97.
        const int right = caption->geometry().right();
        const int width = std::max(caption->width(), caption->sizeHint().width());
        caption->setGeometry(right - width + 1, caption->y(), width, caption->height());
        caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    Label2->setBuddy(edtAlmoxarifado);
    Label1->setBuddy(edtCamara);
    setTabOrder(edtAlmoxarifado, edtCamara);

    // Parented to the screen, so Qt deletes it along with the screen whose handlers its callbacks
    // reach through this.
    m_report = new AddressingQueryReport(session, this);
    m_report->setObjectName(QStringLiteral("report"));
    // The report's events reach the screen's named handlers, which run the report's own.
    m_report->ppReport1->setBeforePrint([this] { ppReport1BeforePrint(m_report->ppReport1); });
    m_report->ppDetailBand1->setBeforePrint([this] { ppDetailBand1BeforePrint(m_report->ppDetailBand1); });

    connect(b_Almoxarifado, &QToolButton::clicked, this, [this] { b_AlmoxarifadoClick(b_Almoxarifado); });
    connect(b_Camara, &QToolButton::clicked, this, [this] { b_CamaraClick(b_Camara); });
    connect(edtAlmoxarifado, &TNumEdit::OnExit, this, [this] { edtAlmoxarifadoExit(edtAlmoxarifado); });
    connect(edtCamara, &TNumEdit::OnExit, this, [this] { edtCamaraExit(edtCamara); });
    connect(edtAlmoxarifado, &TNumEdit::OnKeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { edtAlmoxarifadoKeyDown(edtAlmoxarifado, key, shift); });
    connect(edtCamara, &TNumEdit::OnKeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { edtCamaraKeyDown(edtCamara, key, shift); });

    // The form definition binds Imprime to this screen's report handler as well.
    bindImprimeToVisualiza();
}

TF_REnderecamentoProduto::~TF_REnderecamentoProduto() = default;

// exec() returns only after the user has dismissed the box, so the focus and label changes that
// callers make afterwards happen once it is gone.
void TF_REnderecamentoProduto::showWarning(const QString& message)
{
    QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok, this);
    korva::translateMessageBox(box, korva::MessageCaption::Warning, siLang_F_Print_Form5->language());
    box.exec();
}

void TF_REnderecamentoProduto::b_AlmoxarifadoClick(QObject*)
{
    korva::guarded([&] {
        edtAlmoxarifado->setFocus(Qt::OtherFocusReason);
        // Both lookup buttons share this one dialog, so the statement has to be set before each
        // Open(); otherwise the dialog could still hold the chamber list.
        m_reportLookup.parametrosPesquisa.Sql = korva::addressing::warehouseLookupSql();
        const std::optional<QStringList> row = m_reportLookup.Open();
        // Without a row the field and its name label stay as they were, and no check is run.
        if (!row)
            return;
        edtAlmoxarifado->setValue(codeFromLookup(session().formats(), *row));
        // The exit handler has a guard of its own, so a failure in it is reported there and does
        // not reach the guard around this click.
        edtAlmoxarifadoExit(edtAlmoxarifado);
    });
}

void TF_REnderecamentoProduto::edtAlmoxarifadoExit(QObject*)
{
    korva::guarded([&] {
        const double code = edtAlmoxarifado->valueAsDouble();
        if (code == 0) {
            lblAlmoxarifado->setText(kTodos);
            return;
        }
        // A code that the column cannot hold is not registered; the others are sent as numbers.
        QVariant name;
        if (const std::optional<qint32> key = storableCode(code))
            name = korva::BuscaValor(session(), QStringLiteral("KORVA_MAT.ALMOXARIFADO"), QStringLiteral("NOME"),
                                     QStringLiteral("CODIGO_ALMOXARIFADO"), QString(), QVariant(*key));
        // The name is null when the code could not be stored, in which case BuscaValor was not
        // called, or when BuscaValor gave a null value. Both go on to the warning: 1.5, for
        // example, is refused without a query.
        if (!name.isNull()) {
            lblAlmoxarifado->setText(name.toString());
            return;
        }
        showWarning(QStringLiteral("Almoxarifado inválido ou não cadastrado no Sistema!"));
        edtAlmoxarifado->Clear();
        edtAlmoxarifado->setFocus(Qt::OtherFocusReason);
        lblAlmoxarifado->setText(kTodos);
    });
}

void TF_REnderecamentoProduto::b_CamaraClick(QObject*)
{
    korva::guarded([&] {
        edtCamara->setFocus(Qt::OtherFocusReason);
        // The warehouse is read at the moment of the click, so the list follows whatever the other
        // field holds now.
        m_reportLookup.parametrosPesquisa.Sql = korva::addressing::chamberLookupSql(edtAlmoxarifado->valueAsDouble());
        const std::optional<QStringList> row = m_reportLookup.Open();
        if (!row)
            return;
        edtCamara->setValue(codeFromLookup(session().formats(), *row));
        edtCamaraExit(edtCamara);
    });
}

void TF_REnderecamentoProduto::edtCamaraExit(QObject*)
{
    korva::guarded([&] {
        if (edtCamara->valueAsDouble() == 0) {
            lblCamara->setText(kTodas);
            return;
        }
        // The chamber is checked together with the warehouse now in the other field, so one
        // chamber code can be accepted under one warehouse and refused under another. A code that
        // cannot be stored fails the outer test, a chamber without an address there fails the
        // inner one, and both fall through to the same warning.
        if (const std::optional<qint32> chamber = storableCode(edtCamara->valueAsDouble())) {
            if (const std::optional<QString> description =
                    korva::addressing::chamberDescription(session(), edtAlmoxarifado->valueAsDouble(), *chamber)) {
                lblCamara->setText(*description);
                return;
            }
        }
        showWarning(QStringLiteral("Câmara inválida ou não cadastrada no Sistema!"));
        edtCamara->setFocus(Qt::OtherFocusReason);
        lblCamara->setText(kTodas);
    });
}

void TF_REnderecamentoProduto::edtAlmoxarifadoKeyDown(QObject*, int Key, Qt::KeyboardModifiers)
{
    korva::guarded([&] {
        // F3 goes through click(), so it takes the same signal path as the mouse and does nothing
        // while the button is disabled.
        if (Key == Qt::Key_F3)
            b_Almoxarifado->click();
    });
}

void TF_REnderecamentoProduto::edtCamaraKeyDown(QObject*, int Key, Qt::KeyboardModifiers)
{
    korva::guarded([&] {
        if (Key == Qt::Key_F3)
            b_Camara->click();
    });
}

// Reached through the base's guard, which lets failures go on to the application-wide handler.
void TF_REnderecamentoProduto::B_VisualizaClick(QObject* Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    // The time between this mark and "master open" is what openMaster takes.
    korva::timing::mark("handler reached");
    korva::report::Report& ppReport1 = *m_report->ppReport1;
    // Runs before the closing guard exists, so closeMaster is not called from here when the open
    // itself throws.
    m_report->openMaster(edtAlmoxarifado->valueAsDouble(), edtCamara->valueAsDouble());
    // Closed however the run ends: the first pair's statement may still be running at the server.
    const auto closeMaster = qScopeGuard([this] { m_report->closeMaster(); });
    korva::timing::mark("master open");
    // One handler serves both buttons and the sender tells them apart: B_Imprime prints, and any
    // other sender, null included, gets the preview.
    if (Sender == B_Imprime) {
        ppReport1.setAllowPrintToFile(true);
        ppReport1.setDeviceType(QStringLiteral("Printer"));
        ppReport1.setLanguage(session().language());
        ppReport1.print(this);
    } else {
        ppReport1.setDeviceType(QStringLiteral("Screen"));
        // The guard closes the master query as soon as this call returns, so the query is open for
        // the length of the call and no longer.
        Preview(Sender, ppReport1);
    }
}

// The constructor made this the callback of ppReport1, so the call below has to stay: without it
// this callback would no longer run the report's own preparation.
void TF_REnderecamentoProduto::ppReport1BeforePrint(QObject*)
{
    m_report->ppReport1BeforePrint();
}

// The same relay for the detail band; logic added here runs for the screen but not for the PDF
// renderer, which does not create this form.
void TF_REnderecamentoProduto::ppDetailBand1BeforePrint(QObject*)
{
    m_report->ppDetailBand1BeforePrint();
}
