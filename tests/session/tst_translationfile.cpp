// The grid-text translation file of the data module: the file's first language is taken, a single one
// as it is, and a file present but unreadable is a failure. Needs no database, so it runs once.
#include "core/Errors.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TranslationFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("KORVA_SETTINGS_FILE", "/nonexistent/module.ini");
        QVERIFY(!QFile::exists(TDataModule_Library::translationFilePath()));
    }

    void translationFile()
    {
        korva::Session session;
        TDataModule_Library module(session);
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
        QCOMPARE(session.gridText(QStringLiteral("sGridNoDataInfo"), QString()), QStringLiteral("<Sem dados>"));
        QCOMPARE(session.gridText(QStringLiteral("other"), QStringLiteral("x")), QStringLiteral("x"));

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
        QCOMPARE(session.gridText(QStringLiteral("sGridNoDataInfo"), QString()), QStringLiteral("<No data>"));
    }
};

QTEST_GUILESS_MAIN(TranslationFileTest)
#include "tst_translationfile.moc"
