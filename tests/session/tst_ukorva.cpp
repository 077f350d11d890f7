// The helper routines, on SQLite (tst_ukorva) and on PostgreSQL (tst_ukorva_pg).
#include "core/Errors.h"
#include "session/Session.h"
#include "session/U_KORVA.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "session/hostdb/HostDatabase.h"
#include "support/ScratchSession.h"
#include "support/TestSession.h"

#include <QBuffer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Runs the korva helper functions against a scratch database with three companies, whose logos are
// a real PNG, null, and bytes that are no image. Test rows are written straight to the host's
// connection, while the helpers go through session, whose hook records their SQL in statements, so
// slots can check both the result and what was sent. The current company carries over between
// slots: currentCompanyLogoUserAndClock expects that none has been set before it.
class UKorvaCases : public QObject, korva::test::ScratchSession {
    Q_OBJECT
private:
    korva::Database* db = nullptr;
    QStringList statements;

    // Writes through plain QSqlQuery, so the test data does not depend on the Query class and
    // stays out of statements. A failed check returns from this helper only; the calling slot goes
    // on.
    void insertCompany(int code, const QString& name, const QVariant& logo)
    {
        QSqlQuery q(host->db());
        QVERIFY(q.prepare(
            QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES (?, ?, ?)")));
        q.addBindValue(code);
        q.addBindValue(name);
        q.addBindValue(logo);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // Sets the company that EmpresaAtual and LogotipoEmpresa then read, through the same session
    // they use.
    void setCompany(double code)
    {
        korva::Query q(*session);
        q.setSqlText(db->dialect().callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), {":e"}));
        q.setParamDouble(QStringLiteral("e"), code);
        q.execSql();
    }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        openScratch(korva::test::testBackend(), QStringLiteral("tst_ukorva_host"));
        db = &session->database();
        // Installed once openScratch has made the session; the lambda writes into this object,
        // which must outlive its use.
        session->setStatementHook([this](const QString& sql) { statements << sql; });

        // Width and height differ so that a swap would show, and PNG is lossless, so the red pixel
        // can be compared exactly.
        QImage red(4, 3, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        insertCompany(1, QStringLiteral("Frigorífico são joão ltda"), png);
        // A null that still carries the byte array type, so the driver knows what kind of column
        // value it binds.
        insertCompany(2, QStringLiteral("Sem logo"), QVariant(QMetaType(QMetaType::QByteArray)));
        insertCompany(3, QStringLiteral("Logo quebrado"), QByteArray("not an image"));
    }

    void cleanupTestCase() { closeScratch(); }

    // Qt calls this before each test slot, so statements holds only what the running slot has
    // sent.
    void init() { statements.clear(); }

    void nomeEmpresa()
    {
        // Zero and negative codes mean all companies and are answered without asking the database,
        // as the empty list below confirms.
        QCOMPARE(korva::NomeEmpresa(*session, 0), QStringLiteral("<Todas>"));
        QCOMPARE(korva::NomeEmpresa(*session, -3), QStringLiteral("<Todas>"));
        QVERIFY(statements.isEmpty());
        // Only a-z become capitals; accented letters stay as they are.
        QCOMPARE(korva::NomeEmpresa(*session, 1), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
        // An unknown code gives an empty name, not an error.
        QCOMPARE(korva::NomeEmpresa(*session, 99), QString());
    }

    void buscaValor()
    {
        using korva::BuscaValor;
        const QString table = QStringLiteral("KORVA_FIS.EMPRESA");
        // The arguments after the session are table, wanted column, key column, an optional extra
        // condition and the key value. The key is given as a double here and as text further down,
        // both against an integer column.
        QCOMPARE(BuscaValor(*session, table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                            QString(), 2.0)
                     .toString(),
                 QStringLiteral("Sem logo"));
        QCOMPARE(statements.last(),
                 QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1"));

        QCOMPARE(BuscaValor(*session, table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                            QStringLiteral("CODIGO_EMPRESA < 3"), QStringLiteral("2"))
                     .toString(),
                 QStringLiteral("Sem logo"));
        // The condition is wrapped in parentheses, so an OR inside it cannot widen the search past
        // the key.
        QCOMPARE(statements.last(),
                 QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\n"
                                "AND (CODIGO_EMPRESA < 3)"));
        // Key 2 exists but fails the condition, which counts as no row.
        QVERIFY(BuscaValor(*session, table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("CODIGO_EMPRESA > 2"), 2.0)
                    .isNull());

        // Null key, no matching row, null value: all Null, no error (also on an integer key column).
        QVERIFY(BuscaValor(*session, table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), QString(),
                           QVariant())
                    .isNull());
        QVERIFY(BuscaValor(*session, table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), QString(),
                           42.0)
                    .isNull());
        // Here the row is found and its logo is null; the caller cannot tell this from a missing
        // row.
        QVERIFY(
            BuscaValor(*session, table, QStringLiteral("LOGOTIPO"), QStringLiteral("CODIGO_EMPRESA"), QString(), 2.0)
                .isNull());
        // The key is bound, never pasted: a quote in it changes nothing.
        QVERIFY(BuscaValor(*session, table, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("RAZAO_SOCIAL"), QString(),
                           QStringLiteral("x' OR '1'='1"))
                    .isNull());
        for (const QString& sql : std::as_const(statements))
            QVERIFY(!sql.contains(QLatin1String("OR '1'")));

        // A missing row is a normal answer, but a statement that the database rejects must throw.
        QVERIFY_THROWS_EXCEPTION(korva::DatabaseError,
                                 BuscaValor(*session, QStringLiteral("korva_fis.no_such_table"), QStringLiteral("x"),
                                            QStringLiteral("y"), QString(), 1.0));
    }

    void currentCompanyLogoUserAndClock()
    {
        QCOMPARE(korva::EmpresaAtual(*session), QVariant(0));
        QVERIFY(!korva::LogotipoEmpresa(*session)); // no current company: no row
        setCompany(1);
        const QVariant current = korva::EmpresaAtual(*session);
        // The company was set from a double, yet must come back as an int, like the 0 returned
        // when none is set.
        QCOMPARE(current.metaType().id(), int(QMetaType::Int));
        QCOMPARE(current.toInt(), 1);
        const std::unique_ptr<QImage> logo = korva::LogotipoEmpresa(*session);
        QVERIFY(logo);
        QCOMPARE(logo->size(), QSize(4, 3));
        QCOMPARE(QColor(logo->pixel(0, 0)), QColor(Qt::red));
        setCompany(2);
        // A null logo and, below, bytes that cannot be decoded both give a null pointer, so
        // callers need only one check.
        QVERIFY(!korva::LogotipoEmpresa(*session));
        setCompany(3);
        QVERIFY(!korva::LogotipoEmpresa(*session));

        QVERIFY(!korva::UsuarioBanco(*session).isEmpty());
        // Allows a few seconds between the server's answer and the local clock.
        QVERIFY(qAbs(korva::DataHoraServidor(*session).secsTo(QDateTime::currentDateTime())) < 5);
    }

    void parametrosSessao()
    {
        host->exec(QStringLiteral("DELETE FROM korva.korva_session"));
        // The rows cover the edge cases: a marker in the middle of a name, a null text, a repeated
        // name, a lower-case marker, an unrelated name and a null n_value.
        host->exec(QStringLiteral(
            "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES "
            "('*BDE*LANGUAGE', '2', 2), ('*BDE*DEFAULT COMPANY', '7', 1), ('*BDE*A*BDE*B', NULL, 3), "
            "('*BDE*LANGUAGE', '3', 4), ('*bde*lower', 'x', 0), ('OTHER', 'y', 0), ('*BDE*LAST', 'z', NULL)"));
        // Rows follow n_value, with the null last; SQLite and PostgreSQL differ by default on
        // where nulls sort. Every *BDE* is cut from a name, so *BDE*A*BDE*B becomes AB, and both
        // LANGUAGE rows are kept.
        QCOMPARE(korva::ParametrosSessao(*session),
                 QStringLiteral("DEFAULT COMPANY=7\r\nLANGUAGE=2\r\nAB=\r\nLANGUAGE=3\r\nLAST=z\r\n"));
        QSqlQuery left(host->db());
        QVERIFY(left.exec(QStringLiteral("SELECT name FROM korva.korva_session ORDER BY name")));
        QStringList names;
        while (left.next())
            names << left.value(0).toString();
        // Only rows with the upper-case marker were handed over and deleted, so the match must
        // respect case.
        QCOMPARE(names, (QStringList{"*bde*lower", "OTHER"}));

        // Nothing to hand over: empty text, and the delete still runs.
        statements.clear();
        QCOMPARE(korva::ParametrosSessao(*session), QString());
        // One statement reads and one deletes.
        QCOMPARE(statements.size(), 2);
        QVERIFY(statements.last().startsWith(QLatin1String("delete from korva.korva_session")));
    }

    // Two clerks on one server, their hand-overs interleaved: each reads and deletes only the rows that
    // its own connection wrote.
    void parametrosSessaoOfTwoConnections()
    {
        if (!korva::test::onPostgres())
            QSKIP("one user per SQLite file: the session rows are a plain table there");
        const QString otherName = QStringLiteral("tst_ukorva_other");
        {
            // The inner block limits the life of this handle: removeDatabase() below needs every
            // copy of it gone.
            QSqlDatabase other = korva::hostdb::openConnection(host->url(), otherName);
            std::unique_ptr<korva::Session> otherSession = korva::test::adoptedSession(otherName);
            // The handle is passed by value, but copies share one connection, so the rows belong
            // to the connection passed in.
            const auto write = [](QSqlDatabase db, const QString& values) {
                QSqlQuery q(db);
                QVERIFY2(
                    q.exec(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ") + values),
                    qPrintable(q.lastError().text()));
            };
            write(host->db(), QStringLiteral("('*BDE*LANGUAGE', '3', 1)"));
            write(other, QStringLiteral("('*BDE*LANGUAGE', '2', 1), ('*BDE*DEFAULT COMPANY', '20', 2)"));
            write(host->db(), QStringLiteral("('*BDE*DEFAULT COMPANY', '10', 2)"));

            QCOMPARE(korva::ParametrosSessao(*session), QStringLiteral("LANGUAGE=3\r\nDEFAULT COMPANY=10\r\n"));
            // Written while the other connection's rows are still waiting; the other's read and
            // delete must leave it for the last check here.
            write(host->db(), QStringLiteral("('*BDE*LANGUAGE', '1', 1)"));
            QCOMPARE(korva::ParametrosSessao(*otherSession), QStringLiteral("LANGUAGE=2\r\nDEFAULT COMPANY=20\r\n"));
            // The first call deleted what it read, so a second one finds nothing.
            QCOMPARE(korva::ParametrosSessao(*otherSession), QString());
            QCOMPARE(korva::ParametrosSessao(*session), QStringLiteral("LANGUAGE=1\r\n"));
            // The session lets go of the connection before it is closed.
            otherSession.reset();
            other.close();
        }
        QSqlDatabase::removeDatabase(otherName);
    }

    // Without a usable connection: the logo gives none quietly, the others report the failure.
    void failuresWithoutConnection()
    {
        db->dropAdopted();
        // With the adopted connection dropped, these parameters leave the helpers no database they
        // can reach.
        db->setParams({QStringLiteral("SERVER NAME=nowhere:")});
        QVERIFY(!korva::LogotipoEmpresa(*session));
        QVERIFY_THROWS_EXCEPTION(korva::DatabaseError, korva::NomeEmpresa(*session, 1));
        QVERIFY_THROWS_EXCEPTION(korva::DatabaseError, korva::ParametrosSessao(*session));
        QVERIFY_THROWS_EXCEPTION(korva::DatabaseError, korva::DataHoraServidor(*session));
        // Still answered, since code 0 needs no statement.
        QCOMPARE(korva::NomeEmpresa(*session, 0), QStringLiteral("<Todas>"));
        db->setParams({});
        // Puts the host's connection back before cleanupTestCase closes everything.
        db->adopt(host->connectionName());
    }
};

QTEST_GUILESS_MAIN(UKorvaCases)
#include "tst_ukorva.moc"
