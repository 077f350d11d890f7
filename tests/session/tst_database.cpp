// Database component: parameter list, adoption of the host connection, own connection with its
// after-connect handler, and the dialect statements on the embedded database.
#include "core/Errors.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "support/TestDatabases.h"
#include "support/TestSession.h"

#include <QSqlQuery>
#include <QTest>

using namespace korva;
using korva::test::ScratchDatabase;

namespace {
// Reads the first column of the row that open() leaves current. The Query lives only for the call,
// so no open query stays behind. On a session that is not connected, opening it also brings up the
// connection, which ownConnectionRunsAfterConnect relies on.
QString scalar(Session& session, const QString& sql)
{
    Query q(session);
    q.setSqlText(sql);
    q.open();
    return q.field(0).asString();
}
} // namespace

// The slots build their own objects and share no state; those that need a host database give it a
// connection name of their own. A Session owns the Database under test, while ScratchDatabase
// plays the application that owns the adopted connection, so its handle must still be open after
// each close, drop or session teardown.
class DatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void paramsLookupWithoutCase()
    {
        Database db;
        // The blank line between the CRLF pairs yields no entry, while NOVALUE counts although it
        // has no equals sign, hence 4 entries.
        db.setParamsText(QStringLiteral("LANGUAGE=2\r\nDefault Company=7\r\n\r\nEMPTY=\r\nNOVALUE"));
        QCOMPARE(db.params().size(), 4);
        QCOMPARE(db.paramValue(QStringLiteral("language")), QStringLiteral("2"));
        QCOMPARE(db.paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("7"));
        // Null and empty are different answers: a key present without a value gives an empty
        // string, an absent key a null one.
        QVERIFY(!db.paramValue(QStringLiteral("empty")).isNull());
        QVERIFY(db.paramValue(QStringLiteral("empty")).isEmpty());
        QVERIFY(db.paramValue(QStringLiteral("missing")).isNull());

        // A lone CR ends a line too; it never stays inside a value.
        db.setParamsText(QStringLiteral("A=1\rB=2\r\r\nC=3\n"));
        // After B=2 the first CR ends the line, the following CRLF ends an empty line that is
        // dropped, and the final LF adds no entry, so three remain.
        QCOMPARE(db.params(), (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=3")}));
    }

    // The host's connection is never opened, closed or replaced by the component.
    void adoptionLeavesTheHostConnectionAlone()
    {
        ScratchDatabase host(ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_db_host"));
        // Held by pointer so that the session can be destroyed before the host further down; db
        // points into it and must not be used after that reset.
        auto session = std::make_unique<Session>();
        Database* db = &session->database();
        db->setParams({QStringLiteral("A=1")});
        db->adopt(host.connectionName());
        QVERIFY(db->connected());
        QVERIFY(db->adopted());

        // Changing the parameter list while connected is refused, with the engine's text.
        try {
            db->setParams({QStringLiteral("B=2")});
            QFAIL("setParams did not throw");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot perform this operation on an open database"));
        }
        QCOMPARE(db->params(), QStringList{QStringLiteral("A=1")});

        // Unknown or closed connections are refused and the component keeps what it had.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db->adopt(QStringLiteral("no_such_connection")));
        {
            // addDatabase registers the name without opening it, giving a connection that is known
            // but closed. The inner scope destroys this handle before removeDatabase, which
            // expects no handle to be in use.
            QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_db_closed"));
            closed.setDatabaseName(QStringLiteral(":memory:"));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db->adopt(QStringLiteral("tst_db_closed")));
        QSqlDatabase::removeDatabase(QStringLiteral("tst_db_closed"));
        QVERIFY(db->adopted());
        QCOMPARE(db->connection().connectionName(), host.connectionName());
        QCOMPARE(scalar(*session, QStringLiteral("SELECT 'ok'")), QStringLiteral("ok"));

        Query open(*session);
        open.setSqlText(QStringLiteral("SELECT 1 UNION ALL SELECT 2"));
        open.open();
        // Dropping the connection closes the queries running on it but not the host's handle. With
        // nothing connected, setParams is accepted again.
        db->dropAdopted();
        QVERIFY(!db->connected());
        QVERIFY(!open.isOpen());
        QVERIFY(host.db().isOpen());
        db->setParams({QStringLiteral("B=2")});

        db->adopt(host.connectionName());
        // The query keeps its SQL text across the drop, so it can be reopened as soon as a
        // connection is adopted again.
        open.open();
        db->close();
        QVERIFY(host.db().isOpen());

        db->adopt(host.connectionName());
        open.open();
        // The query outlives its session here, so the teardown has to close it while the object
        // itself still exists.
        session.reset();
        QVERIFY(!open.isOpen());
        QVERIFY(host.db().isOpen());
        QSqlQuery stillUsable(host.db());
        QVERIFY(stillUsable.exec(QStringLiteral("SELECT count(*) FROM korva.korva_session")));
    }

    void ownConnectionRunsAfterConnect()
    {
        ScratchDatabase host(ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_db_host2"));
        Session session;
        Database& db = session.database();
        // Set before adopting, because the list cannot change while connected. It is used later,
        // when the component opens its own connection.
        db.setParams({QStringLiteral("SERVER NAME=") + host.url()});
        int runs = 0;
        db.afterConnect = [&](Database& sender) {
            ++runs;
            QCOMPARE(&sender, &db);
            // This query runs while the open is still in progress, so it must use the new
            // connection and not start another open; the count of one run below confirms it.
            Query q(session);
            q.setSqlText(sender.dialect().callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), {":e"}));
            q.setParamDouble(QStringLiteral("e"), 9);
            q.execSql();
        };

        // Adoption never runs the handler.
        db.adopt(host.connectionName());
        QCOMPARE(scalar(session, QStringLiteral("SELECT 1")), QStringLiteral("1"));
        QCOMPARE(runs, 0);
        db.close();

        // The first query that needs a connection opens an own one and prepares it.
        const QString get = QStringLiteral("SELECT ")
            + db.dialect().functionCallExpr(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"))
            + QStringLiteral(" AS EMPRESA");
        // The 9 was stored by the handler, so reading it back shows that the handler finished
        // before the caller's query ran.
        QCOMPARE(scalar(session, get), QStringLiteral("9"));
        QCOMPARE(runs, 1);
        QVERIFY(db.connected());
        QVERIFY(!db.adopted());
        QVERIFY(db.connection().connectionName() != host.connectionName());
        QCOMPARE(scalar(session, get), QStringLiteral("9"));
        QCOMPARE(runs, 1);
        db.close();
        QVERIFY(host.db().isOpen());

        // A failing handler: the error reaches whoever opened, the connection stays open, no rerun.
        db.afterConnect = [&](Database&) {
            ++runs;
            throw DatabaseError(QStringLiteral("role refused"));
        };
        try {
            db.open();
            QFAIL("open() did not throw");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("role refused"));
        }
        QVERIFY(db.connected());
        // The count goes from 1 to 2 in the failed open and stays there: this query reuses the
        // open connection without calling the handler again.
        QCOMPARE(scalar(session, QStringLiteral("SELECT 2")), QStringLiteral("2"));
        QCOMPARE(runs, 2);
    }

    void dialectStatements_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("noArgs");
        QTest::addColumn<QString>("role");
        // SQLite gets the whole dotted name flattened with underscores, whereas PostgreSQL keeps
        // the first part as the schema and joins only the rest.
        QTest::newRow("sqlite") << "QSQLITE"
                                << "SELECT korva_pkg_korva_set_empresa(:empresa)"
                                << "SELECT korva_set_nls_parameters()"
                                << "SELECT korva_set_role(:role, :password)";
        // The role is an identifier here, not a bound value: KORVA_"USER is lowercased, quoted,
        // and its inner quote doubled.
        QTest::newRow("postgresql") << "QPSQL"
                                    << "SELECT korva.pkg_korva_set_empresa(:empresa)"
                                    << "SELECT korva.set_nls_parameters()"
                                    << "SET ROLE \"korva_\"\"user\"";
    }

    void dialectStatements()
    {
        QFETCH(QString, driver);
        QFETCH(QString, call);
        QFETCH(QString, noArgs);
        QFETCH(QString, role);
        const Dialect& d = Dialect::forDriver(driver);
        QCOMPARE(d.callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), {":empresa"}), call);
        QCOMPARE(d.callProcedureSql(QStringLiteral("Korva.Set_Nls_Parameters")), noArgs);
        QCOMPARE(d.enableRoleSql(QStringLiteral("KORVA_\"USER")), role);
        // Procedure names go into the SQL as text and cannot be bound, so a name with anything
        // like parentheses or semicolons must be refused.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, d.callProcedureSql(QStringLiteral("korva.x(1); drop table t; --")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Dialect::forDriver(QStringLiteral("QOCI")));
    }

    void dialectOnEmbeddedDatabase()
    {
        ScratchDatabase host(ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_db_host3"));
        const auto session = test::adoptedSession(host.connectionName());
        const Dialect& d = session->dialect();
        QCOMPARE(d.name(), QStringLiteral("sqlite"));

        Query q(*session);
        q.setSqlText(d.serverTimeSql());
        q.open();
        const QDateTime server = q.field("Data").asDateTime();
        // The absolute value accepts a difference in either direction, as long as it is under 5
        // seconds.
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 5);

        q.setSqlText(d.currentUserSql());
        q.open();
        QVERIFY(!q.field("USER").asString().isEmpty());

        q.setSqlText(d.enableRoleSql(QStringLiteral("KORVA_USER")));
        // Both placeholders of the SQLite role statement are bound by name, without the colon. The
        // check is simply that execSql does not throw.
        q.setParamText(QStringLiteral("role"), QStringLiteral("KORVA_USER"));
        q.setParamText(QStringLiteral("password"), QString());
        q.execSql();
    }
};

QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
