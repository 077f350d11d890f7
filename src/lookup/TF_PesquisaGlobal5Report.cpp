/*
 * Runs a modal lookup that returns display texts, either of one row or of several marked rows,
 * with an optional active/inactive filter. The caller fills parametrosPesquisa and calls Open,
 * which opens the statement, finds the flag and selection columns by name, lays out the grid and
 * enters exec. Showing the dialog queues a first search, and each search rebuilds the statement
 * from the same parameters. They must therefore stay intact until the dialog ends: a cancel clears
 * them in done, an acceptance only after readResult has used them.
 */
#include "lookup/TF_PesquisaGlobal5Report.h"

#include "controls/GridLayout.h"
#include "controls/WaitCursor.h"
#include "core/Errors.h"
#include "forms/QueryTableModel.h"
#include "session/ExceptionHook.h"
#include "session/Session.h"
#include "session/db/Query.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

using namespace korva;

namespace {
constexpr int kGridPositions = 11; // selection column, nine data columns, the hidden flag column
constexpr int kLastDataPosition = 9;

LookupDialogBase::Options optionsReport()
{
    LookupDialogBase::Options o;
    o.operators = statement::searchOperators();
    o.searchButtonInToolbar = true;
    o.searchCaption = QStringLiteral("&Localizar");
    return o;
}

// Selected rows white on dark blue; otherwise inactive rows red while the situation panel is shown.
class SituationDelegate : public QStyledItemDelegate {
public:
    SituationDelegate(TF_PesquisaGlobal5Report* dialog, QObject* parent) : QStyledItemDelegate(parent), m_dialog(dialog)
    {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model, so the colours have to be set after it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        QColor text = Qt::black;
        // Asked for at paint time because Open works the column out anew; it is -1 when the
        // statement has no flag column. Hiding that column in the grid does not matter here, since
        // the value is read from the model.
        const int flag = m_dialog->flagColumn();
        if (flag >= 0 && !m_dialog->pnlAtivo->isHidden()) {
            const QString value = index.model()->index(index.row(), flag).data(Qt::DisplayRole).toString();
            // Any display text other than "1" counts as inactive, an empty one included.
            if (value != QLatin1String("1"))
                text = Qt::red;
        }
        option->palette.setColor(QPalette::Text, text);
    }

private:
    TF_PesquisaGlobal5Report* m_dialog;
};

QToolButton* markButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(glyph);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFixedSize(25, 23);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(korva::Session& session, QWidget* owner)
    : LookupDialogBase(session, owner, optionsReport())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);
    B_Localiza->setEnabled(false);
    setPopupMenu(Word_Search, PopupMenu2);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });

    pnlAtivo = new QFrame(this);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* ativoRow = new QHBoxLayout(pnlAtivo);
    ativoRow->setContentsMargins(4, 0, 4, 2);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ativoRow->addWidget(chkAtivos);
    ativoRow->addWidget(chkInativos);
    ativoRow->addStretch(1);
    // Placed directly below the search panel, while the marks panel goes to the end of the layout.
    m_mainLayout->insertWidget(m_mainLayout->indexOf(Panel1) + 1, pnlAtivo);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto* marksRow = new QHBoxLayout(pnlMultiplasSelecao);
    marksRow->setContentsMargins(2, 1, 2, 1);
    marksRow->setSpacing(2);
    b_SelecionarTodos = markButton(pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("\u2611"),
                                   QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = markButton(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("\u2610"),
                                  QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = markButton(pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("\u21c4"),
                                   QStringLiteral("Inverter Seleção"));
    marksRow->addWidget(b_SelecionarTodos);
    marksRow->addWidget(b_DesmarcarTodos);
    marksRow->addWidget(b_InverterSelecao);
    marksRow->addStretch(1);
    m_mainLayout->addWidget(pnlMultiplasSelecao);
    pnlAtivo->setHidden(true);
    pnlMultiplasSelecao->setHidden(true);

    DBGrid1->setObjectName(QStringLiteral("cxGrid1"));
    DBGrid1->setItemDelegate(new SituationDelegate(this, DBGrid1));
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    // Connected to clicked, not toggled, so that the setChecked calls in showEvent do not start a
    // search of their own.
    connect(chkAtivos, &QCheckBox::clicked, this, [this] { guarded([&] { B_LocalizaClick(); }); });
    connect(chkInativos, &QCheckBox::clicked, this, [this] { guarded([&] { B_LocalizaClick(); }); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guarded([&] { cxGrid1DBTableView1DblClick(); }); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { guarded([&] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { guarded([&] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { guarded([&] { b_InverterSelecaoClick(); }); });

    LimparParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

// Replaces the whole structure, so no statement, flag name or default carries over; the caller has
// to fill it again before the next Open.
void TF_PesquisaGlobal5Report::LimparParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

QStringList TF_PesquisaGlobal5Report::baseStatement() const
{
    return statement::wrap(QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "));
}

void TF_PesquisaGlobal5Report::MontarConsulta()
{
    Query->close();
    Query->setSql(baseStatement());
    Query->open();
}

// Returns an empty optional on cancel and also when anything between opening the statement and
// reading the result throws, so the caller cannot tell the two apart.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    const auto closer = qScopeGuard([this] { Query->close(); });
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        m_multi = p.utilizaMultiplasSelecao;
        // m_columnsShown stays 0 until the columns below are known, which keeps queryOpened from
        // applying a layout left over from an earlier call.
        m_selectionColumn = -1;
        m_flagColumn = -1;
        m_columnsShown = 0;
        pnlMultiplasSelecao->setHidden(!m_multi);

        // A blank flag name is filled in when the upper-cased statement contains ATIVO anywhere.
        // The name then decides whether the situation panel appears and which column the filter
        // tests.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setHidden(p.nomeCampoAtivo.isEmpty());
        // Hiding the boxes does not switch the filter off: while the panel is shown, showEvent
        // still checks Ativos, so only rows with flag 1 are listed.
        chkAtivos->setHidden(p.EscondeCheckAtivoInativo);
        chkInativos->setHidden(p.EscondeCheckAtivoInativo);

        MontarConsulta();

        showSearchPanel(true);

        fillColumnList();
        const int fields = Query->fieldCount();
        // Without multiple selection, position 0 is kept for the unused selection column, so 10
        // fields fill the 11 positions and 11 fields throw. With it, the statement supplies that
        // column and 11 fields fit. The error ends in the catch below.
        if ((m_multi ? fields : fields + 1) > kGridPositions)
            throw Error(QStringLiteral("Grid column index out of range (%1 columns)").arg(fields));
        for (int i = 0; i < fields; ++i) {
            const QString name = Query->fieldName(i).toUpper();
            if (!p.nomeCampoAtivo.isEmpty() && name == p.nomeCampoAtivo.toUpper())
                m_flagColumn = i;
            if (m_multi && name == QLatin1String("SEL"))
                m_selectionColumn = i;
        }
        // Uses the field index as the entry index, so it must come before any other removal from
        // the list.
        if (m_flagColumn >= 0)
            ComboBox1->removeItem(m_flagColumn);
        // Counted without the flag but still with the selection column, as applyColumnLayout
        // expects. For SEL, ID, NAME, ATIVO with one entry each, this gives 3.
        m_columnsShown = ComboBox1->count();
        applyColumnLayout();

        grid::fitColumns(DBGrid1, model->checkColumn());
        if (m_selectionColumn >= 0) {
            // Looked up by text because the removal above may have shifted the entries; this match
            // ignores case.
            const int entry = ComboBox1->findText(Query->fieldName(m_selectionColumn), Qt::MatchFixedString);
            if (entry >= 0)
                ComboBox1->removeItem(entry);
        }
        // Counts from 1 in the list as it stands after the removals. Blank or non-numeric text
        // converts to 0, giving -1 and no selection.
        ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
        ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);

        if (exec() != QDialog::Accepted)
            return std::nullopt;
        // Must run before the parameters are cleared, since it reads ResultField, and before the
        // guard closes the query.
        QStringList result = readResult();
        LimparParametros();
        return result;
    } catch (...) {
        LimparParametros();
        return std::nullopt;
    }
}

// Maps fields to grid positions, where position 0 belongs to the selection column. With multiple
// selection, SEL, ID, NAME, ATIVO take 0 to 3 and m_columnsShown 3 hides from position 3 on.
// Without it, ID, NAME, ATIVO take 1 to 3 and m_columnsShown 2 again hides from 3 on. The flag
// column is hidden wherever it stands.
void TF_PesquisaGlobal5Report::applyColumnLayout()
{
    model->setCheckColumn(m_multi ? m_selectionColumn : -1);
    const int firstHidden = m_multi ? m_columnsShown : m_columnsShown + 1;
    for (int i = 0; i < Query->fieldCount(); ++i) {
        const int position = m_multi ? i : i + 1;
        const bool shown =
            position < firstHidden && position <= kLastDataPosition && i != m_flagColumn && (position > 0 || m_multi);
        DBGrid1->setColumnHidden(i, !shown);
    }
    if (m_selectionColumn >= 0)
        Query->setDisplayLabel(m_selectionColumn, QStringLiteral(" "));
}

void TF_PesquisaGlobal5Report::queryOpened()
{
    // Skipped during the opening inside Open, when the columns have not been classified yet; later
    // openings get the same layout again.
    if (Query->fieldCount() > 0 && m_columnsShown > 0)
        applyColumnLayout();
    LookupDialogBase::queryOpened();
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event)
{
    LookupDialogBase::showEvent(event);
    // Every showing starts with active rows only, whatever was checked the last time.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The first search runs once the dialog is up, so that a single match can close it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued call can arrive after the dialog has been closed, and a search would then
            // re-open the query.
            if (isVisible())
                guarded([&] { B_LocalizaClick(); });
        },
        Qt::QueuedConnection);
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // On acceptance the parameters are kept, because readResult still needs ResultField after exec
    // returns.
    if (result != QDialog::Accepted)
        LimparParametros();
    LookupDialogBase::done(result);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    const bool situation = !pnlAtivo->isHidden();
    // With both boxes clear there is no situation to filter by, so the current list stays as it
    // is.
    if (situation && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        QMessageBox::information(this, QStringLiteral("Information"),
                                 QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    {
        WaitCursor wait;
        // Starts from the plain statement each time, so conditions from earlier searches do not
        // pile up.
        QStringList lines = baseStatement();
        statement::replaceFilterBlock(lines, currentConditionLine());
        // After the ORDER BY marker, a comment: read as a continuation of the WHERE line above it.
        if (situation) {
            const QString& flag = parametrosPesquisa.nomeCampoAtivo;
            // One checked box adds a condition, for example " AND ATIVO = 1 " for Ativos alone.
            // With both checked an empty line is added and rows of either situation are listed.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                lines.append(QStringLiteral(" AND ") + flag + QStringLiteral(" = 1 "));
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                lines.append(QStringLiteral(" AND ") + flag + QStringLiteral(" = 0 "));
            else
                lines.append(QString());
        }
        Query->close();
        Query->setSql(lines);
        Query->open();
    }
    // Called outside the block above, so the wait cursor object is gone before the dialog may
    // close.
    acceptSingleMatch();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick()
{
    if (!Query->isOpen() || Query->isEmpty())
        return;
    // Marks the row before accepting, so that readResult includes it along with the rows marked
    // earlier.
    if (m_multi && m_selectionColumn >= 0)
        Query->setLocalValue(Query->recNo(), m_selectionColumn, 1);
    B_OK->click();
}

// Mode 1 marks every row, 0 clears every row and a negative mode inverts each one.
void TF_PesquisaGlobal5Report::setAllMarks(int mode)
{
    if (!Query->isOpen() || Query->isEmpty() || m_selectionColumn < 0)
        return;
    const int current = Query->recNo();
    // Loads the remaining rows first; otherwise the loop would reach only those fetched so far.
    Query->fetchMore(INT_MAX);
    for (int row = 0; row < Query->fetchedRowCount(); ++row) {
        int value = mode;
        // Only the text "0" turns into 1; "1" and anything else, such as an empty value, turn into
        // 0.
        if (mode < 0)
            value =
                displayText(Query->valueAt(row, m_selectionColumn), session().formats()) == QLatin1String("0") ? 1 : 0;
        Query->setLocalValue(row, m_selectionColumn, value);
    }
    // Puts the cursor back on the row that was current before the rows were loaded.
    setCurrentRow(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    setAllMarks(1);
}
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    setAllMarks(0);
}
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    setAllMarks(-1);
}

// The list has one of two shapes. Without multiple selection, or when the query holds a single
// row, it carries the texts of all fields of that row, hidden ones included. Otherwise it carries
// one text per marked row, taken from ResultField, and is empty when no row is marked.
QStringList TF_PesquisaGlobal5Report::readResult()
{
    QStringList list;
    auto rowTexts = [&](int row) {
        for (int c = 0; c < Query->fieldCount(); ++c)
            list.append(displayText(Query->valueAt(row, c), session().formats()));
    };
    if (!m_multi) {
        rowTexts(Query->recNo());
        return list;
    }
    Query->first();
    // Rows count from 0, so a failed move to row 1 means there is just one row; it is returned
    // whether marked or not.
    if (!Query->isEmpty() && !Query->moveTo(1)) {
        rowTexts(0);
        return list;
    }
    // Counts from 0 here, unlike DefaultField: 2 means the third field. Blank text converts to 0,
    // the first field.
    const int resultField = parametrosPesquisa.ResultField.toInt();
    if (resultField < 0 || resultField >= Query->fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(resultField));
    // Marked rows can lie anywhere in the result, so all rows are loaded before the scan.
    Query->fetchMore(INT_MAX);
    for (int row = 0; row < Query->fetchedRowCount(); ++row)
        if (displayText(Query->valueAt(row, m_selectionColumn), session().formats()) == QLatin1String("1"))
            list.append(displayText(Query->valueAt(row, resultField), session().formats()));
    return list;
}
