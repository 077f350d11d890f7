/*
 * Lists the inconsistency rows in a grid with a total beneath and prints the same rows as a
 * portrait A4 report. One query feeds both, through a table model for the grid and a pipeline for
 * the report, so printing moves the cursor of the query behind the grid. The constructor builds
 * everything while the query is closed; FormCreate opens it and stores the company and period
 * texts that RelatorioBeforePrint later puts into the page header. Each model reset arranges the
 * columns again, reads the remaining rows and renews the total.
 */
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"

#include "controls/GridLayout.h"
#include "controls/KeyPreview.h"
#include "errors/ErrorFormSql.h"
#include "forms/QueryGrid.h"
#include "forms/QueryRowSource.h"
#include "forms/QueryTableModel.h"
#include "report/Band.h"
#include "report/DBMemo.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Report.h"
#include "report/SystemVariable.h"
#include "session/ExceptionHook.h"
#include "session/FormatSettings.h"
#include "session/Session.h"
#include "session/U_KORVA.h"
#include "session/db/Query.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace korva::report;

// Pairs a query field with its heading. Titles are read as UTF-8 because of their accented
// letters; field names are plain ASCII.
struct GridColumn {
    const char* field;
    const char* title;
};

// The order here is the order of the columns on screen, and refreshFooter hides every field that
// is not listed. The report has its own column list in buildReport and prints DESCRICAO_ERRO where
// the grid shows DESCRICAO, so a change here does not reach the printout.
const GridColumn kGridColumns[] = {
    {"CODIGO_EMPRESA", "Empresa"}, {"DATA", "Data"},           {"CHAVE", "Chave"},
    {"ESPECIE", "Espécie"},        {"DOCUMENTO", "Documento"}, {"DESCRICAO", "Descrição"},
};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(korva::Session& session,
                                                                                   QWidget* owner)
    : TF_Single_Form5(session, owner)
    , m_session(session)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    B_Imprime =
        addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this, [this] { korva::guarded([&] { B_ImprimeClick(B_Imprime); }); });

    Q_Inconsistencia = new korva::Query(session, this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // Only sets the statement; the query stays closed until FormCreate opens it.
    Q_Inconsistencia->setSql(korva::errors::inconsistencyListStatement());
    // Titles are set on every opening, before the grid's model reads them.
    connect(Q_Inconsistencia, &korva::Query::opened, this, [this] {
        for (const GridColumn& column : kGridColumns) {
            // A field the statement does not return gives a negative index and is passed over, so
            // the list may name more fields than the query has.
            const int index = Q_Inconsistencia->fieldIndex(QString::fromLatin1(column.field));
            if (index >= 0)
                Q_Inconsistencia->setDisplayLabel(index, QString::fromUtf8(column.title));
        }
    });

    // Created after the title handler is connected. Qt runs slots in the order of connection, so
    // anything the model connects to the opened signal comes after the titles.
    DS_Inconsistencia = new korva::QueryTableModel(Q_Inconsistencia, this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    cxGrid1 = new korva::QueryGrid(session, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setModel(DS_Inconsistencia);
    korva::grid::oneLineRows(cxGrid1);
    // A list, not a data-entry grid: Enter leaves the current cell alone ("Empresa" stays in sight).
    korva::keepEnterKey(cxGrid1);
    formLayout()->addWidget(cxGrid1, 1);

    cxGrid1Footer = new QLabel(this);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setContentsMargins(6, 2, 6, 2);
    formLayout()->addWidget(cxGrid1Footer);
    // Connected after setModel(), so the view and its header have already dealt with the reset
    // when refreshFooter moves and hides sections.
    connect(DS_Inconsistencia, &QAbstractItemModel::modelReset, this, [this] { refreshFooter(); });

    Q_Relatorio = new DataPipeline(this);
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    // The pipeline takes over the row source, but the row source only borrows the query, which
    // remains a child of this form.
    Q_Relatorio->setSource(std::make_unique<korva::QueryRowSource>(Q_Inconsistencia));
    // Needs Q_Relatorio, which the report takes as its data pipeline.
    buildReport();
    // The query is still closed, so this call leaves the columns alone and just writes a total of
    // 0.
    refreshFooter();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The base destructor deletes the children in creation order: the query closes first and the
    // model it feeds would report the reset to this form, whose own part is gone by then.
    Q_Inconsistencia->disconnect(this);
    DS_Inconsistencia->disconnect(this);
}

// Runs once from the constructor and then on every model reset. Column order and visibility are
// worked out again each time, because the set of fields is known only while the query is open.
void TF_ProcessarContabilizacaoInconsistencia::refreshFooter()
{
    // Only the query's visible columns, in the grid's order.
    const korva::Query& query = *Q_Inconsistencia;
    QHeaderView* header = cxGrid1->horizontalHeader();
    if (query.isOpen()) {
        int visual = 0;
        for (const GridColumn& column : kGridColumns) {
            const int index = query.fieldIndex(QString::fromLatin1(column.field));
            if (index < 0)
                continue;
            // moveSection() works on visual positions, so the field's logical index is converted
            // first. If the query returns CHAVE, DATA, CODIGO_EMPRESA, then CODIGO_EMPRESA moves
            // from 2 to 0, DATA, by now at 2, moves to 1, and CHAVE is already at 2. Absent fields
            // use up no position.
            header->moveSection(header->visualIndex(index), visual++);
        }
        for (int index = 0; index < query.fieldCount(); ++index) {
            // Names are compared without regard to case, so a database that reports lower-case
            // field names still gets its columns shown.
            bool shown = false;
            for (const GridColumn& column : kGridColumns)
                shown = shown || query.fieldName(index).compare(QLatin1String(column.field), Qt::CaseInsensitive) == 0;
            cxGrid1->setColumnHidden(index, !shown);
        }
        korva::grid::fitColumns(cxGrid1);
    }
    int rows = 0;
    if (query.isOpen()) {
        // fetchedRowCount() covers only the rows read so far, so everything is read before
        // counting. A large result is therefore read completely at each reset.
        while (Q_Inconsistencia->canFetchMore())
            Q_Inconsistencia->fetchMore(1000);
        rows = query.fetchedRowCount();
    }
    // The default locale groups the digits: 1234 rows read "Total:1.234" under Brazilian settings.
    cxGrid1Footer->setText(QStringLiteral("Total:") + QLocale().toString(rows));
}

// Lays the page out once, in millimetres. Later prints change only the device, the language and
// the two header texts.
void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    Relatorio = new Report(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->setDocumentName(QStringLiteral("Inconsistências Contábeis"));
    Relatorio->setPaperSizeMm(210.0, 297.0);
    Relatorio->setOrientation(Report::Orientation::Portrait);
    Relatorio->setMarginsMm(6.35, 6.35, 6.35, 19.05);
    Relatorio->setDeviceType(QStringLiteral("Screen"));
    Relatorio->setDataPipeline(Q_Relatorio);
    // The lambda calls a virtual method, so an override in a derived form takes effect when the
    // report prints.
    Relatorio->setBeforePrint([this] { RelatorioBeforePrint(Relatorio); });
    // Read only after paper, orientation and margins are set, since the printable width follows
    // from them.
    const double width = Relatorio->printableWidthMm();

    // Column positions shared by the titles and the detail, in millimetres from the left margin.
    struct Column {
        double left;
        double width;
    };
    // Neighbours are kept 2 or 3 mm apart: data ends at 18 + 34 = 52 and chave starts at 54. The
    // description takes whatever remains to the right of 122, so it alone changes with the page
    // width.
    const Column empresa{0, 15}, data{18, 34}, chave{54, 20}, especie{77, 16}, documento{95, 24},
        descricao{122, width - 122};

    Band* header = Relatorio->pageHeader();
    header->setHeightMm(31);
    auto* title =
        header->add<Label>(QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"));
    title->setFont(QStringLiteral("Arial"), 14, true);
    title->setAlignment(TextAlignment::Right);
    title->setGeometryMm(0, 1, width, 7);

    auto* empresaCaption = header->add<Label>(QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"));
    empresaCaption->setFont(QStringLiteral("Arial"), 9);
    empresaCaption->setGeometryMm(0, 11, 16, 4.5);
    // The dash stands until RelatorioBeforePrint replaces it; the same goes for the period label
    // below.
    pplbEmpresa = header->add<Label>(QStringLiteral("pplbEmpresa"), QStringLiteral("-"));
    pplbEmpresa->setFont(QStringLiteral("Arial"), 9, false, true);
    pplbEmpresa->setGeometryMm(17, 11, 120, 4.5);
    auto* periodoCaption = header->add<Label>(QStringLiteral("ppLabel3"), QStringLiteral("Período:"));
    periodoCaption->setFont(QStringLiteral("Arial"), 9);
    periodoCaption->setGeometryMm(0, 16, 16, 4.5);
    pplbPeriodo = header->add<Label>(QStringLiteral("pplbPeriodo"), QStringLiteral("-"));
    pplbPeriodo->setFont(QStringLiteral("Arial"), 9, false, true);
    pplbPeriodo->setGeometryMm(17, 16, 120, 4.5);

    auto rule = [&](Band* band, const QString& name, double top) {
        auto* line = band->add<Line>(name);
        line->setGeometryMm(0, top, width, 0.5);
    };
    rule(header, QStringLiteral("ppLine1"), 22);
    const std::pair<Column, const char*> titles[] = {{empresa, "Empresa"},     {data, "Data"},
                                                     {chave, "Chave"},         {especie, "Espécie"},
                                                     {documento, "Documento"}, {descricao, "Descrição"}};
    // The six titles become ppLabel4 to ppLabel9, between the three labels above and ppLabel10 in
    // the footer. Another title would collide with that name.
    int titleNo = 4;
    for (const auto& [column, text] : titles) {
        auto* label = header->add<Label>(QStringLiteral("ppLabel%1").arg(titleNo++), QString::fromUtf8(text));
        label->setFont(QStringLiteral("Arial"), 8);
        // The titles span 23.5 to 27.5 mm, between the rules at 22 and 28.5.
        label->setGeometryMm(column.left, 23.5, column.width, 4);
    }
    rule(header, QStringLiteral("ppLine2"), 28.5);

    Band* detail = Relatorio->detail();
    detail->setHeightMm(5);
    // Meant for the description memo, whose text can need more than the one line that 5 mm holds.
    detail->setStretch(true);
    auto field = [&](const QString& name, const QString& fieldName, const Column& column, bool right) {
        auto* text = detail->add<DBText>(name, fieldName);
        text->setFont(QStringLiteral("Arial"), 8);
        text->setGeometryMm(column.left, 0.5, column.width, 4);
        if (right)
            text->setAlignment(TextAlignment::Right);
    };
    field(QStringLiteral("ppDBText1"), QStringLiteral("CODIGO_EMPRESA"), empresa, true);
    field(QStringLiteral("ppDBText2"), QStringLiteral("DATA"), data, false);
    field(QStringLiteral("ppDBText3"), QStringLiteral("CHAVE"), chave, true);
    field(QStringLiteral("ppDBText4"), QStringLiteral("ESPECIE"), especie, false);
    field(QStringLiteral("ppDBText5"), QStringLiteral("DOCUMENTO"), documento, false);
    auto* memo = detail->add<DBMemo>(QStringLiteral("ppDBMemo1"), QStringLiteral("DESCRICAO_ERRO"));
    memo->setFont(QStringLiteral("Arial"), 8);
    memo->setGeometryMm(descricao.left, 0.5, descricao.width, 4);

    Band* footer = Relatorio->pageFooter();
    footer->setHeightMm(9);
    rule(footer, QStringLiteral("ppLine3"), 1);
    auto footerLabel = [&](const QString& name, const QString& text, double left) {
        auto* label = footer->add<Label>(name, text);
        label->setFont(QStringLiteral("Arial"), 9);
        label->setGeometryMm(left, 2.5, 0, 4.5);
    };
    footerLabel(QStringLiteral("ppLabel10"), QStringLiteral("Korva - Sistemas Corporativos - RB"), 0);
    footerLabel(QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 95);
    auto* printed =
        footer->add<SystemVariable>(QStringLiteral("ppSystemVariable1"), SystemVariable::Kind::PrintDateTime);
    printed->setFont(QStringLiteral("Arial"), 9);
    printed->setGeometryMm(110, 2.5, 0, 4.5);
    // Caption and page number are placed from the right edge, 10 mm apart, and so follow the page
    // width.
    footerLabel(QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), width - 22);
    auto* page = footer->add<SystemVariable>(QStringLiteral("ppSystemVariable2"), SystemVariable::Kind::PageNumber);
    page->setFont(QStringLiteral("Arial"), 9);
    page->setGeometryMm(width - 12, 2.5, 0, 4.5);
}

QString TF_ProcessarContabilizacaoInconsistencia::periodText(const QDate& from, const QDate& to) const
{
    const korva::FormatSettings& formats = m_session.formats();
    return formats.formatDate(from) + QStringLiteral(" a ") + formats.formatDate(to);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* sender)
{
    TF_Single_Form5::FormCreate(sender);
    // Opening also sets the column titles and, through the model reset, fills in the total.
    Q_Inconsistencia->open();
    // Company and period are captured here, once per form; a later print shows these values even
    // if the session's company has changed since.
    sEmpresaContabil = korva::NomeEmpresa(m_session, korva::EmpresaAtual(m_session).toDouble());
    // Both ends are read from the same source moments apart, so the period normally shows one day
    // on both sides of "a".
    const QDate from = korva::DataHoraServidor(m_session).date();
    const QDate to = korva::DataHoraServidor(m_session).date();
    sPeriodoContabil = periodText(from, to);
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* sender)
{
    TF_Single_Form5::FormShow(sender);
    // Now that the grid has its final width.
    korva::grid::fitColumns(cxGrid1);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    // Replaces the "Screen" set in buildReport and stays in force for later prints.
    Relatorio->setDeviceType(QStringLiteral("Printer"));
    // Taken at each print, so a language change after the form was built is respected.
    Relatorio->setLanguage(m_session.language());
    Relatorio->print(this);
}

// Called by the report through the hook set in buildReport. It relies on FormCreate having run;
// before that both texts are empty and would blank out the dashes.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    pplbEmpresa->setText(sEmpresaContabil);
    pplbPeriodo->setText(sPeriodoContabil);
}
