// Data module over its session, on SQLite (tst_datamodule) and on PostgreSQL (tst_datamodule_pg):
// design-time parameters, language, after-connect handler (the translation file, which needs no
// database, is tst_translationfile's); on PostgreSQL also the
// application role enabled by membership before the company is set.
#include "core/Errors.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "session/U_KORVA.h"
#include "session/db/Query.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using korva::test::ScratchDatabase;

class DataModuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        qunsetenv("KORVA_ROLE");
        qunsetenv("KORVA_ROLE_PASSWORD");
        qputenv("KORVA_SETTINGS_FILE", "/nonexistent/module.ini");
        qputenv("KORVA_DB_PASSWORD", "s3cret-from-settings");
        QVERIFY(!QFile::exists(TDataModule_Library::translationFilePath()));
    }

    // What the module has before any synchronisation: no connection, company 1 for a connection of its
    // own, no password in the list, Portuguese, and the session's queries running on Database1.
    void beforeSynchronisation()
    {
        korva::Session session;
        TDataModule_Library module(session);
        QVERIFY(!module.Database1->connected());
        QCOMPARE(module.Database1->paramValue(QStringLiteral("default company")), QStringLiteral("1"));
        // The password stays in the settings; the list never carries it.
        QVERIFY(!module.Database1->params().join(QLatin1Char('\n')).contains(QLatin1String("s3cret")));
        QVERIFY(!module.localizerActive());

        ScratchDatabase host(korva::test::testBackend(), QStringLiteral("tst_dm_components"));
        module.Database1->adopt(host.connectionName());
        korva::Query query(session);
        query.setSqlText(QStringLiteral("SELECT 'ok' AS answer"));
        query.open();
        QCOMPARE(query.field(QStringLiteral("answer")).asString(), QStringLiteral("ok"));
        module.Database1->close();
        QVERIFY(!query.isOpen());

        korva::LanguageDispatcher* languages = module.siLangDispatcher_Main;
        QCOMPARE(session.language(), korva::Language::Portuguese);
        QCOMPARE(languages->languageNames(), (QStringList{"Portuguese", "Spanish", "English"}));
        QSignalSpy changed(languages, &korva::LanguageDispatcher::languageChanged);
        languages->setLanguage(korva::Language::Spanish);
        QCOMPARE(languages->currentLanguageName(), QStringLiteral("Spanish"));
        QCOMPARE(session.language(), korva::Language::Spanish);
        languages->setLanguage(korva::languageFromNumber(7));
        QCOMPARE(languages->activeLanguage(), 1);
        QCOMPARE(changed.size(), 2);
    }

    void afterConnectCompany_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("company");
        QTest::newRow("seven") << "DEFAULT COMPANY=7" << 7;
        QTest::newRow("any case") << "default company=7" << 7;
        QTest::newRow("missing") << "" << 1;
        QTest::newRow("not a number") << "DEFAULT COMPANY=sete" << 1;
    }

    void afterConnectCompany()
    {
        QFETCH(QString, entry);
        QFETCH(int, company);
        ScratchDatabase host(korva::test::testBackend(), QStringLiteral("tst_dm_host"));
        korva::Session session;
        TDataModule_Library module(session);
        QStringList params{QStringLiteral("SERVER NAME=") + host.url()};
        if (!entry.isEmpty())
            params << entry;
        module.Database1->setParams(params);
        QCOMPARE(korva::EmpresaAtual(session).toInt(), company);
        QVERIFY(!module.Database1->adopted());

        module.SetEmpresa(5);
        QCOMPARE(korva::EmpresaAtual(session).toInt(), 5);
    }

    void adoptionRunsNoStatement()
    {
        ScratchDatabase host(korva::test::testBackend(), QStringLiteral("tst_dm_host"));
        korva::Session session;
        TDataModule_Library module(session);
        QStringList statements;
        session.setStatementHook([&](const QString& sql) { statements << sql; });
        module.Database1->adopt(host.connectionName());
        session.setStatementHook(nullptr);
        QVERIFY(statements.isEmpty());
        QCOMPARE(korva::EmpresaAtual(session).toInt(), 0);
    }

    // The after-connect handler on PostgreSQL: the role is enabled by membership, then the company is set.
    void ownConnectionIsPrepared()
    {
        if (!korva::test::onPostgres())
            QSKIP("the application role: PostgreSQL only");
        qputenv("KORVA_SETTINGS_FILE", "/nonexistent/module.ini");
        qunsetenv("KORVA_ROLE");
        ScratchDatabase host(korva::test::testBackend(), QStringLiteral("tst_dm_pg"));
        korva::Session session;
        TDataModule_Library module(session);
        module.Database1->setParams({QStringLiteral("SERVER NAME=") + host.url(), QStringLiteral("DEFAULT COMPANY=7")});
        QCOMPARE(korva::EmpresaAtual(session), QVariant(7));
        korva::Query q(session);
        q.setSqlText(QStringLiteral("SELECT current_user AS role_now"));
        q.open();
        QCOMPARE(q.field("ROLE_NOW").asString(), QStringLiteral("korva_user"));
        // The login user, not the role, is the database user.
        QCOMPARE(korva::UsuarioBanco(session), QUrl(host.url()).userName());
        module.Database1->close();
        QVERIFY(host.db().isOpen());

        // A refused role ends the handler: the error reaches whoever opened, the connection stays open.
        qputenv("KORVA_ROLE", "no_such_role");
        try {
            module.Database1->open();
            QFAIL("the unknown role did not fail");
        } catch (const korva::DatabaseError& e) {
            QVERIFY2(e.message().contains(QLatin1String("no_such_role")), qPrintable(e.message()));
        }
        QVERIFY(module.Database1->connected());
        QCOMPARE(korva::EmpresaAtual(session), QVariant(0)); // SET_EMPRESA never ran, and no second attempt
        qunsetenv("KORVA_ROLE");
    }
};

QTEST_GUILESS_MAIN(DataModuleTest)
#include "tst_datamodule.moc"
