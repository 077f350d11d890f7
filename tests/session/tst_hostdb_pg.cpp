// PostgreSQL-only behaviour of the host database: the application role and the connection URL.
#include "core/Errors.h"
#include "session/hostdb/HostDatabase.h"
#include "support/TestDatabases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

using korva::test::ScratchDatabase;

// Checks, against a live PostgreSQL server, what depends on roles, sessions and connection URLs.
// Two tests build a scratch database under their own label and work through its connection; the
// third needs none, since it only provokes failed connections from the URL in the environment.
// State that outlives a statement, such as the session's role, a named Qt connection or an
// environment variable, is undone within the test that set it.
class TestHostDbPg : public QObject {
    Q_OBJECT

private slots:
    // After SET ROLE korva_user the module's statements still work, and the role grants no more than that.
    void applicationRoleCoversTheModule()
    {
        KORVA_REQUIRE_POSTGRES();
        ScratchDatabase s(ScratchDatabase::Backend::Postgres, QStringLiteral("role"));
        QSqlDatabase db = s.db();
        // Seeding comes before SET ROLE, so it runs with the rights of the connecting user and not
        // those of korva_user.
        korva::hostdb::seed(db, {});
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SET ROLE korva_user")), qPrintable(q.lastError().text()));
        const QStringList allowed = {
            QStringLiteral("SELECT COUNT(*) FROM korva_mat.camara"),
            QStringLiteral("SELECT COUNT(*) FROM korva.v_posicao_etiqueta"),
            QStringLiteral("SELECT logotipo FROM korva_fis.empresa WHERE codigo_empresa = 1"),
            QStringLiteral("SELECT korva.set_nls_parameters()"),
            QStringLiteral("SELECT korva.pkg_korva_set_empresa(1)"),
            QStringLiteral("SELECT korva.pkg_korva_get_empresa()"),
            QStringLiteral("SELECT korva.pkg_erro_mensagem_erro('x')"),
            QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_registra(1, 2, 'NFE', '1', 'erro')"),
            QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia()"),
            QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"),
            QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao"),
            QStringLiteral("DELETE FROM korva.korva_session WHERE name LIKE '*BDE*%'"),
        };
        for (const QString& sql : allowed)
            QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
        // The refused DELETE must not fall inside an open transaction: PostgreSQL would then
        // reject the RESET ROLE below as well.
        QVERIFY(!q.exec(QStringLiteral("DELETE FROM korva_mat.almoxarifado")));
        QVERIFY(q.exec(QStringLiteral("RESET ROLE")));
    }

    // Each session sees and deletes only its own recorded inconsistencies.
    void inconsistenciesArePerSession()
    {
        KORVA_REQUIRE_POSTGRES();
        ScratchDatabase s(ScratchDatabase::Backend::Postgres, QStringLiteral("sessions"));
        QSqlDatabase a = s.db();
        QSqlQuery qa(a);
        // The 10 and 'erro A' given here are what the last query of this test reads back as chave
        // and descricao_erro.
        QVERIFY(qa.exec(QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_registra(1, 10, 'NFE', '1', 'erro A')")));
        QVERIFY(qa.exec(QStringLiteral("SELECT korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia()")));
        {
            // The inner block destroys b and qb before removeDatabase() runs; Qt requires that no
            // connection or query object still uses the name.
            QSqlDatabase b = korva::hostdb::openConnection(s.url(), QStringLiteral("sessions_b"));
            QSqlQuery qb(b);
            QVERIFY(qb.exec(QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao")) && qb.next());
            QCOMPARE(qb.value(0).toInt(), 0);
            // With a row of its own, this session counts 1 and not 2, and the unfiltered DELETE
            // below has something to remove while the first session's row must survive.
            QVERIFY(qb.exec(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, chave) VALUES (2, 20)")));
            QVERIFY(qb.exec(QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao")) && qb.next());
            QCOMPARE(qb.value(0).toInt(), 1);
            QVERIFY(qb.exec(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao")));
            qb.finish();
            b.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sessions_b"));
        QVERIFY(qa.exec(QStringLiteral("SELECT chave, descricao_erro FROM korva_fis.inconsistencia_contabilizacao")));
        QVERIFY(qa.next());
        QCOMPARE(qa.value(0).toInt(), 10);
        QCOMPARE(qa.value(1).toString(), QStringLiteral("erro A"));
        // Exactly one row is left: key 20 never shows here, and key 10 outlived the other
        // session's DELETE.
        QVERIFY(!qa.next());
    }

    // The driver's text may quote parts of the URL; none of them may show the password.
    void passwordNeverInErrors()
    {
        KORVA_REQUIRE_POSTGRES();
        QUrl url(qEnvironmentVariable("KORVA_TEST_PG_URL"));
        url.setPassword(QStringLiteral("Segredo42"));
        url.setPath(QStringLiteral("/Segredo42")); // no such database: the error names it
        QString message;
        // If no DatabaseError is thrown, message stays empty and the isEmpty() check fails the
        // test.
        try {
            korva::hostdb::openConnection(url.toString(), QStringLiteral("bad"));
        } catch (const korva::DatabaseError& e) {
            message = e.message();
        }
        QVERIFY(!message.isEmpty());
        QVERIFY2(!message.contains(QLatin1String("Segredo42")), qPrintable(message));

        // A null password takes it out of the URL, so the word remains only in the database name
        // and in the environment variable set next.
        url.setPassword(QString());
        qputenv("KORVA_DB_PASSWORD", "Segredo42");
        // Without this, the first attempt's text could pass for the second's.
        message.clear();
        try {
            korva::hostdb::openConnection(url.toString(), QStringLiteral("bad"));
        } catch (const korva::DatabaseError& e) {
            message = e.message();
        }
        // Unset before the checks, because a failing QVERIFY returns at once and would leave the
        // variable set for the whole process.
        qunsetenv("KORVA_DB_PASSWORD");
        QVERIFY(!message.isEmpty());
        QVERIFY2(!message.contains(QLatin1String("Segredo42")), qPrintable(message));
        // Both failed attempts used this name, and neither may leave it registered with Qt.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("bad")));
    }
};

QTEST_GUILESS_MAIN(TestHostDbPg)
#include "tst_hostdb_pg.moc"
