#include "forms/TF_Consult_Form5.h"

#include "controls/WaitCursor.h"
#include "forms/QueryTableModel.h"
#include "forms/StatementText.h"
#include "session/ExceptionHook.h"
#include "session/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using korva::WaitCursor;

TF_Consult_Form5::TF_Consult_Form5(korva::Session& session, QWidget* owner)
    : TF_Single_Form5(session, owner)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = ToolBar1->addSeparator();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    // A widget inside a QToolBar is shown and hidden through its action.
    for (QAction* action : ToolBar1->actions()) {
        if (ToolBar1->widgetForAction(action) == b_grafico)
            action->setVisible(false);
    }
    connect(B_Localiza, &QToolButton::clicked, this, [this] { korva::guarded([&] { B_LocalizaClick(B_Localiza); }); });
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

QPrintDialog* TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject*)
{
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(QTableView* grid, int column)
{
    korva::guarded([&] {
        WaitCursor wait;
        auto* model = grid ? qobject_cast<korva::QueryTableModel*>(grid->model()) : nullptr;
        if (!model || !model->query())
            return;
        korva::Query& query = *model->query();
        if (column < 0 || column >= query.fieldCount())
            return;
        orderQueryBy(query, query.fieldName(column));
    });
}

void TF_Consult_Form5::orderQueryBy(korva::Query& query, const QString& fieldName)
{
    QStringList lines = query.sql();
    korva::statement::replaceOrderBlock(lines, korva::statement::orderByLine(fieldName));
    query.setSql(lines); // closes the query; parameter values stay
    query.open();
}
