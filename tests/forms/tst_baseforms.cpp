// Base forms: Esc and Enter handling, active-form bookkeeping, and title-click ordering of a grid's
// query through the marker lines.
#include "core/Errors.h"
#include "forms/QueryOrder.h"
#include "forms/QueryTableModel.h"
#include "forms/TF_Consult_Form5.h"
#include "forms/TF_Single_Form5.h"
#include "session/ExceptionHook.h"
#include "session/Session.h"
#include "session/U_KORVA.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/TestDatabases.h"
#include "support/TestSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A descendant as the suite's screens build them: its own controls below the toolbar strip.
class SampleForm : public TF_Single_Form5 {
public:
    // The object name is what the session later reports as the active form. `first` is created
    // before `second`, and Qt's default tab order follows creation, which the Enter test relies
    // on. Three grid columns leave room to test the step past the last one.
    explicit SampleForm(korva::Session& session) : TF_Single_Form5(session)
    {
        setObjectName(QStringLiteral("F_Sample"));
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QTextEdit(this);
        grid = new QTableView(this);
        model.setRowCount(2);
        model.setColumnCount(3);
        grid->setModel(&model);
        formLayout()->addWidget(first);
        formLayout()->addWidget(second);
        formLayout()->addWidget(memo);
        formLayout()->addWidget(grid);
    }
    // Counts after the base handler has run, so a test can tell whether creation happened once or
    // was repeated by showing the form.
    void FormCreate(QObject* sender) override
    {
        TF_Single_Form5::FormCreate(sender);
        ++createCount;
    }
    QLineEdit* first;
    QLineEdit* second;
    QTextEdit* memo;
    QTableView* grid;
    QStandardItemModel model;
    int createCount = 0;
};

// Focus and key tests depend on an active window: until the form is active, focusWidget() does not
// report its controls. Hence the wait before any key is sent.
void showActive(QWidget* form)
{
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

} // namespace

class BaseFormsTest : public QObject {
    Q_OBJECT
    korva::Session m_session; // no connection: the base forms run no statement

private slots:
    void escClosesThroughSair1AndB_Sair()
    {
        SampleForm form(m_session);
        showActive(&form);
        form.first->setFocus();
        // The spy proves that Esc goes through the exit button and does not close the window by a
        // path of its own; one click, not two. The form lives on the stack, so it can still be
        // asked whether it is visible.
        QSignalSpy sairClicked(form.B_Sair, &QToolButton::clicked);
        QTest::keyClick(form.first, Qt::Key_Escape);
        QCOMPARE(sairClicked.count(), 1);
        QVERIFY(!form.isVisible());
    }

    void createShowDestroyKeepTheActiveFormName()
    {
        // Cleared first, so the later check shows that create() itself set the flag and not an
        // earlier test.
        m_session.setFormCriado(false);
        auto* form = TF_Single_Form5::create<SampleForm>(m_session);
        QVERIFY(m_session.formCriado());
        form->show();
        // Showing does not run the creation handler a second time.
        QCOMPARE(form->createCount, 1);
        QCOMPARE(m_session.nomeFormAtivo(), QStringLiteral("F_Sample"));
        // Deleted by hand because the destructor is under test: it must clear the active form name
        // that was set while the form lived.
        delete form;
        QCOMPARE(m_session.nomeFormAtivo(), QString());
    }

    void enterMovesOnInEditsButNotInMemoOrGrid()
    {
        SampleForm form(m_session);
        showActive(&form);

        form.first->setFocus();
        // returnPressed would fire if the edit received the key. A count of zero shows that the
        // form took Enter first and turned it into a move to the next control.
        QSignalSpy returnPressed(form.first, &QLineEdit::returnPressed);
        QTest::keyClick(form.first, Qt::Key_Return);
        QCOMPARE(returnPressed.count(), 0); // the edit never saw the key
        QCOMPARE(QApplication::focusWidget(), form.second);

        form.memo->setFocus();
        form.memo->setPlainText(QStringLiteral("a"));
        // setPlainText leaves the cursor at the start, where Enter would give a line break before
        // the letter; from the end it gives "a" followed by the break.
        form.memo->moveCursor(QTextCursor::End);
        QTest::keyClick(form.memo, Qt::Key_Return);
        QCOMPARE(form.memo->toPlainText(), QStringLiteral("a\n"));
        QCOMPARE(QApplication::focusWidget(), form.memo);

        form.grid->setFocus();
        // Enter walks along the row: from column 1 to 2, then from 2, the last, back to 0. The row
        // stays 1 throughout, and the focus stays in the grid.
        form.grid->setCurrentIndex(form.model.index(1, 1));
        QTest::keyClick(form.grid, Qt::Key_Return);
        QCOMPARE(form.grid->currentIndex(), form.model.index(1, 2));
        QTest::keyClick(form.grid, Qt::Key_Return); // from the last column back to the first
        QCOMPARE(form.grid->currentIndex(), form.model.index(1, 0));
        QCOMPARE(QApplication::focusWidget(), form.grid);
    }

    void consultFormButtons()
    {
        TF_Consult_Form5 form(m_session);
        QCOMPARE(form.windowTitle(), QStringLiteral("F_Consult_Form5"));
        QCOMPARE(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
        QCOMPARE(form.B_Localiza->text(), QStringLiteral("&Localizar"));
        // isVisible() is true only when the parents are shown too, so the form must be shown
        // before the buttons can be told apart.
        form.show();
        QVERIFY(form.B_Localiza->isVisible());
        QVERIFY(!form.b_grafico->isVisible());
    }

    void localizaTakesTheFocusAway()
    {
        TF_Consult_Form5 form(m_session);
        auto* edit = new QLineEdit(&form);
        form.layout()->addWidget(edit);
        showActive(&form);
        edit->setFocus();
        // Typing gives the edit a pending change, as when a user enters a search value and goes
        // straight to the button.
        QTest::keyClick(edit, Qt::Key_A);
        bool exitRan = false;
        connect(edit, &QLineEdit::editingFinished, &form, [&] { exitRan = true; });
        // A programmatic click() does not move the focus by itself, so the loss of focus must come
        // from the form's own handler. It makes the edit report editingFinished, letting its exit
        // code run.
        form.B_Localiza->click();
        QVERIFY(!edit->hasFocus());
        QVERIFY(exitRan);
    }

    void cliqueTituloRewritesTheOrderBlock()
    {
        korva::test::ScratchDatabase host(korva::test::ScratchDatabase::Backend::Sqlite,
                                          QStringLiteral("tst_baseforms"));
        const auto session = korva::test::adoptedSession(host.connectionName());
        host.exec(QStringLiteral("CREATE TABLE t (n INTEGER, nome TEXT)"));
        host.exec(QStringLiteral("INSERT INTO t VALUES (1, 'b'), (2, 'a'), (3, 'c')"));

        TF_Consult_Form5 form(*session);
        korva::Query query(*session);
        query.setSql({QStringLiteral("select * from t"), QStringLiteral("where n >= :MIN")});
        // Of the three rows, n >= 2 keeps (2, 'a') and (3, 'c'). Ordered by nome, the first row
        // must therefore be 'a'.
        query.setParamDouble(QStringLiteral("MIN"), 2);
        korva::QueryTableModel model(&query);
        QTableView grid(&form);
        grid.setModel(&model);
        query.open();

        // No markers yet: the WHERE marker, the ORDER BY marker and the order line are appended.
        form.CliqueTitulo(&grid, 1);
        const QStringList firstClick{QStringLiteral("select * from t"), QStringLiteral("where n >= :MIN"),
                                     QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                                     QStringLiteral("ORDER BY \"nome\"")};
        QCOMPARE(query.sql(), firstClick);
        QVERIFY(query.isOpen());
        QCOMPARE(query.fetchedRowCount() > 0 ? query.valueAt(0, 1).toString() : QString(), QStringLiteral("a"));
        // Rows are fetched as needed, so last() runs to the end before they are counted.
        query.last();
        QCOMPARE(query.fetchedRowCount(), 2); // the parameter kept its value

        form.CliqueTitulo(&grid, 0);
        QStringList secondClick = firstClick;
        // Only the order line changes. The markers are already in the text, so they are reused and
        // not appended again; a second click on the same column leaves the SQL as it is and does
        // not switch to descending order.
        secondClick.last() = QStringLiteral("ORDER BY \"n\"");
        QCOMPARE(query.sql(), secondClick);
        form.CliqueTitulo(&grid, 0);
        QCOMPARE(query.sql(), secondClick);

        // A double quote inside a field name is doubled, so the name stays one identifier.
        query.setSql({QStringLiteral("select n as \"x\"\"y\" from t")});
        // Called directly, without a grid, on SQL that has no markers. The real field name is x"y,
        // and it must come out quoted with the inner quote doubled.
        korva::orderQueryBy(query, QStringLiteral("x\"y"));
        QCOMPARE(query.sql().last(), QStringLiteral("ORDER BY \"x\"\"y\""));
        QVERIFY(query.isOpen());
    }

    void cliqueTituloFailureRestoresTheCursorAndReportsIt()
    {
        korva::test::ScratchDatabase host(korva::test::ScratchDatabase::Backend::Sqlite,
                                          QStringLiteral("tst_baseforms2"));
        const auto session = korva::test::adoptedSession(host.connectionName());
        host.exec(QStringLiteral("CREATE TABLE t (n INTEGER)"));
        QStringList reported;
        // Collects the messages in place of a dialog. The lambda refers to the local list, so the
        // handler is cleared again before the test ends.
        korva::setExceptionHandler([&](std::exception_ptr e) { reported << korva::exceptionMessage(e); });

        TF_Consult_Form5 form(*session);
        korva::Query query(*session);
        query.setSql({QStringLiteral("select n from t")});
        korva::QueryTableModel model(&query);
        QTableView grid(&form);
        grid.setModel(&model);
        query.open();
        // Dropped after the query was opened, so the first open succeeds and only the reopening
        // caused by the title click fails.
        host.exec(QStringLiteral("DROP TABLE t"));
        form.CliqueTitulo(&grid, 0);
        korva::clearExceptionHandler();

        QCOMPARE(reported.size(), 1);
        QVERIFY(!query.isOpen());
        // The failed reopening leaves the query closed but keeps the new order line in its text.
        // The error reaches the handler once, and a null override cursor shows that no busy cursor
        // was left behind.
        QCOMPARE(query.sql().last(), QStringLiteral("ORDER BY \"n\""));
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(BaseFormsTest)
#include "tst_baseforms.moc"
