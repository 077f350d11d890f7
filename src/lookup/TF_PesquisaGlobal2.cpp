#include "lookup/TF_PesquisaGlobal2.h"

#include "lookup/QueryTableModel.h"
#include "session/ExceptionHook.h"
#include "session/db/Query.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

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

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : LookupDialogBase(owner, options2())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    Localizar1->setText(QStringLiteral("&Localizar"));
    // Enter in any control of the search panel runs the search.
    setPopupMenu(Panel1, PopupMenu2);
    connect(DBGrid1, &QTableView::doubleClicked, B_OK, &QToolButton::click);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { DBGrid1TitleClick(column); }); });
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    Query->close();
    Query->setSql(statement::wrap(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") PESQ")));

    struct CloseOnExit {
        korva::Query* query;
        ~CloseOnExit() { query->close(); }
    } closer{Query};
    Query->open();

    if (Style == pgWordSearch) {
        B_Pesquisa->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        fillColumnList();
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        m_panelShown = true;
    } else {
        B_Pesquisa->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        m_panelShown = false;
    }

    if (exec() != QDialog::Accepted)
        return {};
    return Query->field(ResultField - 1).value();
}

void TF_PesquisaGlobal2::B_LocalizaClick()
{
    openWithCurrentCondition();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    if (!Query->isOpen() || column < 0 || column >= Query->fieldCount())
        return;
    WaitCursor wait;
    QStringList lines = Query->sql();
    statement::replaceOrderBlock(lines, statement::orderByLine(Query->fieldName(column)));
    Query->setSql(lines);
    Query->open();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}
