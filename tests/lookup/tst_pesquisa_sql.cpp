// Hostile search texts, on SQLite (tst_pesquisa_sql) and on PostgreSQL (tst_pesquisa_sql_pg): the
// statement stays valid and returns only the matching rows.
#include "PesquisaSqlCases.h"

using namespace pesquisa_sql;

// Runs one search per payload row and compares the codes it returns. The backend comes from the
// test environment, so the same cases serve both databases.
class PesquisaSqlTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchDatabase> host;
    std::unique_ptr<korva::Session> session;

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        host = std::make_unique<ScratchDatabase>(korva::test::testBackend(), QStringLiteral("tst_pesquisa_sql"));
        createPesqTable(*host);
        session = korva::test::adoptedSession(host->connectionName());
    }
    void cleanupTestCase()
    {
        // The session uses the connection of host, so it goes first.
        session.reset();
        host.reset();
    }
    void payloads_data() { addPayloadRows(); }
    void payloads()
    {
        QFETCH(QString, text);
        QFETCH(int, caseOption);
        QFETCH(QString, op);
        QFETCH(QList<int>, expected);
        // The data table carries the case option as an int, hence the cast back to the enum.
        QCOMPARE(runSearch(*session, text, CaseOption(caseOption), op), expected);
        // The table must still hold its 17 rows after each payload, which shows that no search
        // text ran as a statement of its own.
        QCOMPARE(rowCount(*session), 17);
    }
};

QTEST_GUILESS_MAIN(PesquisaSqlTest)
#include "tst_pesquisa_sql.moc"
