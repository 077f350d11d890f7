/*
 * Builds a dialog that lists a query's rows in a grid and lets the user search, sort and pick one.
 * A search turns the panel state into a condition line, puts it into the statement and reopens the
 * query; the opened signal then leads to queryOpened, which makes the first row current. Grid and
 * query both hold a current row, kept together by setCurrentRow and the selection handler. Keys
 * pass through previewKey to the menus bound with setPopupMenu. Descendants supply the search
 * itself by overriding B_LocalizaClick.
 */
#include "lookup/LookupDialogBase.h"

#include "controls/GridLayout.h"
#include "controls/KeyPreview.h"
#include "controls/MenuKit.h"
#include "controls/ToolBarKit.h"
#include "controls/WaitCursor.h"
#include "controls/WindowPlacement.h"
#include "core/Errors.h"
#include "forms/QueryGrid.h"
#include "forms/QueryOrder.h"
#include "forms/QueryTableModel.h"
#include "session/ExceptionHook.h"
#include "session/Session.h"
#include "session/db/Query.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

// Buttons and menu items are wired to lambdas that run later, so the virtual handlers they call
// reach a descendant's override even though the connections are made in this constructor.
LookupDialogBase::LookupDialogBase(Session& session, QWidget* owner, const Options& options)
    : QDialog(owner)
    , m_session(session)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    Query = new korva::Query(session, this);
    Query->setObjectName(QStringLiteral("Query"));
    model = new QueryTableModel(Query, this);
    model->setObjectName(QStringLiteral("DataSource1"));

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    // Toolbar strip: 5-pixel top panel, buttons 26 high, bevel line at the bottom.
    Panel_ToolBar = toolbar::whitePanel(this, QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(37);
    auto* toolbarColumn = new QVBoxLayout(Panel_ToolBar);
    toolbarColumn->setContentsMargins(0, 5, 0, 0);
    toolbarColumn->setSpacing(0);
    ToolBar2 = new QWidget(Panel_ToolBar);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    auto* toolbarRow = new QHBoxLayout(ToolBar2);
    toolbarRow->setContentsMargins(0, 0, 0, 0);
    toolbarRow->setSpacing(0);
    B_OK = toolbar::speedButton(ToolBar2, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    B_Cancela = toolbar::speedButton(ToolBar2, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
    toolbarRow->addWidget(B_OK);
    toolbarRow->addWidget(B_Cancela);
    toolbarRow->addWidget(toolbar::divider(ToolBar2, QStringLiteral("ToolButton1"), 8));
    B_Tabela = toolbar::speedButton(ToolBar2, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString());
    // Hidden explicitly, so showing the dialog does not bring the button up with its parent; it
    // still joins the toolbar row further down.
    B_Tabela->setHidden(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelColumn = new QVBoxLayout(Panel1);
    panelColumn->setContentsMargins(4, 4, 4, 2);
    panelColumn->setSpacing(2);
    auto* panelRow = new QHBoxLayout;
    auto* caseRow = new QHBoxLayout;
    panelColumn->addLayout(panelRow);
    panelColumn->addLayout(caseRow);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(130);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(options.operators);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(150);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // The three radio buttons share one parent, which makes them mutually exclusive; upper case is
    // the option in force until the user picks another.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    panelRow->addWidget(ComboBox1);
    panelRow->addWidget(ComboBox2);
    panelRow->addWidget(Word_Search, 1);

    // The search button lives either in the toolbar or in the search panel, and its object name
    // differs with the place. Both variants end up in B_Localiza, so the connections and
    // showSearchPanel need no case distinction.
    if (options.searchButtonInToolbar) {
        B_Localiza = toolbar::speedButton(ToolBar2, QStringLiteral("B_Localiza"), options.searchCaption, QString());
        B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
        toolbarRow->addWidget(B_Localiza);
    } else {
        B_Localiza = new QToolButton(Panel1);
        B_Localiza->setObjectName(QStringLiteral("B_Pesquisa"));
        B_Localiza->setText(options.searchCaption);
        B_Localiza->setFocusPolicy(Qt::NoFocus);
        panelRow->addWidget(B_Localiza);
    }
    toolbarRow->addWidget(B_Tabela);
    toolbarRow->addStretch(1);
    // Runs after the search button exists, so a B_Localiza in the toolbar gets the common minimum
    // size. One placed in Panel1 is not a direct child of ToolBar2 and keeps its own size.
    for (QToolButton* button : ToolBar2->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        button->setMinimumSize(60, 26);
    toolbarColumn->addWidget(ToolBar2);
    toolbarColumn->addWidget(toolbar::bevel(Panel_ToolBar, QStringLiteral("Bevel_Panel")));

    caseRow->addWidget(RadioMaiuscula);
    caseRow->addWidget(RadioMinuscula);
    caseRow->addWidget(RadioIdentico);
    caseRow->addStretch(1);

    DBGrid1 = new QueryGrid(session, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(true);
    grid::oneLineRows(DBGrid1);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    QFont titleFont = DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titleFont);

    m_mainLayout->addWidget(Panel_ToolBar);
    m_mainLayout->addWidget(Panel1);
    m_mainLayout->addWidget(DBGrid1, 1);

    // The shortcuts are dispatched by the dialog itself (previewKey), menu by menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menu::item(PopupMenu1, QStringLiteral("Pesquisar1"), options.searchCaption, QKeySequence(Qt::Key_F3),
                            Qt::WidgetShortcut);
    PopupMenu1->addSeparator();
    OK1 = menu::item(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                     Qt::WidgetShortcut);
    Cancela1 = menu::item(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                          QKeySequence(Qt::Key_Escape), Qt::WidgetShortcut);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menu::item(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                            QKeySequence(Qt::Key_Return), Qt::WidgetShortcut);

    // PopupMenu2 is bound to no control here, so Return starts Localizar1 only from a control that
    // setPopupMenu has given that menu. Elsewhere in the dialog Return finds OK1.
    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);

    connect(B_OK, &QToolButton::clicked, this, [this] { accept(); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { reject(); });
    // The search may throw Abort as its normal end, so every route to it from a button or menu
    // item goes through guarded.
    connect(B_Localiza, &QToolButton::clicked, this, [this] { guarded([&] { B_LocalizaClick(); }); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { guarded([&] { B_LocalizaClick(); }); });
    // The menu items click the buttons instead of calling accept or reject, so a disabled button
    // also blocks its menu item and anything else connected to the button runs too.
    connect(OK1, &QAction::triggered, B_OK, &QToolButton::click);
    connect(Cancela1, &QAction::triggered, B_Cancela, &QToolButton::click);
    // The search runs first; the silent abort of the auto-accept rule skips the move to the grid.
    connect(Localizar1, &QAction::triggered, this, [this] {
        guarded([&] {
            B_LocalizaClick();
            DBGrid1->setFocus();
        });
    });
    connect(Query, &korva::Query::opened, this, [this] { queryOpened(); });
    // Connected after setModel because that call gives the view a new selection model. The
    // comparison with recNo skips the move when the query already stands on the row, as it may
    // after setCurrentRow.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && Query->isOpen() && Query->recNo() != current.row())
                    Query->moveTo(current.row());
            });

    new KeyPreview(this, [this](QWidget* target, QKeyEvent* event) { return previewKey(target, event); });
}

LookupDialogBase::~LookupDialogBase() = default;

// The map entry serves the keyboard search in tryShortcut, the connection serves the mouse. The
// menu is captured by pointer and must live as long as the control can ask for it.
void LookupDialogBase::setPopupMenu(QWidget* control, QMenu* menu)
{
    m_popupMenus.insert(control, menu);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this,
            [control, menu](const QPoint& pos) { menu->exec(control->mapToGlobal(pos)); });
}

QString LookupDialogBase::Predicado(const QString& operador, const QString& valor) const
{
    return statement::predicate(operador, valor, m_session.dialect());
}

// Falls through to Identical when neither of the first two buttons is checked, so RadioIdentico
// itself is not consulted.
statement::CaseOption LookupDialogBase::caseOption() const
{
    if (RadioMaiuscula->isChecked())
        return statement::CaseOption::Upper;
    if (RadioMinuscula->isChecked())
        return statement::CaseOption::Lower;
    return statement::CaseOption::Identical;
}

// The column kind comes from the item data stored by fillColumnList, not from the query, so the
// line can be built while the query is closed. ComboBox1 must therefore have been filled first.
QString LookupDialogBase::currentConditionLine() const
{
    const auto kind = statement::ColumnKind(ComboBox1->currentData().toInt());
    return statement::searchConditionLine(ComboBox1->currentText(), kind, caseOption(), ComboBox2->currentText(),
                                          Word_Search->text(), m_session.dialect());
}

void LookupDialogBase::fillColumnList()
{
    ComboBox1->clear();
    // Each entry keeps what its column holds: a failed search leaves the query closed, and the next
    // search must still know it.
    for (int i = 0; i < Query->fieldCount(); ++i) {
        const auto kind =
            isNumberType(Query->fieldType(i)) ? statement::ColumnKind::Number : statement::ColumnKind::Text;
        ComboBox1->addItem(Query->fieldName(i), int(kind));
    }
}

// Does nothing here; a descendant's override is what the search button, F3 and Localizar1 run. An
// override can combine openWithCurrentCondition with acceptSingleMatch.
void LookupDialogBase::B_LocalizaClick()
{}

// A row outside the model is ignored, which covers an empty result.
void LookupDialogBase::setCurrentRow(int row)
{
    if (row < 0 || row >= model->rowCount())
        return;
    // The current cell must sit in a visible column. With columns 0 and 1 of 4 hidden the loop
    // stops at 2; if all are hidden it ends at the last one, 3.
    int column = 0;
    while (column < model->columnCount() - 1 && DBGrid1->isColumnHidden(column))
        ++column;
    DBGrid1->setCurrentIndex(model->index(row, column));
    // Repeated for the query because the grid signals a row change only when the row differs;
    // after a reopening the grid may already be on this row while the query is not.
    Query->moveTo(row);
}

// Works on a copy of the lines and builds the condition before setSql, so an error while reading
// the panel leaves the statement as it was.
void LookupDialogBase::openWithCurrentCondition()
{
    WaitCursor wait;
    QStringList lines = Query->sql();
    statement::replaceFilterBlock(lines, currentConditionLine());
    Query->setSql(lines);
    Query->open();
}

// Keeps m_panelShown in step with the widgets, since showEvent picks the first focus from it.
// Disabling Pesquisar1 also makes tryShortcut swallow F3 while the panel is hidden.
void LookupDialogBase::showSearchPanel(bool shown)
{
    B_Localiza->setVisible(shown);
    Panel1->setVisible(shown);
    Pesquisar1->setEnabled(shown);
    m_panelShown = shown;
}

void LookupDialogBase::enableTitleSort()
{
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { DBGrid1TitleClick(column); }); });
}

void LookupDialogBase::DBGrid1TitleClick(int column)
{
    // The type is written korva::Query because the member Query hides it inside this class. A
    // column for which queryAt gives no query is left unsorted.
    if (korva::Query* query = QueryTableModel::queryAt(DBGrid1, column))
        orderQueryBy(*query, query->fieldName(column));
}

// Decides by stepping at most once past the first row. No rows: returns and the caller carries on.
// One row: next() reaches the end, and the OK button is clicked. Two or more: next() lands on the
// second row, so the first is made current and Abort ends the action, skipping whatever the caller
// had planned next.
void LookupDialogBase::acceptSingleMatch()
{
    if (Query->isEmpty())
        return;
    Query->first();
    Query->next();
    if (Query->eof()) {
        B_OK->click();
        return;
    }
    setCurrentRow(0);
    throw Abort();
}

// Runs on the query's opened signal. An empty result sets no current row, but the columns are
// still fitted.
void LookupDialogBase::queryOpened()
{
    if (model->rowCount() > 0)
        setCurrentRow(0);
    grid::fitColumns(DBGrid1, model->checkColumn());
}

void LookupDialogBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window; the dialog then keeps the position the user gave it. The focus choice below applies
    // to both kinds.
    if (!event->spontaneous()) {
        centreOnActiveScreen(this);
        // Sized now that the grid has its final width and the rows on screen are known.
        grid::fitColumns(DBGrid1, model->checkColumn());
    }
    if (m_panelShown) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// The nearest menu wins: Return in a control bound to PopupMenu2 gives Localizar1, not OK1. A menu
// without the key does not end the search, so Escape from that control climbs to the dialog's
// PopupMenu1 and finds Cancela1. The walk stops at the dialog, leaving the owner window's widgets
// out.
bool LookupDialogBase::tryShortcut(QWidget* focused, const QKeySequence& key)
{
    for (QWidget* w = focused; w; w = w->parentWidget()) {
        if (QMenu* menu = m_popupMenus.value(w)) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->shortcut() == key) {
                    if (!action->isEnabled())
                        return true; // the item exists but is disabled: the key does nothing
                    action->trigger();
                    return true;
                }
            }
        }
        if (w == this)
            break;
    }
    return false;
}

// Normalises the key before comparing it. Keypad Enter becomes Return, and masking drops the
// keypad modifier, which would otherwise spoil the match. Shift, Ctrl, Alt and Meta stay, so
// Shift+Return does not trigger OK1. The result is true when a menu item claimed the key, even a
// disabled one.
bool LookupDialogBase::previewKey(QWidget* target, QKeyEvent* keyEvent)
{
    int key = keyEvent->key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const Qt::KeyboardModifiers modifiers =
        keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key != Qt::Key_unknown && key != 0
        && tryShortcut(target, QKeySequence(QKeyCombination(modifiers, Qt::Key(key))));
}

} // namespace korva
