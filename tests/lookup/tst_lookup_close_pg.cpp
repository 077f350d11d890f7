// Closing a lookup over a large result on PostgreSQL: the driver used to leave the unread rows pending,
// and the next statement on the connection read them all first (0.6 s after a million rows).
#include "forms/QueryTableModel.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/ScratchSession.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

using korva::test::ScratchDatabase;

namespace {

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The statement numbers the rows it has produced in a sequence, which no rollback undoes, so the
// sequence tells how far the server got. The set-returning function in the select list produces its
// rows one at a time as they are sent.
const QString CountedRows = QStringLiteral("SELECT s.i AS codigo, nextval('tst_close_rows') AS produced\n"
                                           "FROM (SELECT generate_series(1, :ROWS) AS i) s");

qlonglong produced(const ScratchDatabase& host)
{
    QSqlQuery q(host.db());
    if (!q.exec(QStringLiteral("SELECT last_value FROM tst_close_rows")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace

class LookupClosePgTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT

    struct Costs {
        double openMs = 0;
        double closeMs = 0;
        double nextMs = 0;
        qlonglong produced = 0;
        int nextValue = 0;
    };

    // Opens a lookup list over `rows` rows, lets the view read its first screenful, closes it and runs
    // the next statement on the connection.
    Costs openCloseNext(int rows)
    {
        host->exec(QStringLiteral("ALTER SEQUENCE tst_close_rows RESTART"));
        Costs costs;
        korva::Query query(*session);
        korva::QueryTableModel model(&query);
        query.setSql(CountedRows.split(QLatin1Char('\n')));
        query.setParamDouble(QStringLiteral("ROWS"), rows);
        QElapsedTimer t;
        t.start();
        query.open();
        model.fetchMore({});
        costs.openMs = msSince(t);
        t.restart();
        query.close();
        costs.closeMs = msSince(t);
        t.restart();
        korva::Query next(*session);
        next.setSqlText(QStringLiteral("SELECT 1 AS one"));
        next.open();
        costs.nextMs = msSince(t);
        costs.nextValue = next.field(0).asInteger();
        costs.produced = produced(*host);
        qInfo("%7d rows: open %.1f ms, close %.1f ms, next statement %.1f ms, rows produced %lld", rows, costs.openMs,
              costs.closeMs, costs.nextMs, costs.produced);
        return costs;
    }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_POSTGRES();
        openScratch(ScratchDatabase::Backend::Postgres, QStringLiteral("tst_lookup_close"));
        host->exec(QStringLiteral("CREATE SEQUENCE tst_close_rows"));
        host->exec(QStringLiteral("CREATE TABLE tst_close_kept (n integer)"));
    }
    void cleanupTestCase() { closeScratch(); }

    void closeStopsTheStatement()
    {
        openCloseNext(10000); // warm-up: plans, catalog caches
        const Costs small = openCloseNext(10000);
        const Costs large = openCloseNext(1000000);
        // The server stopped soon after the first screenful instead of producing every row.
        QVERIFY2(large.produced < 200000, qPrintable(QString::number(large.produced)));
        // The times are printed above for a reader; the suite asserts no timings on a shared machine.
        QCOMPARE(small.nextValue, 1);
        QCOMPARE(large.nextValue, 1);
        QVERIFY(host->db().isOpen());
    }

    void hostTransactionIsLeftAlone()
    {
        // Stopping the statement would roll back the transaction the host has open: the rest is read.
        QVERIFY(host->db().transaction());
        host->exec(QStringLiteral("INSERT INTO tst_close_kept VALUES (7)"));
        const Costs costs = openCloseNext(20000);
        QCOMPARE(costs.produced, qlonglong(20000));
        QVERIFY(host->db().commit());
        QSqlQuery q(host->db());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM tst_close_kept WHERE n = 7")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void valuesAreQuotedByTheDriver()
    {
        korva::Query query(*session);
        korva::QueryTableModel model(&query);
        query.setSqlText(QStringLiteral("SELECT :T AS t, 10-:N AS d, :U IS NULL AS u, ':T' AS kept"));
        query.setParamText(QStringLiteral("T"), QStringLiteral("O'Brien\\'); DROP TABLE tst_close_kept; --"));
        query.setParamDouble(QStringLiteral("N"), -5);
        query.open();
        QCOMPARE(query.field(QStringLiteral("T")).asString(),
                 QStringLiteral("O'Brien\\'); DROP TABLE tst_close_kept; --"));
        QCOMPARE(query.field(QStringLiteral("D")).asFloat(), 15.0);
        QCOMPARE(query.field(QStringLiteral("U")).value(), QVariant(true));
        QCOMPARE(query.field(QStringLiteral("KEPT")).asString(), QStringLiteral(":T"));
    }
};

QTEST_GUILESS_MAIN(LookupClosePgTest)
#include "tst_lookup_close_pg.moc"
