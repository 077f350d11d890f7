#pragma once

#include <QDialog>
#include <QVariant>
#include <QVector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;

namespace korva {
class Query;
class QueryTableModel;
class Session;
} // namespace korva

// Statement rewrite of the basic lookup dialog's title click. The statement is taken as one text
// (each line followed by CR LF) and cut around the first "where" and the first "order by" found in a
// lower-cased copy, also inside longer words; no SQL is parsed. Repeated clicks on one column cycle
// ascending, descending, ascending; a statement ending with exactly `"FIELD"` as its order loses it.
struct GridOrderRewrite {
    static QString statementText(const QStringList& lines);
    static QString rewrite(const QString& text, const QString& fieldName);
};

// Basic lookup dialog: a pick list over a statement that the caller writes into Query, with an
// optional search box bound to the statement's parameter WordSearch.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(korva::Session& session, QWidget* owner = nullptr);
    ~TF_PesquisaGlobal() override;

    // Position, counted from 1, of the column whose value Open returns.
    int ResultField = 1;
    // Shows the search panel and binds the pattern to the parameter WordSearch.
    bool WordSearch = false;

    // Shows the dialog modally; on OK the value of column ResultField of the current row (and every
    // column kept for GetResults), otherwise Null. Closes the query before returning.
    QVariant Open();
    // Value of column `index` (from 1) of the last accepted row; Null outside that range or before
    // any row was accepted.
    QVariant GetResults(int index) const;

    // Pattern for the search text under the checked mode ("Conteúdo", "Iniciado por", "Finalizado por").
    QString searchPattern() const;

    korva::Query* Query = nullptr;
    korva::QueryTableModel* DataSource1 = nullptr;

    QFrame* Panel_ToolBar = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Tabela = nullptr;
    QFrame* Panel1 = nullptr;
    QToolButton* B_Pesquisa = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Pesquisar2 = nullptr;

    void B_PesquisaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepareShow();
    void bindPattern();

    QVector<QVariant> m_results;
};

// Re-orders the grid's query by the clicked column (see GridOrderRewrite). A rewrite the database
// rejects shows "Erro no filtro!", puts the previous statement back and re-opens it; the action then
// ends silently. Never throws: other failures reach the application-wide handler.
void OrdenarGrid(QTableView* grid, int column);
