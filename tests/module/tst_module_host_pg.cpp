// The module on a PostgreSQL host connection, loaded as a host loads it: the session rows are read and
// deleted through the host's connection, and the server clock (LOCALTIMESTAMP under the session's time
// zone) is compared with the local one.

#include "korva_module.h"

#include "LoadedModule.h"
#include "support/TestDatabases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLibrary>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

using korva::test::ScratchDatabase;
using korva::test::topLevel;

namespace {

// The one name ties both sides together: the scratch database is opened with it, and dbSync is
// later given it to find that same connection.
const QString kHost = QStringLiteral("pg_host_connection");

} // namespace

// Qt Test runs the private slots in the order declared, and they share one database and one loaded
// module. initTestCase loads the module, the DBSync test leaves a single row in the session table,
// the clock test runs against that state, and the last test counts the row after unloading the
// library.
class TestModuleHostPg : public QObject {
    Q_OBJECT
public slots:
    // Public, because Qt Test would run a private slot as a test.
    void languageChanged(int language) { m_language = language; }

private slots:
    void initTestCase();
    void dbSyncTakesSessionRows();
    void modalScreenComparesClocks_data();
    void modalScreenComparesClocks();
    void libExitKeepsHostConnection();

private:
    std::unique_ptr<ScratchDatabase> m_db;
    // Declared after m_db and so destroyed before it.
    korva::test::LoadedModule m_module;
    int m_language = 1;
};

void TestModuleHostPg::initTestCase()
{
    KORVA_REQUIRE_POSTGRES();
    m_db = std::make_unique<ScratchDatabase>(ScratchDatabase::Backend::Postgres, kHost);
    QVERIFY2(m_module.load(), qPrintable(m_module.library.errorString()));

    QWidget* window = topLevel(QStringLiteral("KorvaModuleApplication"));
    QVERIFY(window);
    QObject* languages = window->findChild<QObject*>(QStringLiteral("siLangDispatcher_Main"));
    QVERIFY(languages);
    // The signal is looked up by its signature at run time, as the test has only a QObject
    // pointer. An unknown signature gives an invalid method, and connect then returns false.
    const QMetaMethod changed = languages->metaObject()->method(languages->metaObject()->indexOfSignal("languageChanged(int)"));
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("languageChanged(int)"));
    QVERIFY(connect(languages, changed, this, slot));
}

void TestModuleHostPg::dbSyncTakesSessionRows()
{
    m_db->exec(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES "
                              "('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '7', 2), ('HOST OWN ROW', 'x', 3)"));
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    QCOMPARE(m_language, 3);
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("SELECT name FROM korva.korva_session ORDER BY name")));
    QStringList left;
    while (q.next())
        left << q.value(0).toString();
    // Both '*BDE*' rows are gone and the third, which the module did not take, stays; the last
    // test counts on it.
    QCOMPARE(left, QStringList{QStringLiteral("HOST OWN ROW")});
}

void TestModuleHostPg::modalScreenComparesClocks_data()
{
    QTest::addColumn<int>("skewMinutes");
    QTest::addColumn<bool>("warns");
    QTest::newRow("same zone") << 0 << false;
    QTest::newRow("server 2 h ahead") << 120 << false;
    QTest::newRow("server 4 h ahead") << 240 << true;
    QTest::newRow("server 5 h behind") << -300 << true;
}

void TestModuleHostPg::modalScreenComparesClocks()
{
    QFETCH(int, skewMinutes);
    QFETCH(bool, warns);
    // The server's local time follows the session's time zone: shift it against the local zone.
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60 + skewMinutes;
    // Sign, hours and minutes are written separately, as C++ division would carry the sign into
    // both parts. With a local offset of -180 minutes and a skew of -300, the offset is -480 and
    // the text '-08:00'.
    m_db->exec(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                   .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                   .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                   .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0')));

    QString warning;
    bool screenShown = false;
    QTimer poll;
    // The modal showScreen call blocks, so the timer must already be running to close whatever
    // appears from inside that call's event loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                warning = box->text();
                box->button(QMessageBox::Ok)->click();
                // The widget list is a snapshot that closing a window may make stale, so the loop
                // ends here.
                return;
            }
            if (w->objectName() == QLatin1String("F_REnderecamentoProduto")) {
                screenShown = true;
                static_cast<QDialog*>(w)->reject();
                return;
            }
        }
    });
    poll.start(50);
    m_module.showScreen(nullptr, true);
    // Restored before the checks, because a failing QCOMPARE leaves the function at once.
    m_db->exec(QStringLiteral("SET TIME ZONE LOCAL"));

    // Warning and screen exclude each other: 240 minutes gives only the message, 120 only the
    // screen.
    QCOMPARE(screenShown, !warns);
    QCOMPARE(warning.isEmpty(), !warns);
    QVERIFY(!topLevel(QStringLiteral("F_REnderecamentoProduto")));
}

void TestModuleHostPg::libExitKeepsHostConnection()
{
    m_module.libExit();
    QVERIFY(!topLevel(QStringLiteral("F_Erro")));
    QVERIFY(m_module.library.unload());
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

QTEST_MAIN(TestModuleHostPg)
#include "tst_module_host_pg.moc"
