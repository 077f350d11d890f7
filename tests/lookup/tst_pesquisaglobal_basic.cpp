// Basic lookup dialog: the title-click rewrite of the statement text, its recovery when the database
// rejects the rewrite, and the values handed back by Open and GetResults.
#include "core/Errors.h"
#include "forms/QueryTableModel.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "session/ExceptionHook.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/ModalDriver.h"
#include "support/ScratchSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Tests the order-by rewrite first as a plain text function, then through a real dialog on an
// in-test SQLite table. The fixture opens the database once and fills four rows, which the dialog
// tests only read, so each test builds its own dialog and statement. Tests that raise a modal
// window register a callback first, because the call under test blocks until that callback closes
// the window.
const QString CRLF = QStringLiteral("\r\n");

using korva::test::onModal;

// Walks the cursor from the first row to the end, so the result shows the order the database
// delivered; afterwards the query stands past its last row. The result set needs a nome column.
QString orderedNames(korva::Query& query)
{
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.field(QStringLiteral("nome")).asString();
    return names.join(QLatin1Char(','));
}

} // namespace

// QObject must stay the first base, as moc requires; the second base supplies the session and host
// that the tests use.
class PesquisaGlobalBasicTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        openScratch(korva::test::ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_pesquisaglobal"));
        host->exec(QStringLiteral("CREATE TABLE cliente (codigo INTEGER, nome TEXT, fornecedor_where TEXT)"));
        // Code order differs from name order, so a sort by name is visible. ALFA and ALFAGAMA
        // share a prefix, which gives the search test two hits.
        host->exec(QStringLiteral("INSERT INTO cliente VALUES (1, 'BETA', 'x'), (2, 'ALFA', 'y'), (3, 'GAMA', 'z'),"
                                  " (4, 'ALFAGAMA', 'w')"));
    }

    void cleanupTestCase() { closeScratch(); }

    void rewrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain statement: ascending appended")
            << QString("select * from t" + CRLF) << "NOME"
            << QString("select * from t" + CRLF + " order by \"NOME\" ASC /* ORDER ASC */");
        // The space before the old clause stays and the new clause brings its own, so each further
        // click adds one space: one, then two, then three in the next row. The trailing line break
        // is dropped.
        QTest::newRow("ascending becomes descending")
            << QString("select * from t" + CRLF + " order by \"NOME\" ASC /* ORDER ASC */" + CRLF) << "NOME"
            << QString("select * from t" + CRLF + "  order by \"NOME\" DESC /* ORDER DESC */");
        QTest::newRow("descending becomes ascending")
            << QString("select * from t" + CRLF + "  order by \"NOME\" DESC /* ORDER DESC */" + CRLF) << "NOME"
            << QString("select * from t" + CRLF + "   order by \"NOME\" ASC /* ORDER ASC */");
        QTest::newRow("another column starts ascending")
            << QString("select * from t order by \"NOME\" ASC /* ORDER ASC */" + CRLF) << "CODIGO"
            << QString("select * from t  order by \"CODIGO\" ASC /* ORDER ASC */");
        // Keywords match in any case and the condition is trimmed: "WHERE   codigo > 1   " becomes
        // " where codigo > 1", and the old ORDER BY nome is replaced.
        QTest::newRow("where kept and trimmed, order replaced")
            << QString("select * from t" + CRLF + "WHERE   codigo > 1   " + CRLF + "ORDER BY nome" + CRLF) << "CODIGO"
            << QString("select * from t" + CRLF + " where codigo > 1 order by \"CODIGO\" ASC /* ORDER ASC */");
        QTest::newRow("where alone") << QString("select * from t where codigo > 1" + CRLF) << "NOME"
                                     << QString(
                                            "select * from t  where codigo > 1 order by \"NOME\" ASC /* ORDER ASC */");
        // A quoted clause without ASC and its marker is taken out and nothing is added, so only
        // the space before it remains.
        QTest::newRow("exactly that order clause: removed")
            << QString("select * from t order by \"NOME\"" + CRLF) << "NOME" << QString("select * from t ");
        QTest::newRow("quote inside the name doubled")
            << QString("select * from t" + CRLF) << "a\"b"
            << QString("select * from t" + CRLF + " order by \"a\"\"b\" ASC /* ORDER ASC */");
        // The first "where" found is the cut, even inside a column name. Everything after it,
        // "from t where x = 1", is carried along as the condition. The rejection test below
        // depends on this.
        QTest::newRow("where inside a name cuts there")
            << QString("select fornecedor_where from t where x = 1" + CRLF) << "NOME"
            << QString("select fornecedor_ where from t where x = 1 order by \"NOME\" ASC /* ORDER ASC */");
    }

    void rewrite()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(GridOrderRewrite::rewrite(text, field), expected);
    }

    void titleClicksCycleAndKeepWhereAndParameters()
    {
        TF_PesquisaGlobal dialog(*session);
        korva::Query& query = *dialog.Query;
        query.setSql({QStringLiteral("select codigo, nome from cliente"), QStringLiteral("where codigo >= :MINIMO")});
        // The bound of 2 leaves out BETA, so the lists below also prove that the parameter value
        // survived each rewrite.
        query.setParamDouble(QStringLiteral("MINIMO"), 2);
        query.open();

        OrdenarGrid(dialog.DBGrid1, 1);
        QVERIFY(query.isOpen());
        // The two statement lines come back as a single entry holding the whole rewritten text.
        QCOMPARE(query.sql().size(), 1);
        QVERIFY(query.sql().first().contains(QStringLiteral(" where codigo >= :MINIMO order by \"nome\" ASC")));
        QCOMPARE(orderedNames(query), QStringLiteral("ALFA,ALFAGAMA,GAMA"));

        OrdenarGrid(dialog.DBGrid1, 1);
        QCOMPARE(orderedNames(query), QStringLiteral("GAMA,ALFAGAMA,ALFA"));
        OrdenarGrid(dialog.DBGrid1, 1);
        QCOMPARE(orderedNames(query), QStringLiteral("ALFA,ALFAGAMA,GAMA"));
        QCOMPARE(query.param(QStringLiteral("MINIMO")).toDouble(), 2.0);
        // A null override cursor means that no busy cursor was left behind by the clicks.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void rejectedRewriteShowsErroNoFiltroAndRecovers()
    {
        TF_PesquisaGlobal dialog(*session);
        korva::Query& query = *dialog.Query;
        // The column fornecedor_where makes the rewrite cut inside the select list, which yields
        // SQL that the database refuses.
        const QStringList statement{QStringLiteral("select nome, fornecedor_where from cliente"),
                                    QStringLiteral("where codigo >= :MINIMO")};
        query.setSql(statement);
        query.setParamDouble(QStringLiteral("MINIMO"), 3);
        query.open();

        QString shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        onModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown = box->text();
                icon = box->icon();
            }
            // Closing happens for whatever window appears, so an unexpected dialog cannot block
            // the test.
            modal->close();
        });
        int reported = 0;
        korva::setExceptionHandler([&](std::exception_ptr) { ++reported; });
        OrdenarGrid(dialog.DBGrid1, 0);
        // The handler refers to a local counter, so it is removed as soon as the click has
        // returned.
        korva::clearExceptionHandler();

        QCOMPARE(shown, QStringLiteral("Erro no filtro!"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(reported, 0); // the action ends silently
        // The original two-entry list is back, not a joined version of it, and the query is open
        // again with its bound of 3: codes 3 and 4.
        QCOMPARE(query.sql(), statement);
        QVERIFY(query.isOpen());
        QCOMPARE(orderedNames(query), QStringLiteral("GAMA,ALFAGAMA"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void openReturnsTheChosenRowAndCancelKeepsResults()
    {
        TF_PesquisaGlobal dialog(*session);
        // Result columns count from 1, so 2 makes Open return nome.
        dialog.ResultField = 2;
        dialog.WordSearch = true;
        dialog.RadioButton2->setChecked(true);
        dialog.Query->setSql(
            {QStringLiteral("select codigo, nome from cliente where nome like :WordSearch order by codigo")});

        QCOMPARE(dialog.GetResults(1), QVariant()); // nothing accepted yet

        onModal([&](QWidget*) {
            // With an empty search box the pattern is a bare "%", which matches every name.
            QCOMPARE(dialog.Query->param(QStringLiteral("WordSearch")).toString(), QStringLiteral("%"));
            dialog.Word_Search->setText(QStringLiteral("  alfa "));
            // Enter in the search panel runs the search and moves on to the list.
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), dialog.DBGrid1);
            // The typed "  alfa " is trimmed, put in upper case and given a trailing "%".
            QCOMPARE(dialog.Query->param(QStringLiteral("WordSearch")).toString(), QStringLiteral("ALFA%"));
            // The model loads rows on demand; fetching them all ensures that row 1 exists before
            // it is selected.
            while (dialog.DataSource1->canFetchMore({}))
                dialog.DataSource1->fetchMore({});
            // Ordered by codigo the hits are ALFA (2) and ALFAGAMA (4), so row 1 is ALFAGAMA.
            dialog.DBGrid1->setCurrentIndex(dialog.DataSource1->index(1, 0));
            dialog.B_OK->click();
        });
        QCOMPARE(dialog.Open(), QVariant(QStringLiteral("ALFAGAMA")));
        // The query is already closed here, so GetResults must answer from values kept when the
        // row was accepted.
        QVERIFY(!dialog.Query->isOpen());
        QCOMPARE(dialog.GetResults(1).toInt(), 4);
        QCOMPARE(dialog.GetResults(2).toString(), QStringLiteral("ALFAGAMA"));
        // Positions outside 1 to 2, the two selected columns, give an invalid QVariant.
        QCOMPARE(dialog.GetResults(0), QVariant());
        QCOMPARE(dialog.GetResults(3), QVariant());

        onModal([&](QWidget*) {
            QCOMPARE(dialog.Word_Search->text(), QString()); // emptied at every show
            dialog.B_Cancela->click();
        });
        // Cancel returns an invalid value but leaves the previously accepted row readable.
        QCOMPARE(dialog.Open(), QVariant());
        QCOMPARE(dialog.GetResults(2).toString(), QStringLiteral("ALFAGAMA"));
    }

    void withoutWordSearchThePanelIsHiddenAndF3Disabled()
    {
        TF_PesquisaGlobal dialog(*session);
        dialog.WordSearch = false;
        dialog.Query->setSql({QStringLiteral("select codigo from cliente order by codigo")});
        // Both flags start with the value that fails the test, so a callback that never ran would
        // be noticed. They are read while the dialog is shown, since a closed dialog's children
        // all report themselves as not visible.
        bool panelVisible = true;
        bool searchEnabled = true;
        onModal([&](QWidget*) {
            panelVisible = dialog.Panel1->isVisible();
            searchEnabled = dialog.Pesquisar1->isEnabled();
            QTest::keyClick(dialog.DBGrid1, Qt::Key_Return); // Enter in the grid accepts
        });
        QCOMPARE(dialog.Open().toInt(), 1);
        QVERIFY(!panelVisible);
        QVERIFY(!searchEnabled);
    }
};

// The widgets need the QApplication that this macro creates; the moc output is included because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(PesquisaGlobalBasicTest)
#include "tst_pesquisaglobal_basic.moc"
