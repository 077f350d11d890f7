/*
 * Runs a modal single-row lookup that keeps ROWID columns out of sight and can start in a given
 * order. Open builds the statement, opens it and fills the search panel before exec. A search
 * re-opens the same Query and may then end the dialog itself, while queryOpened sets column
 * visibility from the field names of the current statement.
 */
#include "lookup/TF_PesquisaGlobal5.h"

#include "core/Errors.h"
#include "forms/QueryTableModel.h"
#include "session/ExceptionHook.h"
#include "session/db/Query.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

using namespace korva;

namespace {
LookupDialogBase::Options options5()
{
    LookupDialogBase::Options o;
    o.operators = statement::searchOperators();
    o.searchButtonInToolbar = true;
    o.searchCaption = QStringLiteral("&Localizar");
    return o;
}

bool isRowId(const QString& name)
{
    return name.toUpper() == QLatin1String("ROWID");
}
} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(korva::Session& session, QWidget* owner)
    : LookupDialogBase(session, owner, options5())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
    // The search box starts empty; the textChanged handler below enables the button once there is
    // text.
    B_Localiza->setEnabled(false);
    setPopupMenu(Word_Search, PopupMenu2);
    Localizar1->setText(QStringLiteral("Localizar"));
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    connect(DBGrid1, &QTableView::doubleClicked, B_OK, &QToolButton::click);
    enableTitleSort();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    Query->close();
    // PostgreSQL wants an alias on a derived table; SQLite accepts it.
    QStringList lines = statement::wrap(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") PESQ"));
    const QString order = OrderField.trimmed();
    if (!order.isEmpty())
        lines.append(statement::orderByLine(order));
    Query->setSql(lines);

    const auto closer = qScopeGuard([this] { Query->close(); });
    Query->open();

    showSearchPanel(Style == pgWordSearch);
    if (Style == pgWordSearch) {
        fillColumnList();
        int rowIdEntry = -1;
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (isRowId(ComboBox1->itemText(i)))
                rowIdEntry = i;
        ComboBox1->setCurrentIndex(DefaultField - 1);
        // Removed only after selecting, because DefaultField counts ROWID: with ID, ROWID, NAME
        // and DefaultField 3, entry 2 is selected, and the removal leaves NAME selected as entry
        // 1. If ROWID itself was selected, the combo box would move to a neighbour, so the
        // selection is cleared.
        if (rowIdEntry >= 0) {
            const bool rowIdSelected = ComboBox1->currentIndex() == rowIdEntry;
            ComboBox1->removeItem(rowIdEntry);
            if (rowIdSelected)
                ComboBox1->setCurrentIndex(-1);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    if (exec() != QDialog::Accepted)
        return {};
    return Query->field(ResultField - 1).value();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    openWithCurrentCondition();
    acceptSingleMatch();
}

void TF_PesquisaGlobal5::queryOpened()
{
    // ROWID is hidden in the grid but stays in the query, so it still counts in ResultField.
    for (int i = 0; i < model->columnCount(); ++i)
        DBGrid1->setColumnHidden(i, isRowId(Query->fieldName(i)));
    LookupDialogBase::queryOpened();
}
