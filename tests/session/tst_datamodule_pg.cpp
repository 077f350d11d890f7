// The after-connect handler on PostgreSQL: the role is enabled by membership, then the company is set.
#include "session/DataModule.h"
#include "core/Errors.h"
#include "session/U_KORVA.h"
#include "session/db/Query.h"
#include "support/TestDatabases.h"

#include <QTest>
#include <QUrl>

using korva::test::ScratchDatabase;

class DataModulePgTest : public QObject {
    Q_OBJECT

private slots:
    void ownConnectionIsPrepared()
    {
        KORVA_REQUIRE_POSTGRES();
        qputenv("KORVA_SETTINGS_FILE", "/nonexistent/module.ini");
        qunsetenv("KORVA_ROLE");
        ScratchDatabase host(ScratchDatabase::Backend::Postgres, QStringLiteral("tst_dm_pg"));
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

QTEST_GUILESS_MAIN(DataModulePgTest)
#include "tst_datamodule_pg.moc"
