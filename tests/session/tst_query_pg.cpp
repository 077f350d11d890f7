// Query and database component on PostgreSQL: lower-case field names, casts next to parameters,
// statements run while another query still has rows pending, time stamps and the dialect.
#include "core/Errors.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "support/TestDatabases.h"
#include "support/TestSession.h"

#include <QTest>

#include <ctime>

using namespace korva;
using korva::test::ScratchDatabase;

// Runs Query against a live PostgreSQL server, from parameter binding through lazy fetching to
// error reports. initTestCase opens one scratch database and builds one session on its connection,
// and the slots share both, so server-side state such as the time zone outlasts the slot that set
// it. The slots make their own Query objects, and the counts taken from pg_prepared_statements
// hold only if earlier queries took their statements with them when they were destroyed.
class QueryPgTest : public QObject {
    Q_OBJECT

private:
    // The session works on the host's connection, so host is declared first and destroyed last; db
    // only borrows from session and dangles once that is reset.
    std::unique_ptr<ScratchDatabase> host;
    std::unique_ptr<Session> session;
    Database* db = nullptr;

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_POSTGRES();
        // A zone away from UTC, so that a time stamp read as UTC would show.
        qputenv("TZ", "America/Sao_Paulo");
        // qputenv changes only the environment; tzset makes the C library read TZ again before
        // local times are computed.
        tzset();
        host = std::make_unique<ScratchDatabase>(ScratchDatabase::Backend::Postgres, QStringLiteral("tst_query_pg"));
        session = korva::test::adoptedSession(host->connectionName());
        db = &session->database();
    }

    void cleanupTestCase()
    {
        // The session goes first, while the connection it uses still exists.
        session.reset();
        host.reset();
    }

    void parametersCastsAndCase()
    {
        Query q(*session);
        // Only :Valor, :VALOR, :nunca and :1 are parameters here; the look-alikes sit in a
        // literal, a line comment and a block comment. One value set as valor serves both
        // spellings, so 2.5 + 2.5 gives 5.0. nunca is never set and must arrive as null.
        q.setSql({QStringLiteral("SELECT :Valor::numeric + :VALOR AS Total, ':valor' AS Literal,"),
                  QStringLiteral("  :nunca::text IS NULL AS Unset, :1 || 'x' AS Texto -- :valor ?"),
                  QStringLiteral("/* :outro ? */")});
        q.setParamDouble(QStringLiteral("valor"), 2.5);
        q.setParamText(QStringLiteral("1"), QStringLiteral("o'k"));
        q.open();
        // PostgreSQL folds the unquoted alias Total to lower case; fieldName() shows that, while
        // field() finds the column in any case.
        QCOMPARE(q.fieldName(0), QStringLiteral("total"));
        QCOMPARE(q.field("TOTAL").asFloat(), 5.0);
        QCOMPARE(q.field("literal").asString(), QStringLiteral(":valor"));
        QCOMPARE(q.field("UNSET").value().toBool(), true);
        QCOMPARE(q.field("texto").asString(), QStringLiteral("o'kx"));
    }

    // The master/detail report re-runs a detail query for each master row: the master's rows
    // not read yet must survive.
    void statementsWhileRowsArePending()
    {
        Query master(*session);
        master.setSqlText(QStringLiteral("SELECT g AS id FROM generate_series(1, 3000) g ORDER BY g"));
        master.open();
        // Proves that rows are still pending; with all 3000 already fetched, the loop below would
        // test nothing.
        QVERIFY(master.fetchedRowCount() < 3000);
        Query detail(*session);
        detail.setSqlText(QStringLiteral("SELECT :id * 2 AS twice"));
        int rows = 0;
        qint64 sum = 0;
        while (!master.eof()) {
            detail.setParamDouble(QStringLiteral("id"), master.field("ID").asInteger());
            detail.open();
            // Each row adds twice its id, so the total is 2 * (3000 * 3001 / 2) = 3000 * 3001.
            sum += detail.field("twice").asInteger();
            ++rows;
            master.next();
        }
        QCOMPARE(rows, 3000);
        QCOMPARE(sum, qint64(3000) * 3001);

        // Freeing a prepared statement is a statement too.
        auto prepared = std::make_unique<Query>(*session);
        prepared->setSqlText(QStringLiteral("SELECT :x AS x"));
        prepared->open();
        // The loop read master to its end, so it is opened again to have rows pending while the
        // prepared statement is freed.
        master.open();
        prepared.reset();
        master.last();
        QCOMPARE(master.fetchedRowCount(), 3000);
    }

    // The detail query of the report runs thousands of times: one server-side statement, re-executed.
    void preparedStatementIsKept()
    {
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT CAST(:n AS integer) + 1 AS v"));
        for (int i = 0; i < 50; ++i) {
            q.setParamDouble(QStringLiteral("n"), i);
            q.open();
            QCOMPARE(q.field("v").asInteger(), i + 1);
        }
        Query count(*session);
        // The view lists the statements of the asking connection only, so the 1 expected is the
        // statement q has kept through 50 runs.
        count.setSqlText(QStringLiteral("SELECT count(*) AS n FROM pg_prepared_statements"));
        count.open();
        QCOMPARE(count.field("n").asInteger(), 1);
        // A new text must replace the old server-side statement: a leftover would make the count
        // 2.
        q.setSqlText(QStringLiteral("SELECT CAST(:n AS integer) + 2 AS v"));
        q.open();
        count.open();
        QCOMPARE(count.field("n").asInteger(), 1);
    }

    // PostgreSQL settles on a generic plan after five runs of a prepared statement; a query told to
    // plan each open gets a plan for its own values every time, and still leaves one statement behind.
    void planEachOpen()
    {
        const QString text = QStringLiteral("SELECT count(*) AS n FROM generate_series(1, 100) g WHERE g <= CAST(:n AS integer)");
        Query plans(*session);
        // This text contains the pattern it searches for, so the single row expected below also
        // requires that this query is not listed itself.
        plans.setSqlText(QStringLiteral("SELECT generic_plans, custom_plans FROM pg_prepared_statements "
                                        "WHERE statement LIKE '%generate_series(1, 100)%'"));
        for (const bool each : {false, true}) {
            // Declared inside the loop so that the first pass's statement is gone before the
            // second pass counts.
            Query q(*session);
            q.setPlanEachOpen(each);
            q.setSqlText(text);
            for (int i = 0; i < 12; ++i) {
                q.setParamDouble(QStringLiteral("n"), i * 7);
                q.open();
                QCOMPARE(q.field("n").asInteger(), std::min(i * 7, 100));
            }
            plans.open();
            // Rows are fetched lazily, so without this the row count could miss a second match.
            plans.fetchAll();
            QCOMPARE(plans.fetchedRowCount(), 1);
            if (each) {
                QCOMPARE(plans.field("generic_plans").asInteger(), 0);
                // The counters belong to one prepared statement and start at zero with it. After
                // 12 opens a single custom plan means the statement was prepared anew for the last
                // open; a kept one would show more.
                QCOMPARE(plans.field("custom_plans").asInteger(), 1);
            } else {
                QVERIFY(plans.field("generic_plans").asInteger() > 0);
            }
            plans.close();
        }
    }

    void lazyFetch()
    {
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT g FROM generate_series(1, 100000) g"));
        q.open();
        // open() may read one row ahead at most, however large the result.
        QVERIFY(q.fetchedRowCount() <= 1);
        // Rows count from 0, so reaching row 999 takes exactly 1000 fetched rows.
        QVERIFY(q.moveTo(999));
        QCOMPARE(q.fetchedRowCount(), 1000);
        q.last();
        QCOMPARE(q.field(0).asInteger(), 100000);
    }

    void timestampsAreWallClock()
    {
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT TIMESTAMP '2026-12-15 08:30:00' AS d, DATE '2026-01-02' AS only_date"));
        q.open();
        // The expected value is in local time. Read as UTC, 08:30 would turn into 05:30 in this
        // zone.
        QCOMPARE(q.field("D").asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(8, 30)));
        QCOMPARE(q.field("only_date").asDateTime(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
        // As reports show them: the module's short date format.
        QCOMPARE(q.field("D").asString(), QStringLiteral("15/12/2026 08:30:00"));
        // A DATE comes back as midnight, and the text then leaves the time out.
        QCOMPARE(q.field("only_date").asString(), QStringLiteral("02/01/2026"));

        q.setSqlText(db->dialect().serverTimeSql());
        // The server must give its clock in the same zone as TZ above, since the value is compared
        // with local time as it stands. host runs this on the connection that the session uses.
        host->exec(QStringLiteral("SET TIME ZONE 'America/Sao_Paulo'"));
        q.open();
        QVERIFY2(qAbs(q.field("Data").asDateTime().secsTo(QDateTime::currentDateTime())) < 5,
                 qPrintable(q.field("Data").asString()));
    }

    void dialectCallsAndErrors()
    {
        const Dialect& d = db->dialect();
        QCOMPARE(d.name(), QStringLiteral("postgresql"));
        Query q(*session);
        // The argument is pasted into the call as a named parameter, so its value is then set by
        // name, without the colon. The 7 is read back through the getter on the same connection.
        q.setSqlText(d.callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), {":empresa"}));
        q.setParamDouble(QStringLiteral("empresa"), 7);
        q.execSql();
        q.setSqlText(QStringLiteral("SELECT ") + d.functionCallExpr(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA")) + QStringLiteral(" AS EMPRESA"));
        q.open();
        QCOMPARE(q.field("Empresa").asInteger(), 7);

        q.setSqlText(d.currentUserSql());
        q.open();
        QVERIFY(!q.field("USER").asString().isEmpty());

        q.setSqlText(QStringLiteral("SELECT * FROM korva.no_such_table"));
        try {
            q.open();
            QFAIL("open() did not throw");
        } catch (const DatabaseError& e) {
            // Compares the server's own wording, so the server has to report in English.
            QVERIFY2(e.message().contains(QLatin1String("does not exist")), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(QueryPgTest)
#include "tst_query_pg.moc"
