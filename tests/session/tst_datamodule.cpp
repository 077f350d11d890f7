// Data module: components, design-time parameters, translation file, after-connect handler.
#include "session/DataModule.h"
#include "core/Errors.h"
#include "session/U_KORVA.h"
#include "session/db/Query.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using korva::test::ScratchDatabase;

class DataModuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("KORVA_ROLE");
        qunsetenv("KORVA_ROLE_PASSWORD");
        qputenv("KORVA_SETTINGS_FILE", "/nonexistent/module.ini");
        qputenv("KORVA_DB_PASSWORD", "s3cret-from-settings");
        QVERIFY(!QFile::exists(TDataModule_Library::translationFilePath()));
    }

    void components()
    {
        QCOMPARE(DataModule_Library, nullptr);
        TDataModule_Library module;
        QCOMPARE(module.objectName(), QStringLiteral("DataModule_Library"));
        QCOMPARE(module.Database1->objectName(), QStringLiteral("Database1"));
        QCOMPARE(module.Database1->databaseName(), QStringLiteral("Data_Base"));
        QCOMPARE(module.findChild<korva::Database*>(QStringLiteral("Database1")), module.Database1);
        QVERIFY(!module.Database1->connected());
        QCOMPARE(module.Database1->paramValue(QStringLiteral("default company")), QStringLiteral("1"));
        QCOMPARE(module.Database1->params().size(), 21);
        // The password stays in the settings; the list never carries it.
        QVERIFY(!module.Database1->params().join(QLatin1Char('\n')).contains(QLatin1String("s3cret")));
        QVERIFY(!module.localizerActive());

        korva::LanguageDispatcher* languages = module.siLangDispatcher_Main;
        QCOMPARE(languages->objectName(), QStringLiteral("siLangDispatcher_Main"));
        QCOMPARE(languages->activeLanguage(), 1);
        QCOMPARE(languages->languageNames(), (QStringList{"Portuguese", "Spanish", "English"}));
        QSignalSpy changed(languages, &korva::LanguageDispatcher::languageChanged);
        languages->setActiveLanguage(2);
        QCOMPARE(languages->currentLanguageName(), QStringLiteral("Spanish"));
        languages->setActiveLanguage(7);
        QCOMPARE(languages->activeLanguage(), 1);
        QCOMPARE(changed.size(), 2);
    }

    void translationFile()
    {
        TDataModule_Library module;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Spanish]\nsGridNoDataInfo=<Sin datos>\n[Portuguese]\nsGridNoDataInfo=<Sem dados>\n"
                   "[English]\nsGridNoDataInfo=<No data to display>\n");
        file.close();
        module.loadTranslation(path);
        QVERIFY(module.localizerActive());
        // Index 1 of the file's languages, in the file's order.
        QCOMPARE(module.localizerLanguage(), QStringLiteral("Portuguese"));
        QCOMPARE(module.gridText(QStringLiteral("sGridNoDataInfo"), QString()), QStringLiteral("<Sem dados>"));
        QCOMPARE(module.gridText(QStringLiteral("other"), QStringLiteral("x")), QStringLiteral("x"));

        // Present but unreadable: the failure reaches whoever creates the module.
        const QString blocked = dir.filePath(QStringLiteral("blocked.ini"));
        QVERIFY(QDir().mkdir(blocked));
        QVERIFY_THROWS_EXCEPTION(korva::Error, module.loadTranslation(blocked));

        // A single language is taken as it is.
        const QString single = dir.filePath(QStringLiteral("single.ini"));
        QFile one(single);
        QVERIFY(one.open(QIODevice::WriteOnly));
        one.write("[English]\nsGridNoDataInfo=<No data>\n");
        one.close();
        module.loadTranslation(single);
        QCOMPARE(module.gridText(QStringLiteral("sGridNoDataInfo"), QString()), QStringLiteral("<No data>"));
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
        ScratchDatabase host(ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_dm_host"));
        TDataModule_Library module;
        QStringList params{QStringLiteral("SERVER NAME=") + host.url()};
        if (!entry.isEmpty())
            params << entry;
        module.Database1->setParams(params);
        QCOMPARE(korva::EmpresaAtual().toInt(), company);
        QVERIFY(!module.Database1->adopted());

        module.SetEmpresa(5);
        QCOMPARE(korva::EmpresaAtual().toInt(), 5);
    }

    void adoptionRunsNoStatement()
    {
        ScratchDatabase host(ScratchDatabase::Backend::Sqlite, QStringLiteral("tst_dm_host"));
        TDataModule_Library module;
        QStringList statements;
        korva::Query::setStatementHook([&](const QString&, const QString& sql) { statements << sql; });
        module.Database1->adopt(host.connectionName());
        korva::Query::setStatementHook(nullptr);
        QVERIFY(statements.isEmpty());
        QCOMPARE(korva::EmpresaAtual().toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(DataModuleTest)
#include "tst_datamodule.moc"
