// Many clerks open the module at the same moment on one server. The session rows were once one table
// for every connection: a session could take another's rows (its language and company) and delete
// them, and korva-host deleted every session's rows before writing its own. Here sixteen korva-host
// processes hand their sessions over at once, each with its own language and company, and each must
// end with exactly its own.

#include "support/TestDatabases.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <vector>

using korva::test::ScratchDatabase;

class TestHostSessions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KORVA_REQUIRE_POSTGRES(); }
    void concurrentHostsKeepTheirSessions();
};

void TestHostSessions::concurrentHostsKeepTheirSessions()
{
    ScratchDatabase db(ScratchDatabase::Backend::Postgres, QStringLiteral("host_sessions"));
    constexpr int kHosts = 16;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The hand-over alone needs no display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> hosts;
    QStringList expected;
    for (int i = 0; i < kHosts; ++i) {
        const int language = 1 + i % 3;
        const int company = 101 + i;
        expected << QStringLiteral("LANGUAGE=%1 DEFAULT COMPANY=%2").arg(language).arg(company);
        auto host = std::make_unique<QProcess>();
        host->setProcessEnvironment(env);
        host->start(QStringLiteral(KORVA_HOST_PATH),
                    {QStringLiteral("run"), QStringLiteral("--sync-only"), QStringLiteral("--database"), db.url(),
                     QStringLiteral("--module"), QStringLiteral(KORVA_MODULE_PATH), QStringLiteral("--language"),
                     QString::number(language), QStringLiteral("--company"), QString::number(company)});
        hosts.push_back(std::move(host));
    }
    QStringList got;
    QStringList failures;
    for (int i = 0; i < kHosts; ++i) {
        QProcess& host = *hosts[i];
        if (!host.waitForFinished(120000))
            host.kill();
        const QString err = QString::fromUtf8(host.readAllStandardError()).trimmed();
        if (host.exitStatus() != QProcess::NormalExit || host.exitCode() != 0)
            failures << QStringLiteral("host %1 ended with %2: %3").arg(i).arg(host.exitCode()).arg(err);
        got << QString::fromUtf8(host.readAllStandardOutput()).trimmed();
    }
    qInfo("%d korva-host processes at once: %lld ms, %lld failed", kHosts, qint64(clock.elapsed()),
          qint64(failures.size()));
    QCOMPARE(failures, QStringList());
    QCOMPARE(got, expected);
    // Each took its own rows and deleted them; nothing of anyone's is left.
    QSqlQuery left(db.db());
    QVERIFY(left.exec(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session_conexao")) && left.next());
    QCOMPARE(left.value(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestHostSessions)
#include "tst_host_sessions_pg.moc"
