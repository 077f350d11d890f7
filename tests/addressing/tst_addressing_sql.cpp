// The addressing statements on SQLite and PostgreSQL: the rows of every stock case, the filters of
// the master query, the pick lists and the chamber check, and the same rows in the same order on
// both backends over the generated demo data.
#include "AddressingFixture.h"

#include "reports/addressing/AddressingSql.h"
#include "core/Errors.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "session/hostdb/HostDatabase.h"
#include "support/TestSession.h"

#include <QTest>

using namespace korva;
using korva::test::ScratchDatabase;

namespace {

using Backend = ScratchDatabase::Backend;

// Leads the label of the data rows, so that a failure tells which database it came from.
QString backendName(Backend b)
{
    return b == Backend::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

// Every row of an open query as "a|b|c".
QStringList readAll(Query& q)
{
    QStringList rows;
    // Starts with first(), so the result does not depend on where the query stood before the call.
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << q.field(i).asString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Opens a statement with both filters bound and returns its rows. It suits only statements that
// use ALMOXARIFADO and CAMARA; the lookups, which bind nothing, open their own Query.
QStringList run(korva::Session& session, const QStringList& sql, double warehouse, double chamber)
{
    Query q(session);
    q.setSql(sql);
    q.setParamDouble(QStringLiteral("ALMOXARIFADO"), warehouse);
    q.setParamDouble(QStringLiteral("CAMARA"), chamber);
    q.open();
    return readAll(q);
}

// The fixture database of one backend and the session over it. The host is made once in
// initTestCase, while use() makes the session anew whenever a test asks for the backend. A null
// host marks a backend that is not available.
struct Backends {
    std::unique_ptr<ScratchDatabase> host;
    std::unique_ptr<korva::Session> session;
};

} // namespace

// Most tests come in pairs: Qt Test calls the slot ending in _data to fill a table and then runs
// the slot of the same name once per table row. The tables give both backends the same expected
// rows, so a difference between SQLite and PostgreSQL in sorting, text or number handling fails on
// one of them.
class AddressingSqlTest : public QObject {
    Q_OBJECT

private:
    Backends sqlite;
    Backends postgres;
    // Not owned: points at the session inside sqlite or postgres that use() made last, and is null
    // while there is none.
    korva::Session* session = nullptr;

    // Makes a session over the fixture database of `backend` the current one; false when it is not
    // available.
    bool use(Backend backend)
    {
        // The pointer is cleared before the sessions it may point to are destroyed. Both sessions
        // end before a new one is made, so two never exist side by side.
        session = nullptr;
        sqlite.session.reset();
        postgres.session.reset();
        Backends& b = backend == Backend::Sqlite ? sqlite : postgres;
        if (!b.host)
            return false;
        b.session = korva::test::adoptedSession(b.host->connectionName());
        session = b.session.get();
        return true;
    }

    // Calls addFor once per backend, so each case is written once and tested twice. PostgreSQL
    // rows are added without asking whether a server is there; that is asked when the row runs.
    void addRows(const std::function<void(Backend, const QString&)>& addFor)
    {
        for (Backend b : {Backend::Sqlite, Backend::Postgres})
            addFor(b, backendName(b));
    }

    void requireBackend(int backend)
    {
        // The tables carry the backend as an int column, so it is cast back to the enum here.
        if (Backend(backend) == Backend::Postgres)
            KORVA_REQUIRE_POSTGRES();
        QVERIFY(use(Backend(backend)));
    }

private slots:
    // The fixture is inserted once per backend and shared. The tests only read from it, so none
    // depends on what another one did.
    void initTestCase()
    {
        sqlite.host = std::make_unique<ScratchDatabase>(Backend::Sqlite, QStringLiteral("tst_addr_sql_lite"));
        insertAddressingFixture(*sqlite.host);
        if (korva::test::postgresAvailable()) {
            postgres.host = std::make_unique<ScratchDatabase>(Backend::Postgres, QStringLiteral("tst_addr_sql_pg"));
            insertAddressingFixture(*postgres.host);
        }
    }

    void cleanupTestCase()
    {
        sqlite = {};
        postgres = {};
    }

    void masterRows_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("chamber");
        QTest::addColumn<QStringList>("expected");
        addRows([](Backend b, const QString& n) {
            const int be = int(b);
            QTest::addRow("%s: all warehouses and chambers", qPrintable(n))
                << be << 0.0 << 0.0
                << QStringList{QStringLiteral("5|Central|10|Câmara Fria 1|<Todos>|<Todas>"),
                               QStringLiteral("5|Central|20|câmara 2|<Todos>|<Todas>"),
                               QStringLiteral("7|Central|10|Câmara Fria 1|<Todos>|<Todas>"),
                               QStringLiteral("9|Ânfora|30|Túnel|<Todos>|<Todas>")};
            // The filter is bound as the double 5.0, yet the caption has to read "5 - Central" and
            // not "5.0 - Central".
            QTest::addRow("%s: one warehouse, captions without a decimal point", qPrintable(n))
                << be << 5.0 << 0.0
                << QStringList{QStringLiteral("5|Central|10|Câmara Fria 1|5 - Central|<Todas>"),
                               QStringLiteral("5|Central|20|câmara 2|5 - Central|<Todas>")};
            // A master row stands for a pair of warehouse and chamber: chamber 10 has addresses in
            // warehouses 5 and 7, so it appears twice.
            QTest::addRow("%s: one chamber in every warehouse", qPrintable(n))
                << be << 0.0 << 10.0
                << QStringList{QStringLiteral("5|Central|10|Câmara Fria 1|<Todos>|10 - Câmara Fria 1"),
                               QStringLiteral("7|Central|10|Câmara Fria 1|<Todos>|10 - Câmara Fria 1")};
            QTest::addRow("%s: both filters", qPrintable(n))
                << be << 9.0 << 30.0 << QStringList{QStringLiteral("9|Ânfora|30|Túnel|9 - Ânfora|30 - Túnel")};
            QTest::addRow("%s: only inactive addresses", qPrintable(n)) << be << 3.0 << 0.0 << QStringList{};
            QTest::addRow("%s: chamber without address in the warehouse", qPrintable(n))
                << be << 5.0 << 30.0 << QStringList{};
            QTest::addRow("%s: unknown warehouse", qPrintable(n)) << be << 99.0 << 0.0 << QStringList{};
            // Guards against a code being cut to a whole number on its way to the database: 5.5
            // would then list the rows of warehouse 5.
            QTest::addRow("%s: fractional code matches nothing", qPrintable(n)) << be << 5.5 << 0.0 << QStringList{};
        });
    }

    void masterRows()
    {
        QFETCH(int, backend);
        QFETCH(double, warehouse);
        QFETCH(double, chamber);
        QFETCH(QStringList, expected);
        requireBackend(backend);
        // Lists compare element by element, so the order of the rows is checked along with their
        // content.
        QCOMPARE(run(*session, addressing::masterStatement(), warehouse, chamber), expected);
    }

    // The expected cells are chamber code and name, search code, address and product. An address
    // without a product in stock still gives one row, with "-" as the product, and a product found
    // several times at one address is listed once.
    void detailRows_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("chamber");
        QTest::addColumn<QStringList>("expected");
        addRows([](Backend b, const QString& n) {
            const int be = int(b);
            // Text order is by code point: upper case before lower case, accents last.
            QTest::addRow("%s: every stock case", qPrintable(n))
                << be << 5.0 << 10.0
                << QStringList{
                       QStringLiteral("10|Câmara Fria 1|A01|A-01|Acem"),   // carcass label
                       QStringLiteral("10|Câmara Fria 1|A01|A-01|MOCOTO"), // pallet
                       QStringLiteral("10|Câmara Fria 1|A01|A-01|Misto"),  // mixed pallet
                       QStringLiteral("10|Câmara Fria 1|A02|A-02|-"),      // empty; label of unknown product ignored
                       QStringLiteral("10|Câmara Fria 1|A03|A-03|PICANHA"), // two pallets, three labels: once
                       QStringLiteral("10|Câmara Fria 1|A04|A-04|-"),      // shipped and cancelled lots
                       QStringLiteral("10|Câmara Fria 1|A05|A-05|-"),      // pallets without a known product
                       QStringLiteral("10|Câmara Fria 1|A07|A-07|-"),      // labels not in stock
                       // B-01 and B-02 share the search code: both take B-01's stock row.
                       QStringLiteral("10|Câmara Fria 1|B01|B-01|alcatra"),
                   };
            // By code point "-" (U+002D) comes before "A" (U+0041), and that before "Á" (U+00C1),
            // hence the order -, Acem, Ácem. "Acem" and "Ácem" differ only in the accent and must
            // stay two products.
            QTest::addRow("%s: empty product text, accents and case", qPrintable(n))
                << be << 5.0 << 20.0
                << QStringList{QStringLiteral("20|câmara 2|C01|c-01|-"), QStringLiteral("20|câmara 2|C01|c-01|Acem"),
                               QStringLiteral("20|câmara 2|C01|c-01|Ácem"),
                               QStringLiteral("20|câmara 2|C02|Ç-02|alcatra")};
            // Chamber 10 also has addresses in warehouse 5; none of them may show up here, so the
            // detail has to filter on both codes.
            QTest::addRow("%s: same chamber, other warehouse", qPrintable(n))
                << be << 7.0 << 10.0 << QStringList{QStringLiteral("10|Câmara Fria 1|X01|X-01|-")};
            QTest::addRow("%s: no address", qPrintable(n)) << be << 5.0 << 30.0 << QStringList{};
            // The same pair, warehouse 9 and chamber 40, is offered by the chamber lookup and
            // accepted by the validation below. Only the report leaves inactive addresses out.
            QTest::addRow("%s: inactive addresses only", qPrintable(n)) << be << 9.0 << 40.0 << QStringList{};
        });
    }

    void detailRows()
    {
        QFETCH(int, backend);
        QFETCH(double, warehouse);
        QFETCH(double, chamber);
        QFETCH(QStringList, expected);
        requireBackend(backend);
        QCOMPARE(run(*session, addressing::detailStatement(), warehouse, chamber), expected);
    }

    // Before the master row sets them, the detail parameters are NULL: no rows, no error.
    void detailWithoutParameters_data() { korva::test::addBackendRows(); }
    void detailWithoutParameters()
    {
        QFETCH(int, backend);
        requireBackend(backend);
        // Does not go through run(), which would bind both parameters. In SQL a comparison with
        // NULL is never true, so the query stands at its end right after open().
        Query q(*session);
        q.setSql(addressing::detailStatement());
        q.open();
        QVERIFY(q.eof());
    }

    // Unlike the report statements, this one receives the warehouse while its text is built, not
    // as a bound parameter. The negative and the fractional code therefore also check that the
    // text is still valid SQL for such numbers.
    void chamberLookup_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<QStringList>("expected");
        addRows([](Backend b, const QString& n) {
            const int be = int(b);
            QTest::addRow("%s: restricted to the warehouse", qPrintable(n))
                << be << 5.0 << QStringList{QStringLiteral("10|Câmara Fria 1|1|1"), QStringLiteral("20|câmara 2|2|1")};
            // The lookup does not look at the addresses' active flag.
            QTest::addRow("%s: inactive addresses count", qPrintable(n))
                << be << 9.0 << QStringList{QStringLiteral("30|Túnel|3|1"), QStringLiteral("40|Vazia|4|0")};
            // Sorted by name in code point order, not by code: lower case "câmara 2" follows
            // "Vazia", so chamber 20 comes last. Chamber 10 belongs to two warehouses but is
            // listed once.
            QTest::addRow("%s: every warehouse", qPrintable(n))
                << be << 0.0
                << QStringList{QStringLiteral("10|Câmara Fria 1|1|1"), QStringLiteral("30|Túnel|3|1"),
                               QStringLiteral("40|Vazia|4|0"), QStringLiteral("20|câmara 2|2|1")};
            QTest::addRow("%s: negative code", qPrintable(n)) << be << -5.0 << QStringList{};
            QTest::addRow("%s: fractional code", qPrintable(n)) << be << 5.5 << QStringList{};
        });
    }

    void chamberLookup()
    {
        QFETCH(int, backend);
        QFETCH(double, warehouse);
        QFETCH(QStringList, expected);
        requireBackend(backend);
        // The dialog wraps the caller's statement in a derived table.
        Query q(*session);
        // There is no ORDER BY out here, so comparing the rows in order also checks that the
        // sorting of the inner statement survives the wrapping.
        q.setSql({QStringLiteral("SELECT T.*  FROM ("), addressing::chamberLookupSql(warehouse), QStringLiteral(") T ")});
        q.open();
        QCOMPARE(readAll(q), expected);
        // PostgreSQL folds unquoted names to lower case, so the column name is compared in upper
        // case. QString::toUpper also turns "ó" into "Ó".
        QCOMPARE(q.fieldName(0).toUpper(), QStringLiteral("CÓDIGO"));
    }

    void warehouseLookup_data() { korva::test::addBackendRows(); }
    void warehouseLookup()
    {
        QFETCH(int, backend);
        requireBackend(backend);
        Query q(*session);
        q.setSql({QStringLiteral("SELECT T.*  FROM ("), addressing::warehouseLookupSql(), QStringLiteral(") T ")});
        q.open();
        const QStringList rows = readAll(q);
        QCOMPARE(rows.size(), 4);
        // Warehouses 5 and 7 are both called "Central", so the first row also shows that the lower
        // code leads when names are equal.
        QCOMPARE(rows.first(), QStringLiteral("5|Central|1")); // "Central" (twice), "Sem Ativos", "Ânfora"
        QCOMPARE(rows.last(), QStringLiteral("9|Ânfora|1"));
        QCOMPARE(q.fieldIndex(QStringLiteral("ATIVO")), 2);
    }

    // The statement yields the chamber's name when the chamber is acceptable for the warehouse and
    // no row otherwise. Chamber 30 is refused for warehouse 5 but accepted for warehouse 0, which
    // stands for any.
    void chamberValidation_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<double>("chamber");
        QTest::addColumn<QStringList>("expected");
        addRows([](Backend b, const QString& n) {
            const int be = int(b);
            QTest::addRow("%s: chamber of the warehouse", qPrintable(n))
                << be << 5.0 << 10.0 << QStringList{QStringLiteral("Câmara Fria 1")};
            QTest::addRow("%s: chamber of another warehouse", qPrintable(n)) << be << 5.0 << 30.0 << QStringList{};
            QTest::addRow("%s: any warehouse", qPrintable(n)) << be << 0.0 << 30.0 << QStringList{QStringLiteral("Túnel")};
            // masterRows has no row for chamber 40, so a user can pick a chamber that passes this
            // check and still get an empty report.
            QTest::addRow("%s: inactive addresses accepted", qPrintable(n))
                << be << 9.0 << 40.0 << QStringList{QStringLiteral("Vazia")};
            QTest::addRow("%s: unknown chamber", qPrintable(n)) << be << 0.0 << 99.0 << QStringList{};
        });
    }

    void chamberValidation()
    {
        QFETCH(int, backend);
        QFETCH(double, warehouse);
        QFETCH(double, chamber);
        QFETCH(QStringList, expected);
        requireBackend(backend);
        QCOMPARE(run(*session, addressing::chamberValidationStatement(), warehouse, chamber), expected);
    }

    void plainDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 5.0 << QStringLiteral("5");
        QTest::newRow("no grouping") << 1234.0 << QStringLiteral("1234");
        QTest::newRow("negative") << -3.0 << QStringLiteral("-3");
        QTest::newRow("fraction with a full stop") << 5.5 << QStringLiteral("5.5");
        // -0.0 equals 0.0 but keeps its sign bit, which plain number formatting would show as
        // "-0".
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        // 1e20 is exactly representable as a double, so the digits written out in full are the
        // true value.
        QTest::newRow("no exponent") << 1e20 << QStringLiteral("100000000000000000000");
        // 0.001 has no exact binary form; the expected text is the short decimal, not the digits
        // of the stored value.
        QTest::newRow("small fraction") << 0.001 << QStringLiteral("0.001");
    }

    void plainDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(addressing::plainDecimal(value), expected);
    }

    // NaN and infinity have no decimal notation, so the conversion has to throw instead of
    // returning a word such as "nan".
    void plainDecimalRefusesNonNumbers()
    {
        QVERIFY_THROWS_EXCEPTION(ConversionError, addressing::plainDecimal(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(ConversionError, addressing::plainDecimal(std::numeric_limits<double>::infinity()));
    }

    // Every master row and its detail rows of the generated demo data, SQLite against PostgreSQL.
    void sameRowsOnBothBackends()
    {
        KORVA_REQUIRE_POSTGRES();
        // Seeds a scratch database, then walks it as the report does: one pass over the master
        // rows, and for each of them the detail rows. The result is one flat list that can be
        // compared across backends.
        const auto reportRows = [](Backend backend) {
            // Declared first so that it is destroyed last, after the queries, the session and the
            // connection handle that use it. It is gone when the lambda returns, so the second
            // call can take the same name.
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
                // The statement text is set once and stays; only the parameters change. Closing
                // and reopening makes the new values take effect for each master row.
                detail.close();
                detail.setParamDouble(QStringLiteral("ALMOXARIFADO"), master.field("CODIGO_ALMOXARIFADO").asFloat());
                detail.setParamDouble(QStringLiteral("CAMARA"), master.field("CODIGO_CAMARA").asFloat());
                detail.open();
                // The indent keeps a detail row from ever matching a master row when the two lists
                // are compared.
                for (const QString& row : readAll(detail))
                    all << QStringLiteral("  ") + row;
            }
            return all;
        };
        // The fixture session is dropped first, because reportRows makes a session of its own.
        session = nullptr;
        sqlite.session.reset();
        postgres.session.reset();
        const QStringList onSqlite = reportRows(Backend::Sqlite);
        const QStringList onPostgres = reportRows(Backend::Postgres);
        // Two empty lists would be equal too; this makes sure that the demo data really produced a
        // report.
        QVERIFY(onSqlite.size() > 50);
        // Compared before the loop, so that at(i) stays within both lists. The loop then stops at
        // the first pair of rows that differ and prints just that pair.
        QCOMPARE(onPostgres.size(), onSqlite.size());
        for (int i = 0; i < onSqlite.size(); ++i)
            QCOMPARE(onPostgres.at(i), onSqlite.at(i));
    }
};

// The tests run without a GUI application object, so they need no display.
QTEST_GUILESS_MAIN(AddressingSqlTest)
#include "tst_addressing_sql.moc"
