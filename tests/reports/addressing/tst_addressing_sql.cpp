// The addressing statements, on SQLite (tst_addressing_sql) and on PostgreSQL (tst_addressing_sql_pg):
// the rows of every stock case, the filters of the master query, the pick lists and the chamber check
// (the plain numerals written into them need no database: tst_addressing_plaindecimal).
// tst_addressing_sql_pg also runs the report's statements over the generated demo data on both backends
// and finds the same rows in the same order.
#include "AddressingFixture.h"

#include "host/Seeder.h"
#include "reports/addressing/AddressingSql.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/ScratchSession.h"
#include "support/TestSession.h"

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
