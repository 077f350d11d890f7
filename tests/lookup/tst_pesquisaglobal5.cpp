// Single-pick lookups TF_PesquisaGlobal5 and TF_PesquisaGlobal2 driven through their keys and
// buttons over a scratch SQLite table.
#include "core/Errors.h"
#include "forms/QueryTableModel.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "session/ExceptionHook.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/ModalDriver.h"
#include "support/ScratchSession.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace korva;
using korva::test::ScratchDatabase;
using korva::test::whenShown;

namespace {
// Column positions given to Open() count from one here: 1 is ROWID, 2 codigo, 3 nome. Grid
// sections count from zero, so the same columns are 0, 1 and 2 there.
const QString kSql = QStringLiteral("SELECT rowid AS ROWID, codigo, nome FROM pesq5");

// Counts the condition lines of a statement. The marker line contains WHERE as well but begins
// with a comment, so it is not counted.
int conditionLines(const QStringList& lines)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.startsWith(QLatin1String("WHERE ")) ? 1 : 0;
    return n;
}
} // namespace

// The base class supplies the scratch host and the session shared by all tests, while the dialogs
// are rebuilt for each one. Actions registered with whenShown run while Open() is waiting, so they
// are set up before the call and leave their findings in locals.
class PesquisaGlobal5Test : public QObject, korva::test::ScratchSession {
    Q_OBJECT
    std::unique_ptr<TF_PesquisaGlobal5> dlg;
    std::unique_ptr<TF_PesquisaGlobal2> dlg2;
    QStringList handled;

private slots:
    void initTestCase()
    {
        openScratch(ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_pesquisaglobal5"));
        host->exec(QStringLiteral("CREATE TABLE pesq5 (codigo INTEGER, nome VARCHAR(40))"));
        // The names are chosen for their overlaps: "a" matches all five, "e" three, "alf" two, and
        // "bet" one as a prefix but two as a substring.
        host->exec(QStringLiteral("INSERT INTO pesq5 VALUES (1, 'alfa'), (2, 'beta'), (3, 'gama'), (4, 'delta'), "
                                  "(5, 'Alfabeto')"));
        setExceptionHandler([this](std::exception_ptr e) { handled << exceptionMessage(e); });
    }
    void init()
    {
        dlg = std::make_unique<TF_PesquisaGlobal5>(*session);
        dlg2 = std::make_unique<TF_PesquisaGlobal2>(*session);
        // Messages must not carry over, because one test counts them exactly.
        handled.clear();
    }
    void cleanup()
    {
        // The dialogs refer to the session, so they go after each test, well before
        // cleanupTestCase closes it.
        dlg.reset();
        dlg2.reset();
        // A search that failed to restore the cursor would leave an override behind; this catches
        // it after every test.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
    void cleanupTestCase()
    {
        clearExceptionHandler();
        closeScratch();
    }

    // Conditions and orders are blocks that replace each other's kind only: two searches never
    // accumulate, a search keeps the order and a title click keeps the condition.
    void markerBlocks()
    {
        QStringList afterSecondSearch, afterTitleClick;
        whenShown(dlg.get(), [&] {
            QCOMPARE(dlg->Query->sql().last(), QStringLiteral("ORDER BY \"nome\""));
            dlg->Word_Search->setText(QStringLiteral("a"));
            dlg->B_Localiza->click(); // five rows: silent abort, dialog stays
            // Matches beta, delta and Alfabeto. With more than one row the dialog stays open, so
            // the statement can still be inspected.
            dlg->Word_Search->setText(QStringLiteral("e"));
            dlg->B_Localiza->click();
            afterSecondSearch = dlg->Query->sql();
            // Emits the header's signal directly instead of simulating a mouse click. Section 1 is
            // codigo, because the hidden ROWID column still counts as section 0.
            dlg->DBGrid1->horizontalHeader()->sectionClicked(1);
            afterTitleClick = dlg->Query->sql();
            dlg->B_Cancela->click();
        });
        const QVariant result = dlg->Open(kSql, 2, 3, 3, pgWordSearch, QStringLiteral("  nome  "));
        QVERIFY(result.isNull());
        QCOMPARE(conditionLines(afterSecondSearch), 1);
        // Skips the three lines of the wrapped statement. What remains is the condition block with
        // the second text only, folded to upper case, then the order block with its label trimmed.
        QCOMPARE(afterSecondSearch.mid(3),
                 (QStringList{QStringLiteral("/* Clausula WHERE */"),
                              QStringLiteral("WHERE Upper(CAST(\"nome\" AS VARCHAR(4000))) LIKE '%E%' ESCAPE '!'"),
                              QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"nome\"")}));
        // Five lines cover the wrapped statement, the WHERE marker and the condition, so the title
        // click may change nothing but the sort line.
        QCOMPARE(afterTitleClick.mid(0, 5), afterSecondSearch.mid(0, 5));
        QCOMPARE(afterTitleClick.last(), QStringLiteral("ORDER BY \"codigo\""));
        QCOMPARE(afterSecondSearch.at(2), QStringLiteral(") PESQ"));
        QVERIFY(!dlg->Query->isOpen());
    }

    // A search with one match closes the dialog with that row; with two, the first row becomes
    // current and the dialog stays.
    void autoAccept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        // Depends on a prefix search: as a substring, "bet" would also match Alfabeto, and the
        // dialog would stay open.
        QTest::newRow("one row accepts") << QStringLiteral("bet") << QVariant(2);
        // Finds alfa (1) and Alfabeto (5). Sorted by codigo, alfa is the first row, so the result
        // is 1.
        QTest::newRow("two rows stay, Enter in grid takes the first") << QStringLiteral("alf") << QVariant(1);
    }
    void autoAccept()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        bool stayedOpen = false;
        int currentRow = -1;
        whenShown(dlg.get(), [&] {
            dlg->RadioMaiuscula->setChecked(true);
            dlg->Word_Search->setText(text);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
            // Still visible means the search did not accept a row by itself. In the one-row case
            // the dialog has already closed, and no key may be sent to the grid.
            if (dlg->isVisible()) {
                stayedOpen = true;
                currentRow = dlg->DBGrid1->currentIndex().row();
                QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
            }
        });
        const QVariant result = dlg->Open(kSql, 2, 3, 1, pgWordSearch, QStringLiteral("codigo"));
        QCOMPARE(result.toInt(), expected.toInt());
        QCOMPARE(stayedOpen, text == QLatin1String("alf"));
        if (stayedOpen)
            QCOMPARE(currentRow, 0);
    }

    // Position 1 asks for ROWID as the search column. It is hidden in the grid and absent from the
    // combo box, so nothing is selected and the index is -1.
    void rowIdHiddenAndDefaults()
    {
        QStringList columns;
        int selectedForRowId = 0;
        bool rowIdHidden = false;
        whenShown(dlg.get(), [&] {
            for (int i = 0; i < dlg->ComboBox1->count(); ++i)
                columns << dlg->ComboBox1->itemText(i);
            rowIdHidden = dlg->DBGrid1->isColumnHidden(0);
            selectedForRowId = dlg->ComboBox1->currentIndex();
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape);
        });
        QVERIFY(dlg->Open(kSql, 2, 1, 3, pgWordSearch, QString()).isNull());
        QCOMPARE(columns, (QStringList{QStringLiteral("codigo"), QStringLiteral("nome")}));
        QVERIFY(rowIdHidden);
        QCOMPARE(selectedForRowId, -1);

        QString column, op;
        // Opens the same dialog a second time. The empty selection of the first run must not
        // remain: position 3 now selects nome.
        whenShown(dlg.get(), [&] {
            column = dlg->ComboBox1->currentText();
            op = dlg->ComboBox2->currentText();
            // Closing the window counts as a cancel, like Escape above, and also gives a null
            // result.
            dlg->close();
        });
        QVERIFY(dlg->Open(kSql, 2, 3, 3, pgWordSearch, QString()).isNull());
        QCOMPARE(column, QStringLiteral("nome"));
        QCOMPARE(op, QStringLiteral("Contendo"));
    }

    // pgSingle: no search panel, F3 does nothing, Enter accepts the current row.
    void singleStyle()
    {
        QStringList before, after;
        whenShown(dlg.get(), [&] {
            QTest::qWait(30); // the grid reads its first screenful after its first layout (ROWID column hidden)
            before = dlg->Query->sql();
            QTest::keyClick(dlg->DBGrid1, Qt::Key_F3);
            after = dlg->Query->sql();
            // Moves from the first row to the second. Sorted by codigo that is code 2, and
            // position 3 returns its name, beta.
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
        });
        const QVariant result = dlg->Open(kSql, 3, 1, 1, pgSingle, QStringLiteral("codigo"));
        QCOMPARE(after, before);
        QVERIFY(dlg->Panel1->isHidden());
        QCOMPARE(result.toString(), QStringLiteral("beta"));
    }

    // A statement that cannot be opened reaches the caller; the dialog is never shown.
    void openFailurePropagates()
    {
        bool shown = false;
        whenShown(
            dlg.get(),
            [&] {
                shown = true;
                // Should the dialog appear after all, this ends it, so the test fails on the check
                // below instead of hanging.
                dlg->reject();
            },
            500);
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, dlg->Open(QStringLiteral("SELECT * FROM nao_existe"), 1, 1, 1, pgWordSearch, QString()));
        // Waits longer than the 500 given to whenShown, so the callback has had its chance to run
        // before shown is checked, and the local it captures by reference is still alive.
        QTest::qWait(600);
        QVERIFY(!shown);
        QVERIFY(!dlg->Query->isOpen());
    }

    // A failing search goes to the module's handler; the cursor returns and the dialog stays usable.
    void searchFailureReported()
    {
        bool stillOpen = false;
        whenShown(dlg.get(), [&] {
            dlg->Query->fetchMore(100); // all read: nothing holds the table
            // With the table renamed, the next search fails in the database although its text is
            // valid.
            host->exec(QStringLiteral("ALTER TABLE pesq5 RENAME TO pesq5_fora"));
            dlg->Word_Search->setText(QStringLiteral("x"));
            QTest::keyClick(dlg->Word_Search, Qt::Key_F3);
            // Recorded at this point because the dialog closes with the second search.
            stillOpen = dlg->isVisible() && QGuiApplication::overrideCursor() == nullptr;
            // The name must be restored before the next search, and also for the other tests,
            // which share this table.
            host->exec(QStringLiteral("ALTER TABLE pesq5_fora RENAME TO pesq5"));
            dlg->Word_Search->setText(QStringLiteral("gam"));
            QTest::keyClick(dlg->Word_Search, Qt::Key_F3); // recovers, one row: accepted
        });
        const QVariant result = dlg->Open(kSql, 2, 3, 1, pgWordSearch, QString());
        QVERIFY(stillOpen);
        // Exactly one message: the failed search is reported once and the successful one adds
        // nothing.
        QCOMPARE(handled.size(), 1);
        QCOMPARE(result.toInt(), 3);
    }

    // The dialog is never opened here; the button has to follow the edit's text without a running
    // query.
    void searchButtonFollowsText()
    {
        QVERIFY(!dlg->B_Localiza->isEnabled());
        dlg->Word_Search->setText(QStringLiteral("x"));
        QVERIFY(dlg->B_Localiza->isEnabled());
        dlg->Word_Search->clear();
        QVERIFY(!dlg->B_Localiza->isEnabled());
    }

    // TF_PesquisaGlobal2: "Contendo" first, no auto-accept, Enter anywhere in the search panel
    // searches, ROWID listed, title click keeps the condition.
    void pesquisaGlobal2()
    {
        QString op;
        QStringList columns, lines;
        bool stayedOpen = false;
        whenShown(dlg2.get(), [&] {
            op = dlg2->ComboBox2->currentText();
            for (int i = 0; i < dlg2->ComboBox1->count(); ++i)
                columns << dlg2->ComboBox1->itemText(i);
            dlg2->Word_Search->setText(QStringLiteral("delt"));
            // The key goes to the operator box, not to the text field, to show that Return
            // searches from there too. "delt" matches one row, yet this dialog must stay open.
            QTest::keyClick(dlg2->ComboBox2, Qt::Key_Return);
            stayedOpen = dlg2->isVisible();
            // Section 2 is nome. The sort must leave the single condition line in place, which the
            // line count below confirms.
            dlg2->DBGrid1->horizontalHeader()->sectionClicked(2);
            lines = dlg2->Query->sql();
            QTest::keyClick(dlg2->DBGrid1, Qt::Key_Return);
        });
        const QVariant result = dlg2->Open(kSql, 3, 3, 1, pgWordSearch);
        QCOMPARE(op, QStringLiteral("Contendo"));
        QCOMPARE(columns, (QStringList{QStringLiteral("ROWID"), QStringLiteral("codigo"), QStringLiteral("nome")}));
        QVERIFY(stayedOpen);
        QCOMPARE(conditionLines(lines), 1);
        QCOMPARE(lines.last(), QStringLiteral("ORDER BY \"nome\""));
        QCOMPARE(result.toString(), QStringLiteral("delta"));
        QCOMPARE(dlg2->B_Pesquisa->objectName(), QStringLiteral("B_Pesquisa"));
    }
};

QTEST_MAIN(PesquisaGlobal5Test)
#include "tst_pesquisaglobal5.moc"
