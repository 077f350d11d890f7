// Query and database component, on SQLite (tst_query) and on PostgreSQL (tst_query_pg): parameter
// binding, field access, lazy fetching and navigation on both (the statement rewriting itself, which
// needs no database, is tst_statementrewriter's); on SQLite alone, dates kept
// as text and rows read with SQLite's own calls exactly as Qt's driver reads them; on PostgreSQL alone, lower-case field names, casts next to parameters, statements run while
// another query still has rows pending, kept and re-planned prepared statements, time stamps and the
// dialect.
#include "core/Errors.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "support/ScratchSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>

#include <cmath>
#include <ctime>

using namespace korva;
using korva::test::onPostgres;

namespace {

// Why a value read through Query differs from the one Qt's driver reads (empty when it does not): a
// null reads as an invalid value, anything else with the driver's type and value (NaN equal to NaN).
QByteArray differenceFrom(const QVariant& driver, const QVariant& query)
{
    if (driver.isNull())
        return query.isValid() ? QByteArray("a value where the driver reads null") : QByteArray();
    if (query.metaType() != driver.metaType())
        return QByteArray("type ") + query.metaType().name() + " where the driver reads " + driver.metaType().name();
    const bool bothNaN =
        driver.metaType().id() == QMetaType::Double && std::isnan(driver.toDouble()) && std::isnan(query.toDouble());
    if (!bothNaN && query != driver)
        return "value " + query.toString().toUtf8() + " where the driver reads " + driver.toString().toUtf8();
    return {};
}

} // namespace

class QueryTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT

private:
    Database* db = nullptr;

    void exec(const QString& sql) { host->exec(sql); }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        // A zone away from UTC, so that a time stamp read as UTC would show.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        openScratch(korva::test::testBackend(), QStringLiteral("tst_query_host"));
        db = &session->database();
        exec(QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT, amount REAL, born TEXT)"));
        exec(QStringLiteral("INSERT INTO t VALUES (1, 'um', 1.5, '2026-12-15 08:30:00'), (2, 'dois', NULL, NULL), "
                            "(3, 'três', 7.0, '2026-01-02')"));
    }

    void cleanupTestCase() { closeScratch(); }

    void bindsEveryOccurrenceAndNullForUnset()
    {
        if (onPostgres())
            QSKIP("one untyped parameter used as text and as a number: SQLite only (PostgreSQL needs the cast of "
                  "parametersCastsAndCase)");
        Query q(*session);
        q.setSql({QStringLiteral("SELECT :Valor AS a, :VALOR * 2 AS b, :nunca AS c, :1 AS d"),
                  QStringLiteral("-- a comment with :name and ? in it"),
                  QStringLiteral("/* another: ? */ WHERE ':x' = ':x'")});
        q.setParamDouble(QStringLiteral("valor"), 21);
        q.setParamText(QStringLiteral("1"), QStringLiteral("um"));
        q.open();
        QCOMPARE(q.field("A").asInteger(), 21);
        QCOMPARE(q.field("b").asInteger(), 42);
        QVERIFY(q.field("c").isNull());
        QCOMPARE(q.field("d").asString(), QStringLiteral("um"));
        QCOMPARE(q.paramNames(), (QStringList{"VALOR", "NUNCA", "1"}));

        // Re-running with new values (the prepared statement is kept) sees the new values.
        q.setParamDouble(QStringLiteral("VALOR"), 5);
        q.open();
        QCOMPARE(q.field("b").asInteger(), 10);
    }

    void fieldsAndConversions()
    {
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT id, name AS Nome, amount, born FROM t ORDER BY id"));
        q.open();
        QCOMPARE(q.field("NOME").asString(), QStringLiteral("um"));
        // PostgreSQL folds an unquoted label to lower case; SQLite keeps it as written.
        QCOMPARE(q.field("nome").name(), onPostgres() ? QStringLiteral("nome") : QStringLiteral("Nome"));
        QCOMPARE(q.field("AMOUNT").asFloat(), 1.5);
        QCOMPARE(q.field("born").asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(8, 30)));
        QVERIFY_THROWS_EXCEPTION(ConversionError, q.field("amount").asInteger());
        QVERIFY_THROWS_EXCEPTION(ConversionError, q.field("Nome").asInteger());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.field("missing"));
        q.next();
        QVERIFY(q.field("amount").isNull());
        QCOMPARE(q.field("amount").asFloat(), 0.0);
        QCOMPARE(q.field("amount").asInteger(), 0);
        QCOMPARE(q.field("amount").asString(), QString());
        QVERIFY(!q.field("born").asDateTime().isValid());
        QVERIFY(!q.field("amount").value().isValid());
        q.next();
        QCOMPARE(q.field("amount").asInteger(), 7);
        QCOMPARE(q.field("born").asDateTime(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));

        // Local edits change the kept copy only.
        q.setLocalValue(0, 1, QStringLiteral("editado"));
        QCOMPARE(q.valueAt(0, 1).toString(), QStringLiteral("editado"));
        Query again(*session);
        again.setSqlText(QStringLiteral("SELECT name FROM t WHERE id = 1"));
        again.open();
        QCOMPARE(again.field(0).asString(), QStringLiteral("um"));
    }

    // The embedded database keeps dates as text: a column declared as a date or timestamp must still
    // reach grids, reports and exports as a date, in the module's short date format.
    void declaredDatesReadAsDates()
    {
        if (onPostgres())
            QSKIP("dates kept as text: SQLite only");
        exec(QStringLiteral("CREATE TABLE dated (stamp TIMESTAMP, day DATE, note TEXT)"));
        exec(QStringLiteral("INSERT INTO dated VALUES ('2026-03-07 10:20:30', '2026-03-07', '2026-03-07'), "
                            "('amanhã', NULL, NULL)"));
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT x.* FROM (SELECT d.*, 1 AS n FROM dated d) x"));
        q.open();
        QCOMPARE(q.field("stamp").dataType(), QMetaType::QDateTime);
        QCOMPARE(q.field("day").dataType(), QMetaType::QDate);
        QCOMPARE(q.field("note").dataType(), QMetaType::QString);
        QCOMPARE(q.field("stamp").value(), QVariant(QDateTime(QDate(2026, 3, 7), QTime(10, 20, 30))));
        QCOMPARE(q.field("stamp").asString(), QStringLiteral("07/03/2026 10:20:30"));
        QCOMPARE(q.field("day").asString(), QStringLiteral("07/03/2026"));
        QCOMPARE(q.field("note").asString(), QStringLiteral("2026-03-07"));
        // Text that is no date is kept as it was written.
        q.next();
        QCOMPARE(q.field("stamp").asString(), QStringLiteral("amanhã"));
        QVERIFY(q.field("day").isNull());
        q.releaseStatement();
        exec(QStringLiteral("DROP TABLE dated"));
    }

    void integerRange_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("over") << "2147483648" << false << 0;
        QTest::newRow("whole real") << "12.0" << true << 12;
        QTest::newRow("fraction") << "12.5" << false << 0;
        QTest::newRow("numeric text") << "' 42 '" << true << 42;
        QTest::newRow("text") << "'abc'" << false << 0;
    }

    void integerRange()
    {
        QFETCH(QString, expr);
        QFETCH(bool, valid);
        QFETCH(int, value);
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT %1 AS v").arg(expr));
        q.open();
        if (valid)
            QCOMPARE(q.field("v").asInteger(), value);
        else
            QVERIFY_THROWS_EXCEPTION(ConversionError, q.field("v").asInteger());
    }

    void navigation()
    {
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT id FROM t WHERE id > :min ORDER BY id"));
        q.setParamDouble(QStringLiteral("min"), 0);
        q.open();
        QVERIFY(q.bof());
        QVERIFY(!q.eof());
        QVERIFY(!q.isEmpty());
        QList<int> seen;
        while (!q.eof()) {
            seen << q.field("id").asInteger();
            q.next();
        }
        QCOMPARE(seen, (QList<int>{1, 2, 3}));
        QCOMPARE(q.field("id").asInteger(), 3); // stays on the last row
        q.prior();
        QCOMPARE(q.field("id").asInteger(), 2);
        QVERIFY(!q.eof());
        q.first();
        QVERIFY(q.bof());
        q.prior();
        QVERIFY(q.bof());
        QCOMPARE(q.recNo(), 0);
        QVERIFY(!q.moveTo(7));
        QVERIFY(q.eof());
        QVERIFY(q.moveTo(1));
        QCOMPARE(q.field("id").asInteger(), 2);

        q.setParamDouble(QStringLiteral("min"), 99);
        q.open();
        QVERIFY(q.isEmpty());
        QVERIFY(q.eof());
        QVERIFY(q.bof());
        QCOMPARE(q.recNo(), -1);
        QCOMPARE(q.field("id").asString(), QString());
        q.next();
        QVERIFY(q.eof());
    }

    // open() must not read a large result whole; rows come as the caller moves or asks for more.
    void lazyFetch()
    {
        Query q(*session);
        if (onPostgres())
            q.setSqlText(QStringLiteral("SELECT g FROM generate_series(1, 100000) g"));
        else
            q.setSql(
                {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"),
                 QStringLiteral("SELECT i FROM n")});
        q.open();
        QVERIFY(q.fetchedRowCount() <= 1);
        QVERIFY(q.canFetchMore());
        QList<int> signalled;
        connect(&q, &Query::rowsFetched, this, [&](int first, int last) { signalled << first << last; });
        QCOMPARE(q.fetchMore(99), 99);
        QCOMPARE(signalled, (QList<int>{1, 99}));
        QVERIFY(q.moveTo(149));
        QCOMPARE(q.fetchedRowCount(), 150);
        QCOMPARE(q.field(0).asInteger(), 150);
        QVERIFY(q.moveTo(999));
        QCOMPARE(q.fetchedRowCount(), 1000);
        q.last();
        QVERIFY(!q.canFetchMore());
        QCOMPARE(q.fetchedRowCount(), 100000);
        QCOMPARE(q.field(0).asInteger(), 100000);
        QVERIFY(q.eof());
    }

    // Walking a large result once must not keep the rows already passed.
    void unidirectionalKeepsOnlyRowsAhead()
    {
        Query q(*session);
        q.setUnidirectional(true);
        q.setSql({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"),
                  QStringLiteral("SELECT i FROM n")});
        q.open();
        long long sum = 0;
        for (q.first(); !q.eof(); q.next()) {
            sum += q.field(0).asInteger();
            QVERIFY(q.fetchedRowCount() - q.recNo() <= 1);
        }
        QCOMPARE(sum, 5000LL * 5001 / 2);
        QCOMPARE(q.valueAt(0, 0), QVariant()); // passed rows are gone
        QVERIFY(!q.moveTo(10));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.first());
        q.close();
        q.open(); // a new run starts at the first row again
        QCOMPARE(q.field(0).asInteger(), 1);
    }

    void openErrorsCarryTheDriverText()
    {
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT * FROM no_such_table"));
        try {
            q.open();
            QFAIL("open() did not throw");
        } catch (const DatabaseError& e) {
            const QLatin1String driverText =
                onPostgres() ? QLatin1String("does not exist") : QLatin1String("no such table");
            QVERIFY2(e.message().contains(driverText), qPrintable(e.message()));
        }
        QVERIFY(!q.isOpen());
    }

    void execSqlAndCloseDataSets()
    {
        Query insert(*session);
        insert.setSqlText(QStringLiteral("INSERT INTO t (id, name) VALUES (:id, :name)"));
        insert.setParamDouble(QStringLiteral("id"), 10);
        insert.setParamText(QStringLiteral("name"), QStringLiteral("dez"));
        insert.execSql();

        Query a(*session);
        a.setSqlText(QStringLiteral("SELECT name FROM t WHERE id = 10"));
        a.open();
        QCOMPARE(a.field("name").asString(), QStringLiteral("dez"));
        Query b(*session);
        b.setSqlText(QStringLiteral("SELECT 1"));
        b.open();
        bool closedSignal = false;
        connect(&a, &Query::closed, this, [&] { closedSignal = true; });

        session->database().closeDataSets();
        QVERIFY(!a.isOpen());
        QVERIFY(!b.isOpen());
        QVERIFY(closedSignal);
        QVERIFY(a.eof());
        // A closed query can be opened again.
        a.open();
        QCOMPARE(a.field("name").asString(), QStringLiteral("dez"));
        exec(QStringLiteral("DELETE FROM t WHERE id = 10"));
    }

    void parametersCastsAndCase()
    {
        if (!onPostgres())
            QSKIP("casts and lower-case labels: PostgreSQL only");
        Query q(*session);
        q.setSql({QStringLiteral("SELECT :Valor::numeric + :VALOR AS Total, ':valor' AS Literal,"),
                  QStringLiteral("  :nunca::text IS NULL AS Unset, :1 || 'x' AS Texto -- :valor ?"),
                  QStringLiteral("/* :outro ? */")});
        q.setParamDouble(QStringLiteral("valor"), 2.5);
        q.setParamText(QStringLiteral("1"), QStringLiteral("o'k"));
        q.open();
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
        if (!onPostgres())
            QSKIP("server cursors with rows pending: PostgreSQL only");
        Query master(*session);
        master.setSqlText(QStringLiteral("SELECT g AS id FROM generate_series(1, 3000) g ORDER BY g"));
        master.open();
        QVERIFY(master.fetchedRowCount() < 3000);
        Query detail(*session);
        detail.setSqlText(QStringLiteral("SELECT :id * 2 AS twice"));
        int rows = 0;
        qint64 sum = 0;
        while (!master.eof()) {
            detail.setParamDouble(QStringLiteral("id"), master.field("ID").asInteger());
            detail.open();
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
        master.open();
        prepared.reset();
        master.last();
        QCOMPARE(master.fetchedRowCount(), 3000);
    }

    // The detail query of the report runs thousands of times: one server-side statement, re-executed.
    void preparedStatementIsKept()
    {
        if (!onPostgres())
            QSKIP("server-side prepared statements: PostgreSQL only");
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT CAST(:n AS integer) + 1 AS v"));
        for (int i = 0; i < 50; ++i) {
            q.setParamDouble(QStringLiteral("n"), i);
            q.open();
            QCOMPARE(q.field("v").asInteger(), i + 1);
        }
        Query count(*session);
        count.setSqlText(QStringLiteral("SELECT count(*) AS n FROM pg_prepared_statements"));
        count.open();
        QCOMPARE(count.field("n").asInteger(), 1);
        q.setSqlText(QStringLiteral("SELECT CAST(:n AS integer) + 2 AS v"));
        q.open();
        count.open();
        QCOMPARE(count.field("n").asInteger(), 1);
    }

    // PostgreSQL settles on a generic plan after five runs of a prepared statement; a query told to
    // plan each open gets a plan for its own values every time, and still leaves one statement behind.
    void planEachOpen()
    {
        if (!onPostgres())
            QSKIP("server plan choice: PostgreSQL only");
        const QString text =
            QStringLiteral("SELECT count(*) AS n FROM generate_series(1, 100) g WHERE g <= CAST(:n AS integer)");
        Query plans(*session);
        plans.setSqlText(QStringLiteral("SELECT generic_plans, custom_plans FROM pg_prepared_statements "
                                        "WHERE statement LIKE '%generate_series(1, 100)%'"));
        for (const bool each : {false, true}) {
            Query q(*session);
            q.setPlanEachOpen(each);
            q.setSqlText(text);
            for (int i = 0; i < 12; ++i) {
                q.setParamDouble(QStringLiteral("n"), i * 7);
                q.open();
                QCOMPARE(q.field("n").asInteger(), std::min(i * 7, 100));
            }
            plans.open();
            plans.fetchAll();
            QCOMPARE(plans.fetchedRowCount(), 1);
            if (each) {
                QCOMPARE(plans.field("generic_plans").asInteger(), 0);
                QCOMPARE(plans.field("custom_plans").asInteger(), 1);
            } else {
                QVERIFY(plans.field("generic_plans").asInteger() > 0);
            }
            plans.close();
        }
    }

    void timestampsAreWallClock()
    {
        if (!onPostgres())
            QSKIP("time stamp types and server time zone: PostgreSQL only");
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT TIMESTAMP '2026-12-15 08:30:00' AS d, DATE '2026-01-02' AS only_date"));
        q.open();
        QCOMPARE(q.field("D").asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(8, 30)));
        QCOMPARE(q.field("only_date").asDateTime(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
        // As reports show them: the module's short date format.
        QCOMPARE(q.field("D").asString(), QStringLiteral("15/12/2026 08:30:00"));
        QCOMPARE(q.field("only_date").asString(), QStringLiteral("02/01/2026"));

        q.setSqlText(db->dialect().serverTimeSql());
        host->exec(QStringLiteral("SET TIME ZONE 'America/Sao_Paulo'"));
        q.open();
        QVERIFY2(qAbs(q.field("Data").asDateTime().secsTo(QDateTime::currentDateTime())) < 5,
                 qPrintable(q.field("Data").asString()));
    }

    // On SQLite the module reads rows with SQLite's own calls rather than through Qt's driver: every
    // column type, value and null must come out as the driver gives them, whatever the declaration.
    void readsAsTheDriverReads_data()
    {
        QTest::addColumn<QString>("select");
        QTest::newRow("declared columns") << "SELECT * FROM typed ORDER BY k";
        QTest::newRow("expressions") << "SELECT k + 1 AS i, k * 0.5 AS r, 'x' || k AS t, x'00ff' AS b, NULL AS n "
                                        "FROM typed ORDER BY k";
        QTest::newRow("first row null") << "SELECT n FROM typed ORDER BY k DESC";
        QTest::newRow("no rows") << "SELECT k, k + 1 AS e FROM typed WHERE 0";
        QTest::newRow("repeated and changing texts") << "SELECT a.s, b.s AS s2 FROM typed a, typed b ORDER BY a.k, b.k";
    }

    void readsAsTheDriverReads()
    {
        if (onPostgres())
            QSKIP("SQLite's own calls: SQLite only");
        QFETCH(QString, select);
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS typed (k INTEGER, i INT, d DOUBLE, dp DOUBLE PRECISION, "
                            "nm NUMERIC(10,2), bo BOOLEAN, bl BLOB, s TEXT, v VARCHAR(20), big BIGINT, n, u)"));
        exec(QStringLiteral("DELETE FROM typed"));
        exec(QStringLiteral(
            "INSERT INTO typed VALUES (1, 7, 1.25, 2.5, 3.75, 1, x'0102', 'ação', 'abc', 9007199254740993, NULL, 'x'), "
            "(2, '8', 'texto', 4, '5.5', 0, 'não blob', '', 'abd', -1, 3, 4.5), "
            "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'n', x'')"));

        QSqlQuery driver(host->db());
        driver.setForwardOnly(true);
        QVERIFY2(driver.exec(select), qPrintable(driver.lastError().text()));
        Query q(*session);
        q.setSqlText(select);
        q.open();
        const QSqlRecord record = driver.record();
        QCOMPARE(q.fieldCount(), record.count());
        for (int c = 0; c < record.count(); ++c) {
            QCOMPARE(q.fieldName(c), record.fieldName(c));
            QCOMPARE(int(q.fieldType(c)), record.field(c).metaType().id());
        }
        int rows = 0;
        for (; driver.next(); ++rows, q.next()) {
            QVERIFY(!q.eof());
            for (int c = 0; c < record.count(); ++c) {
                const QByteArray difference = differenceFrom(driver.value(c), q.valueAt(q.recNo(), c));
                const QByteArray where = QByteArray::number(rows) + ":" + record.fieldName(c).toUtf8();
                QVERIFY2(difference.isEmpty(), (where + ": " + difference).constData());
            }
        }
        QVERIFY(q.eof());
        QCOMPARE(q.fetchedRowCount(), rows);
    }

    void bindsAsTheDriverBinds_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << QVariant(-7);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("double") << QVariant(2.5);
        QTest::newRow("long long") << QVariant(qlonglong(1) << 53);
        QTest::newRow("unsigned") << QVariant(4000000000u);
        QTest::newRow("text") << QVariant(QStringLiteral("ação 'x'"));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("bytes") << QVariant(QByteArray("\0a\xff", 3));
        QTest::newRow("date") << QVariant(QDate(2026, 12, 18));
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7, 12)));
        QTest::newRow("time") << QVariant(QTime(23, 59, 58));
        QTest::newRow("invalid date") << QVariant(QDate());
        QTest::newRow("null") << QVariant();
    }

    void bindsAsTheDriverBinds()
    {
        if (onPostgres())
            QSKIP("SQLite's own calls: SQLite only");
        QFETCH(QVariant, value);
        QSqlQuery driver(host->db());
        QVERIFY(driver.prepare(QStringLiteral("SELECT typeof(?), ?")));
        driver.addBindValue(value);
        driver.addBindValue(value);
        QVERIFY2(driver.exec() && driver.next(), qPrintable(driver.lastError().text()));
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT typeof(:v) AS t, :v AS v"));
        q.setParam(QStringLiteral("v"), value);
        q.open();
        QCOMPARE(q.field("t").asString(), driver.value(0).toString());
        QCOMPARE(q.field("v").value(), driver.value(1).isNull() ? QVariant() : driver.value(1));
    }

    void sqliteFailuresAreNamedAndLetGo()
    {
        if (onPostgres())
            QSKIP("SQLite's own calls: SQLite only");
        // A failure on a later row is a failure, never the end of the rows.
        Query q(*session);
        q.setSqlText(QStringLiteral("SELECT abs(x) AS a FROM (SELECT 1 AS x UNION ALL SELECT 2 "
                                    "UNION ALL SELECT -9223372036854775807 - 1)"));
        q.open();
        q.next();
        QCOMPARE(q.field("a").asInteger(), 2);
        try {
            q.next();
            QFAIL("the failing row was taken for the end");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QLatin1String("integer overflow")), qPrintable(e.message()));
        }
        q.close();

        // Two statements in one text are refused, and neither runs.
        q.setSqlText(QStringLiteral("INSERT INTO t (id) VALUES (99); DELETE FROM t"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.execSql());
        Query count(*session);
        count.setSqlText(QStringLiteral("SELECT COUNT(*) AS n, SUM(id = 99) AS mine FROM t"));
        count.open();
        QCOMPARE(count.field("n").asInteger(), 3);
        QCOMPARE(count.field("mine").asInteger(), 0);
        count.close();

        // A statement is kept for the next run only until the event loop runs with its rows read or
        // dropped: then the host can close its connection (SQLite refuses while a statement is compiled
        // on it), and a statement still being read stays.
        const auto pending = [this] {
            int n = 0;
            const QVariant handle = host->db().driver()->handle();
            sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
            for (sqlite3_stmt* s = sqlite3_next_stmt(connection, nullptr); s; s = sqlite3_next_stmt(connection, s)) {
                if (QByteArray(sqlite3_sql(s)).contains("probe"))
                    ++n;
            }
            return n;
        };
        Query probe(*session);
        probe.setSqlText(QStringLiteral("SELECT id, 'probe' AS p FROM t WHERE id >= :from ORDER BY id"));
        probe.setParamDouble(QStringLiteral("from"), 1);
        probe.open();
        QCoreApplication::processEvents();
        QCOMPARE(pending(), 1); // rows still to read
        probe.last();
        QVERIFY(probe.isOpen());
        QCOMPARE(pending(), 1); // kept for another run
        probe.setParamDouble(QStringLiteral("from"), 3);
        probe.open(); // reused, with the new value
        QCOMPARE(probe.field("id").asInteger(), 3);
        probe.next();
        QVERIFY(probe.eof());
        QCoreApplication::processEvents();
        QCOMPARE(pending(), 0); // read to the end, still open
        QVERIFY(probe.isOpen());
        probe.setParamDouble(QStringLiteral("from"), 1);
        probe.open();
        QCOMPARE(probe.field("id").asInteger(), 1);
        probe.close();
        QCoreApplication::processEvents();
        QCOMPARE(pending(), 0); // closed early

        // A kept statement whose table changed meanwhile gives the table's columns as they are now.
        exec(QStringLiteral("CREATE TABLE grows (a INTEGER)"));
        exec(QStringLiteral("INSERT INTO grows VALUES (1)"));
        Query grows(*session);
        grows.setSqlText(QStringLiteral("SELECT * FROM grows"));
        grows.open();
        QCOMPARE(grows.fieldCount(), 1);
        grows.close();
        exec(QStringLiteral("ALTER TABLE grows ADD COLUMN b TEXT DEFAULT 'novo'"));
        grows.open();
        QCOMPARE(grows.fieldCount(), 2);
        QCOMPARE(grows.field("b").asString(), QStringLiteral("novo"));
        grows.releaseStatement();
        exec(QStringLiteral("DROP TABLE grows"));
    }

    // A statement sent ahead: the open() of the same statement and values takes its result, with the
    // values the driver gives; a column the driver reads in a way of its own runs it again.
    void sentAheadReadsAsTheDriverReads_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("statements"); // sent to the server: 1 when the rows sent ahead are taken
        const QString typed = QStringLiteral(
            "SELECT g::int2 AS s, g AS i, g::int8 * 3000000000 AS b, -g::int8 AS nb, g / 4.0::float8 AS d, "
            "g::float4 / 3 AS f, 'ação ' || g AS t, g::varchar(5) AS v, g::char(3) AS c, g % 2 = 0 AS bo, "
            "CASE WHEN g = 2 THEN NULL ELSE g END AS n, 'NaN'::float8 AS nan, '-Infinity'::float8 AS ninf, "
            "md5(g::text)::uuid AS u, json_build_object('g', g) AS j, NULL AS nothing "
            "FROM generate_series(1, 3) g WHERE g <= :limite ORDER BY g");
        QTest::newRow("integers, floats, texts, booleans") << typed << 3 << 1;
        QTest::newRow("no rows") << typed << 0 << 1;
        QTest::newRow("numeric, dates and bytes: run again") << QStringLiteral(
            "SELECT 1.5::numeric AS nm, DATE '2026-12-15' AS d, TIMESTAMP '2026-12-15 08:30:00' AS ts, "
            "'\\x0102'::bytea AS by FROM generate_series(1, :limite) g")
                                                             << 2 << 2;
    }

    void sentAheadReadsAsTheDriverReads()
    {
        QFETCH(QString, select);
        QFETCH(int, limit);
        QFETCH(int, statements);
        Query q(*session);
        q.setSqlText(select);
        q.setParamDouble(QStringLiteral("limite"), limit);
        if (!onPostgres()) {
            // The embedded database runs a statement only as its rows are read.
            QVERIFY(!q.sendAhead());
            QVERIFY(!q.hasAhead());
            return;
        }
        QSqlQuery driver(host->db());
        driver.setForwardOnly(true);
        QVERIFY2(driver.exec(QString(select).replace(QLatin1String(":limite"), QString::number(limit))),
                 qPrintable(driver.lastError().text()));
        const QSqlRecord record = driver.record();
        std::vector<std::vector<QVariant>> expected;
        while (driver.next()) {
            expected.emplace_back();
            for (int c = 0; c < record.count(); ++c)
                expected.back().push_back(driver.value(c));
        }
        driver.finish();

        int sent = 0;
        session->setStatementHook([&](const QString&) { ++sent; });
        QVERIFY(q.sendAhead());
        q.open();
        session->setStatementHook(nullptr);
        QCOMPARE(sent, statements);
        QCOMPARE(q.fieldCount(), record.count());
        for (int c = 0; c < record.count(); ++c) {
            QCOMPARE(q.fieldName(c), record.fieldName(c));
            QCOMPARE(int(q.fieldType(c)), record.field(c).metaType().id());
        }
        int row = 0;
        for (; !q.eof(); q.next(), ++row) {
            QVERIFY(row < int(expected.size()));
            for (int c = 0; c < record.count(); ++c) {
                const QByteArray difference = differenceFrom(expected[size_t(row)][size_t(c)], q.valueAt(q.recNo(), c));
                const QByteArray where = QByteArray::number(row) + ":" + record.fieldName(c).toUtf8();
                QVERIFY2(difference.isEmpty(), (where + ": " + difference).constData());
            }
        }
        QCOMPARE(row, int(expected.size()));
    }

    // Whatever runs on the connection between the send and the open, the open gives the rows of its own
    // statement and values, and a failure reads as it would without the send.
    void sentAheadMeetsOtherStatements()
    {
        if (!onPostgres())
            QSKIP("a statement running at the server while the caller goes on: PostgreSQL only");
        const auto count = [](Query& q) {
            int rows = 0;
            for (; !q.eof(); q.next())
                ++rows;
            return rows;
        };
        Query ahead(*session);
        ahead.setSqlText(QStringLiteral("SELECT g AS i FROM generate_series(1, :n) g ORDER BY g"));
        Query other(*session);
        other.setSqlText(QStringLiteral("SELECT 42 AS x"));

        // Another query of the module: the result sent ahead is read first and kept.
        ahead.setParamDouble(QStringLiteral("n"), 3);
        QVERIFY(ahead.sendAhead());
        other.open();
        QCOMPARE(other.field("x").asInteger(), 42);
        ahead.open();
        QCOMPARE(count(ahead), 3);

        // Other values: run again with them.
        QVERIFY(ahead.sendAhead());
        ahead.setParamDouble(QStringLiteral("n"), 5);
        ahead.open();
        QCOMPARE(count(ahead), 5);

        // A statement of the host's own, which drops the result sent ahead: run again.
        ahead.setParamDouble(QStringLiteral("n"), 4);
        QVERIFY(ahead.sendAhead());
        {
            QSqlQuery hostQuery(host->db());
            QVERIFY(hostQuery.exec(QStringLiteral("SELECT 1")) && hostQuery.next());
            QCOMPARE(hostQuery.value(0).toInt(), 1);
        }
        ahead.open();
        QCOMPARE(count(ahead), 4);

        // A failing statement fails as it does when run at open().
        ahead.setSqlText(QStringLiteral("SELECT 1 / (g - 2) AS x FROM generate_series(1, :n) g"));
        QString direct;
        try {
            ahead.open();
        } catch (const DatabaseError& e) {
            direct = e.message();
        }
        QVERIFY(direct.contains(QLatin1String("division by zero")));
        QVERIFY(ahead.sendAhead());
        QString sentFirst;
        try {
            ahead.open();
        } catch (const DatabaseError& e) {
            sentFirst = e.message();
        }
        QCOMPARE(sentFirst, direct);
        other.open();
        QCOMPARE(other.field("x").asInteger(), 42);

        // Dropped unread: stopped at the server when alone in its transaction (no wait for it)...
        ahead.setSqlText(QStringLiteral("SELECT pg_sleep(20) AS s"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(ahead.sendAhead());
        ahead.dropAhead();
        QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()).constData());
        other.open();
        QCOMPARE(other.field("x").asInteger(), 42);
        // ...and left to end inside a transaction of the host's, which stays usable.
        other.close();
        QVERIFY(host->db().transaction());
        ahead.setSqlText(QStringLiteral("SELECT pg_sleep(0.2) AS s"));
        QVERIFY(ahead.sendAhead());
        ahead.dropAhead();
        other.open();
        QCOMPARE(other.field("x").asInteger(), 42);
        QVERIFY2(host->db().commit(), qPrintable(host->db().lastError().text()));
    }

    void dialectCallsAndErrors()
    {
        if (!onPostgres())
            QSKIP("the PostgreSQL dialect: PostgreSQL only");
        const Dialect& d = db->dialect();
        QCOMPARE(d.name(), QStringLiteral("postgresql"));
        Query q(*session);
        q.setSqlText(d.callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), {":empresa"}));
        q.setParamDouble(QStringLiteral("empresa"), 7);
        q.execSql();
        q.setSqlText(QStringLiteral("SELECT ") + d.functionCallExpr(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"))
                     + QStringLiteral(" AS EMPRESA"));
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
            QVERIFY2(e.message().contains(QLatin1String("does not exist")), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(QueryTest)
#include "tst_query.moc"
