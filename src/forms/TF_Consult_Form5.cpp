/*
 * Adds the buttons of a consultation screen to the toolbar in which the base constructor has
 * already placed B_Sair, and gives descendants a print dialog and sorting by column. Only
 * B_Localiza is connected here; its click passes through the exception guard to a virtual handler,
 * so an override is reached. The other new buttons get no handler in this class, and b_grafico
 * starts hidden.
 */
#include "forms/TF_Consult_Form5.h"

#include "forms/QueryOrder.h"
#include "forms/QueryTableModel.h"
#include "session/ExceptionHook.h"
#include "session/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

TF_Consult_Form5::TF_Consult_Form5(korva::Session& session, QWidget* owner) : TF_Single_Form5(session, owner)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    // setWindowFlags() replaces the whole set, so the flags chosen by the base constructor are
    // read back and extended; otherwise the close and minimize buttons would be lost.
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
    // The form is the dialog's parent and deletes it; later calls return the same dialog.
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
        // The column number serves both to find the query and as the field index in it.
        if (korva::Query* query = korva::QueryTableModel::queryAt(grid, column))
            korva::orderQueryBy(*query, query->fieldName(column));
    });
}
