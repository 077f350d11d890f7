/*
 * Offers a modal pick list over a caller's SELECT and returns one column of the accepted row. Open
 * wraps the statement, opens it, prepares the search panel when the style asks for one and then
 * waits in exec. A search meanwhile re-opens the same Query under the panel's condition, so the
 * value returned comes from the row that is current at acceptance.
 */
#include "lookup/TF_PesquisaGlobal2.h"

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
LookupDialogBase::Options options2()
{
    LookupDialogBase::Options o;
    o.operators = {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                   QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
                   QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
    o.searchButtonInToolbar = false;
    o.searchCaption = QStringLiteral("&Pesquisar");
    return o;
}
} // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(korva::Session& session, QWidget* owner)
    : LookupDialogBase(session, owner, options2())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    Localizar1->setText(QStringLiteral("&Localizar"));
    // Enter in any control of the search panel runs the search.
    setPopupMenu(Panel1, PopupMenu2);
    connect(DBGrid1, &QTableView::doubleClicked, B_OK, &QToolButton::click);
    enableTitleSort();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    Query->close();
    Query->setSql(statement::wrap(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") PESQ")));

    // Set before open() so that the query is closed even when open() throws. The return value is
    // built before the guard runs, while the field is still readable.
    const auto closer = qScopeGuard([this] { Query->close(); });
    Query->open();

    showSearchPanel(Style == pgWordSearch);
    if (Style == pgWordSearch) {
        fillColumnList();
        // Callers count from 1, the combo box from 0: DefaultField 2 selects entry 1, and 0 gives
        // -1, which selects nothing.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    if (exec() != QDialog::Accepted)
        return {};
    return Query->field(ResultField - 1).value();
}

void TF_PesquisaGlobal2::B_LocalizaClick()
{
    openWithCurrentCondition();
}
