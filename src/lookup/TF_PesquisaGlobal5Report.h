#pragma once

#include "lookup/LookupDialogBase.h"

#include <QStringList>
#include <QVariant>

#include <optional>

class QCheckBox;
class QToolButton;

// Call parameters of the multi-select report lookup; consumed by each use (see LimparParametros).
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;     // multi-selection: column (from 0, SEL being 0) returned per marked row
    QVariant DefaultField = 2;    // search column preselected (from 1; the list holds neither SEL nor the flag)
    QVariant DefaultOperator = 3; // operator preselected (from 1); 3 is "Contendo"
    QString nomeCampoAtivo;       // active-flag column; detected by Open when empty
    pgStyle Style = pgWordSearch; // not consulted: the search panel is always shown
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;
};

// The lookup of the report filter screens: single or multiple pick with selection marks kept in the
// dialog only, and an optional filter on an active/inactive flag column with inactive rows in red.
class TF_PesquisaGlobal5Report : public korva::LookupDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(korva::Session& session, QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;
    void LimparParametros();

    // Shows the dialog over parametrosPesquisa.Sql. On OK: the accepted row's columns as texts
    // (single selection), or the ResultField texts of the marked rows (multi-selection; a result of
    // one row gives all its columns). Cancel or any failure: no list, parameters reset.
    std::optional<QStringList> Open();

    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;

    void B_LocalizaClick() override;
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    // Query column of the selection marks (-1 outside multi-selection) and of the active flag (-1: none).
    int selectionColumn() const { return m_selectionColumn; }
    int flagColumn() const { return m_flagColumn; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void queryOpened() override;

private:
    void MontarConsulta();
    QStringList baseStatement() const;
    void applyColumnLayout();
    void setAllMarks(int mode); // 1 select, 0 clear, -1 invert
    QStringList readResult();

    bool m_multi = false;
    int m_selectionColumn = -1;
    int m_flagColumn = -1;
    int m_columnsShown = 0;
};
