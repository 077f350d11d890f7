/*
 * Runs a modal search over a statement given by the caller and returns a field of the row picked.
 * Open shows the dialog; the show event resets the panel, binds the search pattern if the panel is
 * in use and opens the query. Each further search binds a new pattern to the WordSearch parameter
 * and reopens it. On acceptance the current row is copied before the query closes, so GetResults
 * can still serve its fields. Clicking a column title rewrites the statement's text with a new
 * ORDER BY, switching between ascending and descending.
 */
#include "lookup/TF_PesquisaGlobal.h"

#include "controls/GridLayout.h"
#include "controls/MenuKit.h"
#include "controls/ToolBarKit.h"
#include "controls/WaitCursor.h"
#include "controls/WindowPlacement.h"
#include "core/Errors.h"
#include "forms/QueryTableModel.h"
#include "forms/StatementText.h"
#include "session/CaseFold.h"
#include "session/ExceptionHook.h"
#include "session/Session.h"
#include "session/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Every line, the last included, ends in CR LF. rewrite subtracts those two closing characters in
// its length arithmetic, so its input has to come in this form.
QString GridOrderRewrite::statementText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

// Splits the text into head, condition and order part, then joins them again with an ORDER BY on
// the given field. Without either keyword the head is the whole text and the clause is simply
// appended.
QString GridOrderRewrite::rewrite(const QString& text, const QString& fieldName)
{
    // Positions counted from 1, as the arithmetic below was written (it takes the closing line break
    // as CR LF).
    const QString lower = text.toLower();
    const qsizetype L = text.size();
    // A position of 0 means the keyword is absent. The keywords are looked up in the lower-case
    // copy but the parts are cut from text, so names and values keep their case. The first
    // occurrence counts in both searches.
    const qsizetype w = lower.indexOf(QLatin1String("where")) + 1;
    const qsizetype o = lower.indexOf(QLatin1String("order by")) + 1;
    auto copy = [&](qsizetype from1, qsizetype count) {
        // QString::mid takes a count of -1 as "up to the end", so counts below 1 are caught here.
        // For "where" plus CR LF, L is 7 and w is 1, the count is -1, and the condition is
        // correctly empty.
        if (count <= 0 || from1 > L)
            return QString();
        return text.mid(from1 - 1, count);
    };

    QString head = text;
    QString wherePart;
    QString orderPart;
    if (w > 0 && o == 0) {
        head = text.left(w - 1);
        // The offset 6 skips "where" and one blank; the 7 covers these and the line break. In
        // "select * from T where X=1" plus CR LF, w is 17 and L is 27, so 3 characters from
        // position 23 give X=1.
        wherePart = copy(w + 6, L - w - 7);
    } else if (w == 0 && o > 0) {
        head = text.left(o - 1);
        orderPart = copy(o + 9, L - o - 10);
    } else if (w > 0 && o > 0) {
        head = text.left(w - 1);
        // Here the condition ends just before "order by", and any blank left at its end is trimmed
        // when it is written back. The 9 in the order part skips "order by" and one blank.
        wherePart = copy(w + 6, o - w - 6);
        orderPart = copy(o + 9, L - o - 10);
    }

    QString result = head;
    if (!wherePart.isEmpty())
        result += QLatin1String(" where ") + wherePart.trimmed();

    const QString quoted = korva::statement::quoteIdentifier(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The comment inside the ascending suffix serves as the memory of the last click. A text
    // already holding this field's ascending clause, spelled exactly as written here, turns to
    // descending; another click finds no such clause and returns to ascending, as does a click on
    // another column.
    const QString direction = text.contains(QLatin1String(" order by ") + quoted + ascending)
        ? QStringLiteral(" DESC /* ORDER DESC */")
        : ascending;
    if (orderPart != quoted)
        result += QLatin1String(" order by ") + quoted + direction;
    return result;
}

// Sorts by rewriting and reopening the query behind the column. A column without a query is
// ignored.
void OrdenarGrid(QTableView* grid, int column)
{
    korva::guarded([&] {
        korva::WaitCursor wait;
        korva::Query* shown = korva::QueryTableModel::queryAt(grid, column);
        if (!shown)
            return;
        korva::Query& query = *shown;
        const QString fieldName = query.fieldName(column);
        // Statement and parameter values are saved before the change: the values are bound again
        // to the new text, and both are needed to go back if it fails.
        const QStringList previous = query.sql();
        const QHash<QString, QVariant> params = query.params();

        query.setSql({GridOrderRewrite::rewrite(GridOrderRewrite::statementText(previous), fieldName)});
        query.setParams(params);
        try {
            query.close();
            query.open();
        } catch (const korva::Abort&) {
            throw;
        } catch (...) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Erro"), QStringLiteral("Erro no filtro!"),
                            QMessageBox::Ok, grid->window());
            box.setObjectName(QStringLiteral("OrdenarGridErro"));
            box.exec();
            // The former statement is put back and reopened after the message is closed, so the
            // grid shows its old rows again. Abort then ends the action without a second message;
            // an error in this reopening leaves through guarded instead.
            query.setSql(previous);
            query.setParams(params);
            query.close();
            query.open();
            throw korva::Abort();
        }
    });
}

// The query is created before the model that reads it, and the model is set before the grid's
// signals are connected. Parented objects are freed with the dialog.
TF_PesquisaGlobal::TF_PesquisaGlobal(korva::Session& session, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);

    Query = new korva::Query(session, this);
    Query->setObjectName(QStringLiteral("Query"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // White toolbar strip across the top.
    Panel_ToolBar = korva::toolbar::whitePanel(this, QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(37);
    auto* stripLayout = new QVBoxLayout(Panel_ToolBar);
    stripLayout->setContentsMargins(0, 5, 0, 0);
    stripLayout->setSpacing(0);
    ToolBar2 = new QToolBar(Panel_ToolBar);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    stripLayout->addWidget(ToolBar2);
    stripLayout->addWidget(korva::toolbar::bevel(Panel_ToolBar, QStringLiteral("Bevel_Panel")));
    layout->addWidget(Panel_ToolBar);

    using korva::toolbar::addSpeedButton;
    B_OK = addSpeedButton(ToolBar2, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), QSize(70, 26));
    B_Cancela =
        addSpeedButton(ToolBar2, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), QSize(70, 26));
    ToolBar2->addSeparator();
    B_Tabela =
        addSpeedButton(ToolBar2, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString(), QSize(70, 26));
    // A widget in a QToolBar is shown and hidden through its action; hiding the button directly
    // would not hold once the toolbar lays itself out.
    for (QAction* action : ToolBar2->actions()) {
        if (ToolBar2->widgetForAction(action) == B_Tabela)
            action->setVisible(false);
    }
    connect(B_OK, &QToolButton::clicked, this, [this] { accept(); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { reject(); });

    // Search panel.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    auto* searchRow = new QHBoxLayout;
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setAutoRaise(true);
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    searchRow->addWidget(Word_Search, 1);
    searchRow->addWidget(B_Pesquisa);
    panelLayout->addLayout(searchRow);
    auto* modeRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    // The mode that applies until the user picks another, and the one searchPattern falls back to.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    modeRow->addWidget(Label1);
    modeRow->addWidget(RadioButton1);
    modeRow->addWidget(RadioButton2);
    modeRow->addWidget(RadioButton3);
    modeRow->addStretch(1);
    panelLayout->addLayout(modeRow);
    layout->addWidget(Panel1);
    connect(B_Pesquisa, &QToolButton::clicked, this, [this] { korva::guarded([&] { B_PesquisaClick(); }); });

    PopupMenu2 = new QMenu(Panel1);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Shortcuts of a control's own popup menu apply while the focus is in that control.
    Pesquisar2 = korva::menu::item(PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"),
                                   QKeySequence(Qt::Key_Return), Qt::WidgetWithChildrenShortcut, Panel1);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    // The click runs the search before the focus moves. With the focus in the grid, a second
    // Return reaches OK1 and accepts the current row, so a search and a choice take two presses of
    // the same key.
    connect(Pesquisar2, &QAction::triggered, this, [this] {
        B_Pesquisa->click();
        DBGrid1->setFocus();
    });

    // The list.
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    QFont titleFont = DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titleFont);
    DataSource1 = new korva::QueryTableModel(Query, this);
    DBGrid1->setModel(DataSource1);
    korva::grid::oneLineRows(DBGrid1);
    // Column widths depend on the rows, so they are fitted again at each opening, including the
    // reopening after a sort.
    connect(Query, &korva::Query::opened, this, [this] { korva::grid::fitColumns(DBGrid1); });
    layout->addWidget(DBGrid1, 1);
    // Double click and the menu items go through the buttons, leaving a single path to accept,
    // reject and search.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_OK->click(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { OrdenarGrid(DBGrid1, section); });

    PopupMenu1 = new QMenu(DBGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = korva::menu::item(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"),
                                   QKeySequence(Qt::Key_F3), Qt::WidgetWithChildrenShortcut, DBGrid1);
    PopupMenu1->addSeparator();
    OK1 = korva::menu::item(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                            Qt::WidgetWithChildrenShortcut, DBGrid1);
    Cancela1 = korva::menu::item(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                 QKeySequence(Qt::Key_Escape), Qt::WidgetWithChildrenShortcut, DBGrid1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, hence the viewport maps it;
    // the grid itself would put the menu off by the size of the headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    connect(Pesquisar1, &QAction::triggered, this, [this] { B_Pesquisa->click(); });
    connect(OK1, &QAction::triggered, this, [this] { B_OK->click(); });
    connect(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

// Builds the value of the search parameter: "ana " becomes ANA% for RadioButton2, %ANA for
// RadioButton3 and %ANA% otherwise. The text is checked before anything is derived from it. It is
// bound as a parameter, so quotes need no doubling, while typed percent signs and underscores act
// as wildcards. An empty field gives a pattern made of percent signs alone.
QString TF_PesquisaGlobal::searchPattern() const
{
    korva::statement::requireSearchableText(Word_Search->text());
    QString text = korva::upperOneToOne(Word_Search->text()).trimmed();
    // Depends on both the dialect and the statement, so the pattern has to be built after the
    // statement is set. Where the backslash is an escape, doubling lets it match itself.
    if (korva::statement::likeEscapesBackslash(Query->session().dialect(), Query->sqlText()))
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    if (RadioButton2->isChecked())
        return text + QLatin1Char('%');
    if (RadioButton3->isChecked())
        return QLatin1Char('%') + text;
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// Checks for the parameter first, so a statement without it stops here with an error before the
// pattern is built or the query is changed.
void TF_PesquisaGlobal::bindPattern()
{
    if (!Query->paramNames().contains(QStringLiteral("WORDSEARCH")))
        throw korva::DatabaseError(QStringLiteral("Parameter 'WordSearch' not found"));
    Query->setParamText(QStringLiteral("WordSearch"), searchPattern());
}

// Binding comes before closing: if the text is refused or the parameter is absent, the exception
// leaves the rows already shown in place.
void TF_PesquisaGlobal::B_PesquisaClick()
{
    bindPattern();
    Query->close();
    Query->open();
}

// WordSearch must be set before the dialog is shown. When it is true the field has just been
// cleared, so the first opening uses a pattern of percent signs alone. When it is false no pattern
// is bound and the statement runs as it stands. The mode buttons are not reset, so a choice made
// earlier still applies.
void TF_PesquisaGlobal::prepareShow()
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        bindPattern();
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
    }
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Skipped for events from the window system: restoring a minimised window would otherwise
    // clear the typed text and run the query again. guarded keeps exceptions from escaping into
    // Qt's event dispatch.
    if (!event->spontaneous()) {
        korva::centreOnActiveScreen(this);
        korva::guarded([&] { prepareShow(); });
    }
}

// Returns the field chosen by ResultField, or an invalid QVariant on cancel. Cancelling leaves
// m_results as the last accepted call set it.
QVariant TF_PesquisaGlobal::Open()
{
    // The destructor closes the query on each way out, be it cancel, acceptance or an exception.
    // It runs after the return value has been computed.
    struct CloseQuery {
        korva::Query* query;
        ~CloseQuery() { query->close(); }
    } closeAtEnd{Query};

    if (exec() != QDialog::Accepted)
        return {};

    QVector<QVariant> values;
    // The query may be closed if opening it failed while the dialog was being shown; the results
    // are then empty and GetResults answers with an invalid value.
    if (Query->isOpen()) {
        const QModelIndex current = DBGrid1->currentIndex();
        // Without a current cell the first row is taken, so OK works straight after opening,
        // before the user has selected anything.
        const int row = current.isValid() ? current.row() : 0;
        values.resize(Query->fieldCount());
        for (int column = 0; column < Query->fieldCount(); ++column)
            values[column] = Query->valueAt(row, column);
    }
    m_results = values;
    return GetResults(ResultField);
}

// Fields are counted from 1: with three fields, 1 to 3 give values, while 0, 4 or a negative index
// gives an invalid QVariant. The values are those of the last accepted Open.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > m_results.size())
        return {};
    return m_results.at(index - 1);
}
