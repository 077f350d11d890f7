// The lookups on PostgreSQL: the inline view needs its alias, column labels fold to lower case
// unless quoted, Upper() needs text, and the situation line continues the WHERE after the marker.
#include "LookupTestSupport.h"

#include "lookup/QueryTableModel.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "core/Errors.h"
#include "session/ExceptionHook.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/TestDatabases.h"
#include "support/TestSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace korva;
using korva::test::ScratchDatabase;
using lookup_test::whenShown;

// Drives the dialogs against a scratch PostgreSQL table. Each test registers its user actions with
// whenShown and then calls Open(), which returns once those actions have accepted a row. Values
// seen while the dialog is up are copied into locals and compared after Open() has returned.
class Pesquisa5ReportPgTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchDatabase> host;
    // Works over the connection of host, so it is created after host and must be released before
    // it.
    std::unique_ptr<korva::Session> session;
    // Messages of exceptions that reached the installed handler. The tests expect it empty, since
    // a failure inside a dialog would otherwise pass unnoticed.
    QStringList handled;

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_POSTGRES();
        host = std::make_unique<ScratchDatabase>(ScratchDatabase::Backend::Postgres, QStringLiteral("tst_pesquisa5report_pg"));
        host->exec(QStringLiteral("CREATE TABLE almox5 (codigo INTEGER, nome VARCHAR(40), ativo INTEGER)"));
        // Codes 1, 2 and 4 are active, 3 and 5 are not, which gives the row counts 3 and 5
        // expected by the warehouse test.
        host->exec(QStringLiteral("INSERT INTO almox5 VALUES (1, 'Central', 1), (2, 'Congelados', 1), "
                                  "(3, 'Antigo', 0), (4, 'Resfriados', 1), (5, 'Desativado', 0)"));
        session = korva::test::adoptedSession(host->connectionName());
        setExceptionHandler([this](std::exception_ptr e) { handled << exceptionMessage(e); });
    }
    void cleanupTestCase()
    {
        // The handler captures this, so it is removed before the fixture is taken down.
        clearExceptionHandler();
        session.reset();
        host.reset();
    }

    // The warehouse lookup: a search on the numeric code column, then the inactive rows.
    void warehouseLookup()
    {
        TF_PesquisaGlobal5Report dlg(*session);
        QStringList columns;
        int activeRows = -1, bothRows = -1;
        whenShown(&dlg, [&] {
            // Lets pending events run, so that the grid is laid out and filled before its rows are
            // counted.
            QTest::qWait(30);
            for (int i = 0; i < dlg.ComboBox1->count(); ++i)
                columns << dlg.ComboBox1->itemText(i);
            activeRows = dlg.model->rowCount();
            // Has to come before the search: code 3 is an inactive row, so it can be found once
            // the inactive rows are included.
            dlg.chkInativos->click();
            bothRows = dlg.model->rowCount();
            dlg.ComboBox1->setCurrentIndex(0); // the integer code column
            dlg.ComboBox2->setCurrentText(QStringLiteral("="));
            dlg.Word_Search->setText(QStringLiteral("3"));
            QTest::keyClick(dlg.Word_Search, Qt::Key_Return); // one row: accepted
        });
        dlg.parametrosPesquisa.Sql =
            QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\", ativo FROM almox5 ORDER BY codigo");
        const std::optional<QStringList> result = dlg.Open();
        QCOMPARE(handled, QStringList{});
        // The statement also selects ativo. It is not offered as a search column, yet it still
        // comes back as the last value of the accepted row.
        QCOMPARE(columns, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
        QCOMPARE(activeRows, 3);
        QCOMPARE(bothRows, 5);
        QVERIFY(result.has_value());
        QCOMPARE(*result, (QStringList{QStringLiteral("3"), QStringLiteral("Antigo"), QStringLiteral("0")}));
    }

    // TF_PesquisaGlobal5 and 2 on PostgreSQL: wrapped statement with its alias, a case-folded search
    // over an unquoted (lower-case) label, title ordering on an integer column.
    void singlePickDialogs()
    {
        const QString sql = QStringLiteral("SELECT codigo, nome FROM almox5");
        TF_PesquisaGlobal5 dlg5(*session);
        whenShown(&dlg5, [&] {
            // PostgreSQL's LIKE is case-sensitive, so "resf" finds 'Resfriados' through the case
            // folding. The single match closes the dialog and yields code 4.
            dlg5.Word_Search->setText(QStringLiteral("resf"));
            QTest::keyClick(dlg5.Word_Search, Qt::Key_F3);
        });
        // The positions count from one: 1 returns codigo, 2 searches nome. The blanks around the
        // sort label must be trimmed before it is quoted, or no column would match.
        QCOMPARE(dlg5.Open(sql, 1, 2, 1, pgWordSearch, QStringLiteral(" codigo ")).toInt(), 4);

        TF_PesquisaGlobal2 dlg2(*session);
        QString firstAfterOrder;
        whenShown(&dlg2, [&] {
            dlg2.Word_Search->setText(QStringLiteral("o"));
            QTest::keyClick(dlg2.Word_Search, Qt::Key_Return);
            // The title index counts from zero, so 1 is nome. Of the four names containing "o",
            // Antigo sorts first, and Return in the grid then picks it.
            dlg2.DBGrid1TitleClick(1);
            firstAfterOrder = dlg2.model->index(0, 1).data().toString();
            QTest::keyClick(dlg2.DBGrid1, Qt::Key_Return);
        });
        QCOMPARE(dlg2.Open(sql, 2, 2, 1, pgWordSearch).toString(), QStringLiteral("Antigo"));
        QCOMPARE(firstAfterOrder, QStringLiteral("Antigo"));
        QCOMPARE(handled, QStringList{});
    }
};

QTEST_MAIN(Pesquisa5ReportPgTest)
#include "tst_pesquisa5report_pg.moc"
