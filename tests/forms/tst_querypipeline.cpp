/*
 * Runs reports end to end from an SQL query to the generated document. One in-memory SQLite table,
 * filled once before the first test, serves each test through a shared session that finds the
 * connection by its name. A test wraps its query in a row source, hands that to a pipeline and the
 * pipeline to a report, then calls generate() and checks the pages or the exception.
 */
#include "support/EngineFixtures.h"

#include "core/Errors.h"
#include "forms/QueryRowSource.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "support/TestSession.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace korva::report;
using namespace korva::report::test;

// A report over a korva::Query on a session over an adopted SQLite connection.
class TestQueryPipeline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensQueryAndReadsRows();
    void emptyResultIsBlankPage();
    void unknownFieldIsAnError();

private:
    std::unique_ptr<korva::Session> m_session;
};

void TestQueryPipeline::initTestCase()
{
    // The table exists only while this connection is open; Qt's registry keeps it open under its
    // name after the local handle goes out of scope.
    QSqlDatabase host = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine_host"));
    host.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(host.open());
    QSqlQuery q(host);
    QVERIFY(q.exec("create table item (grp text, name text, qty integer)"));
    QVERIFY(q.exec("insert into item values ('A', 'Costela', 3), ('A', 'Fígado', 1), ('B', 'Misto', 7)"));
    m_session = korva::test::adoptedSession(QStringLiteral("engine_host"));
}

void TestQueryPipeline::cleanupTestCase()
{
    // The session goes first, because Qt expects a connection to be out of use when it is removed.
    m_session.reset();
    QSqlDatabase::database(QStringLiteral("engine_host"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("engine_host"));
}

void TestQueryPipeline::opensQueryAndReadsRows()
{
    // Source and report are given plain addresses, so the query is declared before the pipe and
    // the pipe before the report: destruction then runs in reverse.
    korva::Query query(*m_session);
    query.setSqlText(QStringLiteral("select grp, name, qty from item where qty >= :MINQTY order by grp, name"));
    query.setParamDouble(QStringLiteral("MINQTY"), 1);
    DataPipeline pipe;
    pipe.setSource(std::make_unique<korva::QueryRowSource>(&query));
    Report r;
    r.setDataPipeline(&pipe);
    Group* g = r.addGroup(QStringLiteral("GRP"));
    g->header()->setHeightMm(5);
    field(g->header(), QStringLiteral("grp"), 0, 4);
    r.detail()->setHeightMm(5);
    field(r.detail(), QStringLiteral("NAME"), 0, 4, 10, 40);
    field(r.detail(), QStringLiteral("QTY"), 0, 4, 60, 20);
    QVERIFY(!query.isOpen());
    auto doc = r.generate();
    QVERIFY(query.isOpen()); // opened by the report, left open like the original pipelines
    // All three rows pass the minimum of 1. The header prints when grp changes, and upper-case
    // field names match the lower-case columns.
    QCOMPARE(doc->textLines(0), QStringList({"A", "Costela 3", "Fígado 1", "B", "Misto 7"}));
}

void TestQueryPipeline::emptyResultIsBlankPage()
{
    korva::Query query(*m_session);
    query.setSqlText(QStringLiteral("select grp, name from item where qty > :MINQTY"));
    query.setParamDouble(QStringLiteral("MINQTY"), 100);
    // Here the query is already open when the report starts.
    query.open();
    DataPipeline pipe;
    pipe.setSource(std::make_unique<korva::QueryRowSource>(&query));
    Report r;
    r.setDataPipeline(&pipe);
    r.pageHeader()->setHeightMm(5);
    r.pageHeader()->add<Label>("t", "Title");
    auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 1);
    // Even the page header's label is left out when there are no rows.
    QVERIFY(doc->page(0).items.empty());
}

void TestQueryPipeline::unknownFieldIsAnError()
{
    korva::Query query(*m_session);
    query.setSqlText(QStringLiteral("select grp from item"));
    DataPipeline pipe;
    pipe.setSource(std::make_unique<korva::QueryRowSource>(&query));
    Report r;
    r.setDataPipeline(&pipe);
    r.detail()->setHeightMm(5);
    field(r.detail(), QStringLiteral("NOPE"), 0, 4);
    // The SQL is valid; the bad field name only surfaces during generation.
    QVERIFY_THROWS_EXCEPTION(korva::Error, r.generate());
}

QTEST_MAIN(TestQueryPipeline)
#include "tst_querypipeline.moc"
