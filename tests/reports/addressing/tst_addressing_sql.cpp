// The addressing statements, on SQLite (tst_addressing_sql) and on PostgreSQL (tst_addressing_sql_pg):
// the rows of every stock case, the filters of the master query, the pick lists and the chamber check
// (the plain numerals written into them need no database: tst_addressing_plaindecimal).
// tst_addressing_sql_pg also runs the report's statements over the generated demo data on both backends
// and finds the same rows in the same order.
#include "AddressingFixture.h"

#include "host/Seeder.h"
#include "report/RowSource.h"
#include "reports/addressing/AddressingQueryRows.h"
#include "reports/addressing/AddressingSql.h"
#include "session/db/Database.h"
#include "session/db/PgConnection.h"
#include "session/db/Query.h"
#include "support/ScratchSession.h"
#include "support/TestSession.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace korva;
using korva::test::ScratchDatabase;

namespace {

using Backend = ScratchDatabase::Backend;

// Every row of an open query as "a|b|c".
QStringList readAll(Query& q)
{
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << q.field(i).asString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList run(korva::Session& session, const QStringList& sql, double warehouse, double chamber)
{
    Query q(session);
    q.setSql(sql);
    q.setParamDouble(QStringLiteral("ALMOXARIFADO"), warehouse);
    q.setParamDouble(QStringLiteral("CAMARA"), chamber);
    q.open();
    return readAll(q);
}

// The pairs of the master statement for two filter codes, in its order.
QList<QPair<double, double>> masterPairs(korva::Session& session, double warehouse, double chamber)
{
    Query q(session);
    q.setSql(addressing::masterStatement());
    q.setParamDouble(QStringLiteral("ALMOXARIFADO"), warehouse);
    q.setParamDouble(QStringLiteral("CAMARA"), chamber);
    q.open();
    QList<QPair<double, double>> pairs;
    for (; !q.eof(); q.next())
        pairs.append({q.field(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(),
                      q.field(QStringLiteral("CODIGO_CAMARA")).asFloat()});
    return pairs;
}

// The detail rows as the report's detail band reads them after selectDetail, as "a|b|c|d|e".
QStringList readDetail(report::RowSource& rows)
{
    static const char* const names[] = {"CODIGO_CAMARA", "DESCRICAO_CAMARA", "CODIGO_ENDERECAMENTO",
                                        "DESCRICAO_ENDERECO", "DESCRICAO_PRODUTO"};
    if (!rows.isOpen())
        rows.open();
    QStringList all;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList cells;
        for (const char* name : names)
            cells << rows.text(rows.fieldIndex(QLatin1String(name)));
        all << cells.join(QLatin1Char('|'));
    }
    return all;
}

} // namespace

class AddressingSqlTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        openScratch(korva::test::testBackend(), QStringLiteral("tst_addr_sql"));
        insertAddressingFixture(*host);
    }

    void cleanupTestCase() { closeScratch(); }

    void masterRows_data()
    {
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("chamber");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all warehouses and chambers")
            << 0.0 << 0.0
            << QStringList{QStringLiteral("5|Central|10|Câmara Fria 1|<Todos>|<Todas>"),
                           QStringLiteral("5|Central|20|câmara 2|<Todos>|<Todas>"),
                           QStringLiteral("7|Central|10|Câmara Fria 1|<Todos>|<Todas>"),
                           QStringLiteral("9|Ânfora|30|Túnel|<Todos>|<Todas>")};
        QTest::newRow("one warehouse, captions without a decimal point")
            << 5.0 << 0.0
            << QStringList{QStringLiteral("5|Central|10|Câmara Fria 1|5 - Central|<Todas>"),
                           QStringLiteral("5|Central|20|câmara 2|5 - Central|<Todas>")};
        QTest::newRow("one chamber in every warehouse")
            << 0.0 << 10.0
            << QStringList{QStringLiteral("5|Central|10|Câmara Fria 1|<Todos>|10 - Câmara Fria 1"),
                           QStringLiteral("7|Central|10|Câmara Fria 1|<Todos>|10 - Câmara Fria 1")};
        QTest::newRow("both filters") << 9.0 << 30.0
                                      << QStringList{QStringLiteral("9|Ânfora|30|Túnel|9 - Ânfora|30 - Túnel")};
        QTest::newRow("only inactive addresses") << 3.0 << 0.0 << QStringList{};
        QTest::newRow("chamber without address in the warehouse") << 5.0 << 30.0 << QStringList{};
        QTest::newRow("unknown warehouse") << 99.0 << 0.0 << QStringList{};
        QTest::newRow("fractional code matches nothing") << 5.5 << 0.0 << QStringList{};
    }

    void masterRows()
    {
        QFETCH(double, warehouse);
        QFETCH(double, chamber);
        QFETCH(QStringList, expected);
        QCOMPARE(run(*session, addressing::masterStatement(), warehouse, chamber), expected);
    }

    void detailRows_data()
    {
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("chamber");
        QTest::addColumn<QStringList>("expected");
        // Text order is by code point: upper case before lower case, accents last.
        QTest::newRow("every stock case")
            << 5.0 << 10.0
            << QStringList{
                   QStringLiteral("10|Câmara Fria 1|A01|A-01|Acem"),    // carcass label
                   QStringLiteral("10|Câmara Fria 1|A01|A-01|MOCOTO"),  // pallet
                   QStringLiteral("10|Câmara Fria 1|A01|A-01|Misto"),   // mixed pallet
                   QStringLiteral("10|Câmara Fria 1|A02|A-02|-"),       // empty; label of unknown product ignored
                   QStringLiteral("10|Câmara Fria 1|A03|A-03|PICANHA"), // two pallets, three labels: once
                   QStringLiteral("10|Câmara Fria 1|A04|A-04|-"),       // shipped and cancelled lots
                   QStringLiteral("10|Câmara Fria 1|A05|A-05|-"),       // pallets without a known product
                   QStringLiteral("10|Câmara Fria 1|A07|A-07|-"),       // labels not in stock
                   // B-01 and B-02 share the search code: both take B-01's stock row.
                   QStringLiteral("10|Câmara Fria 1|B01|B-01|alcatra"),
               };
        QTest::newRow("empty product text, accents and case")
            << 5.0 << 20.0
            << QStringList{QStringLiteral("20|câmara 2|C01|c-01|-"), QStringLiteral("20|câmara 2|C01|c-01|Acem"),
                           QStringLiteral("20|câmara 2|C01|c-01|Ácem"), QStringLiteral("20|câmara 2|C02|Ç-02|alcatra")};
        QTest::newRow("same chamber, other warehouse")
            << 7.0 << 10.0 << QStringList{QStringLiteral("10|Câmara Fria 1|X01|X-01|-")};
        QTest::newRow("no address") << 5.0 << 30.0 << QStringList{};
        QTest::newRow("inactive addresses only") << 9.0 << 40.0 << QStringList{};
    }

    void detailRows()
    {
        QFETCH(double, warehouse);
        QFETCH(double, chamber);
        QFETCH(QStringList, expected);
        QCOMPARE(run(*session, addressing::detailStatement(), warehouse, chamber), expected);
    }

    // Before the master row sets them, the detail parameters are NULL: no rows, no error.
    void detailWithoutParameters()
    {
        Query q(*session);
        q.setSql(addressing::detailStatement());
        q.open();
        QVERIFY(q.eof());
    }

    // The report's detail rows for a master row are those of the detail statement run for its pair
    // alone, however they are fetched: on PostgreSQL they come from one statement over every pair,
    // which cannot give a pair twice or go back, so a pair chosen again or out of order must still
    // get its own rows (and not another pair's, or none).
    void reportDetailRowsPerPair_data()
    {
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("chamber");
        QTest::addColumn<QString>("order");
        QTest::newRow("every pair, in order") << 0.0 << 0.0 << QStringLiteral("in order");
        QTest::newRow("every pair, each chosen twice") << 0.0 << 0.0 << QStringLiteral("twice");
        QTest::newRow("every pair, last first") << 0.0 << 0.0 << QStringLiteral("reversed");
        QTest::newRow("one warehouse") << 5.0 << 0.0 << QStringLiteral("in order");
        QTest::newRow("one chamber") << 0.0 << 10.0 << QStringLiteral("in order");
    }

    void reportDetailRowsPerPair()
    {
        QFETCH(double, warehouse);
        QFETCH(double, chamber);
        QFETCH(QString, order);
        QList<QPair<double, double>> pairs = masterPairs(*session, warehouse, chamber);
        QVERIFY(pairs.size() >= (warehouse == 0 && chamber == 0 ? 3 : 1));
        QHash<QString, QStringList> expected;
        for (const auto& [w, c] : pairs)
            expected.insert(QStringLiteral("%1/%2").arg(w).arg(c), run(*session, addressing::detailStatement(), w, c));
        if (order == QLatin1String("twice")) {
            QList<QPair<double, double>> twice;
            for (const auto& pair : pairs)
                twice << pair << pair;
            pairs = twice;
        } else if (order == QLatin1String("reversed")) {
            std::reverse(pairs.begin(), pairs.end());
        }

        AddressingQueryRows rows(*session);
        rows.openMaster(warehouse, chamber);
        for (const auto& [w, c] : pairs) {
            rows.selectDetail(w, c);
            QCOMPARE(readDetail(rows.detailRows()), expected.value(QStringLiteral("%1/%2").arg(w).arg(c)));
        }
        rows.closeMaster();
    }

    // A run closed after its first pairs (the preview closed early) leaves the host's connection
    // as it found it: idle on PostgreSQL, ready for the host's next statement.
    void runClosedEarlyLeavesTheConnectionIdle()
    {
        {
            AddressingQueryRows rows(*session);
            rows.openMaster(0, 0);
            const QList<QPair<double, double>> pairs = masterPairs(*session, 0, 0);
            // The second pair's rows are the first read from the statement over every pair.
            for (int i = 0; i < 2; ++i) {
                rows.selectDetail(pairs.at(i).first, pairs.at(i).second);
                rows.detailRows().first();
                QVERIFY(!rows.detailRows().eof());
            }
            rows.closeMaster();
        }
        if (korva::test::onPostgres())
            QVERIFY(pg::isIdle(host->db()));
        QSqlQuery after(host->db());
        QVERIFY2(after.exec(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.CAMARA")),
                 qPrintable(after.lastError().text()));
        QVERIFY(after.next());
    }

    void chamberLookup_data()
    {
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("restricted to the warehouse")
            << 5.0 << QStringList{QStringLiteral("10|Câmara Fria 1|1|1"), QStringLiteral("20|câmara 2|2|1")};
        // The lookup does not look at the addresses' active flag.
        QTest::newRow("inactive addresses count")
            << 9.0 << QStringList{QStringLiteral("30|Túnel|3|1"), QStringLiteral("40|Vazia|4|0")};
        QTest::newRow("every warehouse") << 0.0
                                         << QStringList{QStringLiteral("10|Câmara Fria 1|1|1"),
                                                        QStringLiteral("30|Túnel|3|1"), QStringLiteral("40|Vazia|4|0"),
                                                        QStringLiteral("20|câmara 2|2|1")};
        QTest::newRow("negative code") << -5.0 << QStringList{};
        QTest::newRow("fractional code") << 5.5 << QStringList{};
    }

    void chamberLookup()
    {
        QFETCH(double, warehouse);
        QFETCH(QStringList, expected);
        // The dialog wraps the caller's statement in a derived table.
        Query q(*session);
        q.setSql(
            {QStringLiteral("SELECT T.*  FROM ("), addressing::chamberLookupSql(warehouse), QStringLiteral(") T ")});
        q.open();
        QCOMPARE(readAll(q), expected);
        QCOMPARE(q.fieldName(0).toUpper(), QStringLiteral("CÓDIGO"));
    }

    void warehouseLookup()
    {
        Query q(*session);
        q.setSql({QStringLiteral("SELECT T.*  FROM ("), addressing::warehouseLookupSql(), QStringLiteral(") T ")});
        q.open();
        const QStringList rows = readAll(q);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.first(), QStringLiteral("5|Central|1")); // "Central" (twice), "Sem Ativos", "Ânfora"
        QCOMPARE(rows.last(), QStringLiteral("9|Ânfora|1"));
        QCOMPARE(q.fieldIndex(QStringLiteral("ATIVO")), 2);
    }

    void chamberValidation_data()
    {
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("chamber");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("chamber of the warehouse") << 5.0 << 10.0 << QStringList{QStringLiteral("Câmara Fria 1")};
        QTest::newRow("chamber of another warehouse") << 5.0 << 30.0 << QStringList{};
        QTest::newRow("any warehouse") << 0.0 << 30.0 << QStringList{QStringLiteral("Túnel")};
        QTest::newRow("inactive addresses accepted") << 9.0 << 40.0 << QStringList{QStringLiteral("Vazia")};
        QTest::newRow("unknown chamber") << 0.0 << 99.0 << QStringList{};
    }

    void chamberValidation()
    {
        QFETCH(double, warehouse);
        QFETCH(double, chamber);
        QFETCH(QStringList, expected);
        QCOMPARE(run(*session, addressing::chamberValidationStatement(), warehouse, chamber), expected);
    }

    // Every master row and its detail rows of the generated demo data, SQLite against PostgreSQL.
    // It needs both databases, and only the PostgreSQL build has both: the SQLite build runs
    // without the cluster.
    void sameRowsOnBothBackends()
    {
        if (!korva::test::onPostgres())
            QSKIP("compares SQLite with PostgreSQL: PostgreSQL only");
        const auto reportRows = [](Backend backend) {
            ScratchDatabase host(backend, QStringLiteral("tst_addr_sql_demo"));
            QSqlDatabase conn = host.db();
            hostdb::seed(conn, hostdb::SeedOptions{});
            const auto session = korva::test::adoptedSession(host.connectionName());
            QStringList all;
            Query master(*session);
            master.setSql(addressing::masterStatement());
            master.setParamDouble(QStringLiteral("ALMOXARIFADO"), 0);
            master.setParamDouble(QStringLiteral("CAMARA"), 0);
            master.open();
            Query detail(*session);
            detail.setSql(addressing::detailStatement());
            for (; !master.eof(); master.next()) {
                QStringList cells;
                for (int i = 0; i < master.fieldCount(); ++i)
                    cells << master.field(i).asString();
                all << cells.join(QLatin1Char('|'));
                detail.close();
                detail.setParamDouble(QStringLiteral("ALMOXARIFADO"), master.field("CODIGO_ALMOXARIFADO").asFloat());
                detail.setParamDouble(QStringLiteral("CAMARA"), master.field("CODIGO_CAMARA").asFloat());
                detail.open();
                for (const QString& row : readAll(detail))
                    all << QStringLiteral("  ") + row;
            }
            return all;
        };
        const QStringList onSqlite = reportRows(Backend::Sqlite);
        const QStringList onPostgres = reportRows(Backend::Postgres);
        QVERIFY(onSqlite.size() > 50);
        QCOMPARE(onPostgres.size(), onSqlite.size());
        for (int i = 0; i < onSqlite.size(); ++i)
            QCOMPARE(onPostgres.at(i), onSqlite.at(i));
    }
};

QTEST_GUILESS_MAIN(AddressingSqlTest)
#include "tst_addressing_sql.moc"
