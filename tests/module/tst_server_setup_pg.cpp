// A PostgreSQL server set up as a database administrator would, with the least privileges that work:
// the cluster's administrator has CREATEROLE and nothing more, the database owner is a plain login
// role, and the ERP user only a member of the module's role. The owner's init-schema installs
// everything but the role and names what the administrator must run; once that is run, init-schema
// and seed pass without a warning, and the ERP user writes the session rows, has them taken by the
// module's DBSync, renders the report and enables the role on the module's own connection.
//
// The roles and the database are this test's own (the application role too, so that it really is
// missing at first on a cluster other tests share); the cluster's superuser makes and drops them.

#include "korva_module.h"

#include "LoadedModule.h"
#include "core/Errors.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "session/hostdb/HostDatabase.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QMetaMethod>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using korva::test::topLevel;

namespace {

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Statements of korva-host admin-sql's output, comments left out.
QStringList statementsOf(const QString& output)
{
    QStringList statements;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1String("--")))
            statements << text;
    }
    return statements;
}

} // namespace

class TestServerSetup : public QObject {
    Q_OBJECT
public slots:
    void languageChanged(int language) { m_language = language; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ownerInstallsAllButTheRole();
    void administratorRunsWhatWasNamed();
    void ownerInstallsAndSeedsWithoutWarnings();
    void erpUserWritesSessionRowsForDBSync();
    void erpUserRendersTheReport();
    void erpUserEnablesTheRoleOnTheModulesConnection();

private:
    QString urlAs(const QString& user) const;
    HostRun host(const QStringList& arguments) const;
    void asSuperuser(const QString& sql) const;
    // Runs a statement as a login role of the test database; the first value of its result, if any.
    QVariant valueAs(const QString& user, const QString& sql) const;

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QString m_database, m_owner, m_clerk, m_admin, m_role;
    bool m_created = false;
    int m_language = 1;
};

QString TestServerSetup::urlAs(const QString& user) const
{
    QUrl url(qEnvironmentVariable("KORVA_TEST_PG_URL"));
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + m_database);
    return url.toString();
}

HostRun TestServerSetup::host(const QStringList& arguments) const
{
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(QStringLiteral(KORVA_HOST_PATH), arguments);
    HostRun run;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        run.err = QStringLiteral("korva-host did not finish");
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

void TestServerSetup::asSuperuser(const QString& sql) const
{
    const QString name = QStringLiteral("server_setup_superuser");
    {
        QUrl url(qEnvironmentVariable("KORVA_TEST_PG_URL"));
        QSqlDatabase db = korva::hostdb::openConnection(url.toString(), name);
        QSqlQuery q(db);
        const bool ok = q.exec(sql);
        const QString error = q.lastError().text();
        q.finish();
        db.close();
        if (!ok) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw korva::DatabaseError(error + QStringLiteral("\n") + sql);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

QVariant TestServerSetup::valueAs(const QString& user, const QString& sql) const
{
    const QString name = QStringLiteral("server_setup_") + user;
    QVariant value;
    QString error;
    {
        QSqlDatabase db = korva::hostdb::openConnection(urlAs(user), name);
        QSqlQuery q(db);
        if (!q.exec(sql))
            error = q.lastError().text();
        else if (q.isSelect() && q.next())
            value = q.value(0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw korva::DatabaseError(error + QStringLiteral("\n") + sql);
    return value;
}

void TestServerSetup::initTestCase()
{
    KORVA_REQUIRE_POSTGRES();
    QVERIFY(m_dir.isValid());
    const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
    m_database = QStringLiteral("korva_t_setup_") + suffix;
    m_owner = QStringLiteral("korva_t_owner_") + suffix;
    m_clerk = QStringLiteral("korva_t_clerk_") + suffix;
    m_admin = QStringLiteral("korva_t_admin_") + suffix;
    m_role = QStringLiteral("korva_t_role_") + suffix;

    // korva-host with nothing of the user's: no settings file, a demo folder and runtime folder of its own.
    m_env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"KORVA_ROLE", "KORVA_DATABASE", "KORVA_DB_USER", "KORVA_DB_PASSWORD", "KORVA_SETTINGS_FILE"})
        m_env.remove(QString::fromLatin1(name));
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    QDir(m_dir.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    m_created = true;
    asSuperuser(QStringLiteral("CREATE ROLE %1 LOGIN").arg(m_owner));
    asSuperuser(QStringLiteral("CREATE ROLE %1 LOGIN").arg(m_clerk));
    asSuperuser(QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE").arg(m_admin));
    asSuperuser(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(m_database, m_owner));
}

void TestServerSetup::cleanupTestCase()
{
    if (!m_created)
        return;
    // The application role first: it holds the memberships the administrator granted.
    for (const QString& sql :
         {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database),
          QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_role), QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_clerk),
          QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_owner),
          QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_admin)}) {
        try {
            asSuperuser(sql);
        } catch (const std::exception& e) {
            qWarning("cleanup: %s", e.what());
        }
    }
}

// Without CREATEROLE the owner gets the whole schema, and one message naming the missing statements.
void TestServerSetup::ownerInstallsAllButTheRole()
{
    const HostRun run = host({QStringLiteral("init-schema"), QStringLiteral("--role"), m_role,
                              QStringLiteral("--database"), urlAs(m_owner)});
    QVERIFY2(run.exitCode == 3, qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("CREATE ROLE %1 NOLOGIN;").arg(m_role)), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("GRANT %1 TO <usuário do ERP>;").arg(m_role)), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("korva-host admin-sql")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1String("ERROR")) && !run.err.contains(QLatin1String("WARNING")),
             qPrintable(run.err));
    QCOMPARE(run.err.count(QStringLiteral("korva-host init-schema:")), 1);

    QCOMPARE(valueAs(m_owner, QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'").arg(m_role)).toInt(),
             0);
    QCOMPARE(valueAs(m_owner,
                     QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE schemaname LIKE 'korva%' "
                                    "AND tableowner <> current_user"))
                 .toInt(),
             0);
    QVERIFY(valueAs(m_owner, QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE schemaname LIKE 'korva%'")).toInt()
            >= 10);
    QVERIFY(valueAs(m_owner, QStringLiteral("SELECT COUNT(*) FROM korva.mensagem_erro")).toInt() > 0);
    QVERIFY(valueAs(m_owner, QStringLiteral("SELECT COUNT(*) FROM pg_proc WHERE proname = 'pkg_erro_mensagem_erro'"))
                .toInt()
            > 0);
}

// The statements admin-sql prints are exactly what a CREATEROLE administrator can run, and then none are left.
void TestServerSetup::administratorRunsWhatWasNamed()
{
    const QStringList arguments = {QStringLiteral("admin-sql"),
                                   QStringLiteral("--role"),
                                   m_role,
                                   QStringLiteral("--grant-to"),
                                   m_clerk,
                                   QStringLiteral("--database"),
                                   urlAs(m_owner)};
    const HostRun before = host(arguments);
    QVERIFY2(before.exitCode == 0, qPrintable(before.err));
    QCOMPARE(before.err, QString());
    const QStringList statements = statementsOf(before.out);
    QCOMPARE(statements,
             QStringList({QStringLiteral("CREATE ROLE %1 NOLOGIN;").arg(m_role),
                          QStringLiteral("GRANT %1 TO %2;").arg(m_role, m_clerk)}));
    for (const QString& sql : statements)
        valueAs(m_admin, sql);

    const HostRun after = host(arguments);
    QVERIFY2(after.exitCode == 0, qPrintable(after.err));
    QCOMPARE(statementsOf(after.out), QStringList());
}

// The fault: a plain ANALYZE as the owner warned for every shared catalogue (about 48 lines).
void TestServerSetup::ownerInstallsAndSeedsWithoutWarnings()
{
    const HostRun install = host({QStringLiteral("init-schema"), QStringLiteral("--role"), m_role,
                                  QStringLiteral("--database"), urlAs(m_owner)});
    QVERIFY2(install.exitCode == 0, qPrintable(install.err));
    QCOMPARE(install.err, QString());
    QCOMPARE(install.out.trimmed(), QStringLiteral("Esquema instalado."));

    const HostRun seed = host({QStringLiteral("seed"), QStringLiteral("--scale"), QStringLiteral("1"),
                               QStringLiteral("--role"), m_role, QStringLiteral("--database"), urlAs(m_owner)});
    QVERIFY2(seed.exitCode == 0, qPrintable(seed.err));
    QCOMPARE(seed.err, QString());
    QVERIFY2(seed.out.startsWith(QLatin1String("Almoxarifados:")), qPrintable(seed.out));
    // The statistics the report's plans depend on were taken all the same.
    QCOMPARE(valueAs(m_owner,
                     QStringLiteral("SELECT COUNT(*) FROM pg_stat_user_tables WHERE schemaname LIKE 'korva%' "
                                    "AND last_analyze IS NULL AND relname IN ('endereco_almoxarifado', 'pallet', "
                                    "'lote_entrada', 'posicao_etiqueta')"))
                 .toInt(),
             0);
}

// The host writes the session rows as the ERP user; the module's DBSync reads and deletes them on
// that user's connection and takes the language from them.
void TestServerSetup::erpUserWritesSessionRowsForDBSync()
{
    const QString connection = QStringLiteral("server_setup_erp_host");
    {
        QSqlDatabase db = korva::hostdb::openConnection(urlAs(m_clerk), connection);
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) "
                                       "VALUES ('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '1', 2)")),
                 qPrintable(q.lastError().text()));

        korva::test::LoadedModule module;
        QVERIFY2(module.load(), qPrintable(module.library.errorString()));
        QWidget* window = topLevel(QStringLiteral("KorvaModuleApplication"));
        QObject* languages = window ? window->findChild<QObject*>(QStringLiteral("siLangDispatcher_Main")) : nullptr;
        QVERIFY(languages);
        const QMetaMethod changed =
            languages->metaObject()->method(languages->metaObject()->indexOfSignal("languageChanged(int)"));
        QVERIFY(
            connect(languages, changed, this, metaObject()->method(metaObject()->indexOfSlot("languageChanged(int)"))));

        QString failure;
        try {
            module.dbSync(nullptr, connection.toUtf8().constData(), nullptr);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        module.libExit();
        module.library.unload();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(m_language, 3);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session WHERE name LIKE '*BDE*%'"))
                && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// The report's statements, the company logo and the user name, read as the ERP user.
void TestServerSetup::erpUserRendersTheReport()
{
    const QString pdf = m_dir.filePath(QStringLiteral("erp.pdf"));
    const HostRun run =
        host({QStringLiteral("render"), QStringLiteral("--warehouse"), QStringLiteral("0"), QStringLiteral("--chamber"),
              QStringLiteral("0"), QStringLiteral("--pdf"), pdf, QStringLiteral("--database"), urlAs(m_clerk)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY2(file.size() > 20000, qPrintable(QString::number(file.size()))); // pages of rows, not an empty report
}

// The module's own connection as the ERP user: the after-connect handler enables the role by
// membership, and the module's statements run under it.
void TestServerSetup::erpUserEnablesTheRoleOnTheModulesConnection()
{
    qputenv("KORVA_SETTINGS_FILE", QFile::encodeName(m_dir.filePath(QStringLiteral("none.ini"))));
    qputenv("KORVA_ROLE", m_role.toUpper().toUtf8()); // the setting is written as an unquoted name
    korva::Session session;
    TDataModule_Library module(session);
    module.Database1->setParams({QStringLiteral("SERVER NAME=") + urlAs(m_clerk), QStringLiteral("DEFAULT COMPANY=1")});
    korva::Query q(session);
    q.setSqlText(QStringLiteral("SELECT current_user AS role_now, korva.pkg_korva_get_empresa() AS empresa, "
                                "(SELECT COUNT(*) FROM korva.v_posicao_etiqueta) AS labels"));
    q.open();
    QCOMPARE(q.field("ROLE_NOW").asString(), m_role);
    QCOMPARE(q.field("EMPRESA").asInteger(), 1);
    QVERIFY(q.field("LABELS").asInteger() > 0);
    q.close();
    module.Database1->close();
    qunsetenv("KORVA_ROLE");
    qunsetenv("KORVA_SETTINGS_FILE");
}

QTEST_MAIN(TestServerSetup)
#include "tst_server_setup_pg.moc"
