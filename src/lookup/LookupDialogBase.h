#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>

#include "forms/StatementText.h"

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace korva {
class Query;
class QueryTableModel;
class Session;
} // namespace korva

// Style of a lookup dialog: the list alone, or the list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace korva {

// What the lookup dialogs share: the toolbar (OK, Cancela, Localizar, the hidden Tabela), the search
// panel (column, operator, text, case option), the grid over the dialog's query, and the popup-menu
// shortcuts, tried from the focused control's own menu up through its parents to the form.
class LookupDialogBase : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QStringList operators;             // operator captions in list order
        bool searchButtonInToolbar = true; // B_Localiza in the toolbar; otherwise B_Pesquisa in Panel1
        QString searchCaption = QStringLiteral("&Localizar");
    };

    LookupDialogBase(Session& session, QWidget* owner, const Options& options);
    ~LookupDialogBase() override;

    QFrame* Panel_ToolBar = nullptr;
    QWidget* ToolBar2 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr; // B_Pesquisa where the button sits in the search panel
    QToolButton* B_Tabela = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* DBGrid1 = nullptr;
    korva::Query* Query = nullptr;
    korva::QueryTableModel* model = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;

    // Condition text for an operator caption and a value: one literal of the session's dialect, quotes
    // doubled (statement::predicate).
    QString Predicado(const QString& operador, const QString& valor) const;

    // The search (B_Localiza); throws korva::Abort for the silent end of the auto-accept rule.
    virtual void B_LocalizaClick();

    // Orders the statement by a grid column and re-opens the query (a title click, where enabled).
    void DBGrid1TitleClick(int column);

    statement::CaseOption caseOption() const;

    Session& session() const { return m_session; }

protected:
    // Assigns a popup menu to a control: its context menu and its shortcuts.
    void setPopupMenu(QWidget* control, QMenu* menu);
    // Search condition line for the current panel state.
    QString currentConditionLine() const;
    // Fills ComboBox1 with the query's field names in result order.
    void fillColumnList();
    // Makes row `row` current in the grid and in the query.
    void setCurrentRow(int row);
    // Rewrites the filter block with the current search condition and re-opens the query.
    void openWithCurrentCondition();
    // Auto-accept of a search result: one row accepts the dialog; at the second row the first row
    // becomes current and the user action ends silently (throws korva::Abort). Reads at most two rows.
    void acceptSingleMatch();
    // Shows or hides the search panel together with its search button and menu entry.
    void showSearchPanel(bool shown);
    // Grid title clicks run DBGrid1TitleClick.
    void enableTitleSort();
    // Lets the grid's current row follow the query after every opening (first row current).
    virtual void queryOpened();

    bool m_panelShown = false;
    QVBoxLayout* m_mainLayout = nullptr;

    void showEvent(QShowEvent* event) override;

private:
    bool previewKey(QWidget* target, QKeyEvent* event);
    bool tryShortcut(QWidget* focused, const QKeySequence& key);

    Session& m_session;
    QHash<QWidget*, QMenu*> m_popupMenus;
};

} // namespace korva
