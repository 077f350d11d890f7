// Drives the built module exactly as a host does, on a SQLite host connection (tst_module_host) and on a
// PostgreSQL one (tst_module_host_pg): load the shared library, resolve the three exports, hand over an
// open connection with session rows, open the screen, release, unload. The session rows are read and
// deleted through the host's connection, and the server clock is compared with the local one (moved by
// the embedded database's clock offset on SQLite, by the session's time zone on PostgreSQL). The
// library has its own copy of every static object, so its state is observed only through the database,
// through the exports, and through its windows found by name among the application's top-level widgets.

#include "korva_module.h"

#include "LoadedModule.h"
#include "core/Errors.h"
#include "session/hostdb/HostDatabase.h"
#include "support/TestDatabases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

using korva::test::onPostgres;
using korva::test::ScratchDatabase;
using korva::test::topLevel;

namespace {

const QString kHost = QStringLiteral("host_connection");

// The module's language dispatcher, reached through the module's application window.
QObject* dispatcher()
{
    QWidget* window = topLevel(QStringLiteral("KorvaModuleApplication"));
    return window ? window->findChild<QObject*>(QStringLiteral("siLangDispatcher_Main")) : nullptr;
}

// The parameter list that DBSync gave the module's database component.
QStringList moduleParams()
{
    QWidget* window = topLevel(QStringLiteral("KorvaModuleApplication"));
    QObject* database = window ? window->findChild<QObject*>(QStringLiteral("Database1")) : nullptr;
    return database ? database->property("params").toStringList() : QStringList{QStringLiteral("no Database1")};
}

// Texts that Qt itself gives widgets: a message box's Yes button and the first entry of an edit's
// context menu.
QStringList qtTexts()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Yes | QMessageBox::No);
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    return {box.button(QMessageBox::Yes)->text(), menu->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0)};
}

// What appeared while a modal call ran, closed as soon as it was seen.
struct ModalObservation {
    QString warningText;
    QStringList warningButtons;
    bool screenShown = false;
    bool screenModal = false;
};

} // namespace

class TestModuleHost : public QObject {
    Q_OBJECT
public slots:
    // The dispatcher reports every change of its language (it starts with 1).
    void languageChanged(int language) { m_language = language; }

private slots:
    void initTestCase();
    void loadCreatesHiddenModuleForms();
    void dbSyncLeavesOnlyTheHostsRows();
    void dbSyncTakesSessionRowsAndLanguage();
    void dbSyncRefusesUnknownConnectionAndChangesNothing();
    void secondDbSyncWithoutRowsFallsBackToPortuguese();
    void dbSyncTakesOnlyItsConnectionsRows();
    void languageEntryThatIsNotANumber_data();
    void languageEntryThatIsNotANumber();
    void failedSessionReadKeepsLanguage();
    void qtTextsFollowTheSessionLanguage_data();
    void qtTextsFollowTheSessionLanguage();
    void modalScreenComparesClocks_data();
    void modalScreenComparesClocks();
    void modelessScreenIgnoresClock();
    void libExitReleasesModuleAndKeepsHostConnection();

private:
    void writeSessionRows(const QList<QPair<QString, QString>>& rows);
    int sessionRowCount(const QString& likePattern);
    void setServerClockOffset(int seconds);
    void resetServerClock();
    ModalObservation callModal();

    std::unique_ptr<ScratchDatabase> m_db;
    korva::test::LoadedModule m_module;
    int m_language = 1;
    int activeLanguage() const { return dispatcher() ? m_language : -1; }
};

void TestModuleHost::writeSessionRows(const QList<QPair<QString, QString>>& rows)
{
    int n = 0;
    for (const auto& [name, value] : rows) {
        QSqlQuery q(m_db->db());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES (?, ?, ?)")));
        q.addBindValue(name);
        q.addBindValue(value);
        q.addBindValue(++n);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

int TestModuleHost::sessionRowCount(const QString& likePattern)
{
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session WHERE name LIKE ?"));
    q.addBindValue(likePattern);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Moves the server clock against the local one: the embedded database has a clock offset; the
// PostgreSQL server's local time follows the session's time zone, shifted against the local zone.
void TestModuleHost::setServerClockOffset(int seconds)
{
    if (!onPostgres()) {
        m_db->exec(QStringLiteral("SELECT korva_set_clock_offset(%1)").arg(seconds));
        return;
    }
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60 + seconds / 60;
    m_db->exec(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                   .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                   .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                   .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0')));
}

void TestModuleHost::resetServerClock()
{
    m_db->exec(onPostgres() ? QStringLiteral("SET TIME ZONE LOCAL")
                            : QStringLiteral("SELECT korva_set_clock_offset(0)"));
}

ModalObservation TestModuleHost::callModal()
{
    ModalObservation seen;
    QTimer poll;
    int ticks = 0;
    connect(&poll, &QTimer::timeout, this, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seen.warningText = box->text();
                for (QAbstractButton* b : box->buttons())
                    seen.warningButtons << b->text();
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
                return;
            }
            if (w->objectName() == QLatin1String("F_REnderecamentoProduto")) {
                seen.screenShown = true;
                seen.screenModal = w->isModal();
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->reject();
                else
                    w->close();
                return;
            }
        }
        if (ticks > 200) { // nothing appeared in 10 s: close whatever is open so that the test ends
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    w->close();
        }
    });
    poll.start(50);
    m_module.showScreen(nullptr, true);
    return seen;
}

void TestModuleHost::initTestCase()
{
    KORVA_REQUIRE_TEST_BACKEND();
    m_db = std::make_unique<ScratchDatabase>(korva::test::testBackend(), kHost);
    QVERIFY2(m_module.load(), qPrintable(m_module.library.errorString()));

    QObject* languages = dispatcher();
    QVERIFY(languages);
    const QMetaObject* meta = languages->metaObject();
    const QMetaMethod changed = meta->method(meta->indexOfSignal("languageChanged(int)"));
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("languageChanged(int)"));
    QVERIFY(changed.isValid() && slot.isValid());
    QVERIFY(connect(languages, changed, this, slot));
}

void TestModuleHost::loadCreatesHiddenModuleForms()
{
    // The process had a QApplication when the library was loaded, so start-up ran at load.
    QWidget* window = topLevel(QStringLiteral("KorvaModuleApplication"));
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    for (const char* name :
         {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report", "F_Erro"}) {
        QWidget* form = topLevel(QString::fromLatin1(name));
        QVERIFY2(form, name);
        QCOMPARE(form->parentWidget(), window);
        QVERIFY2(!form->isVisible(), name);
    }
    QVERIFY(dispatcher());
    QCOMPARE(activeLanguage(), 1);
}

// Only the module's own rows go: the host's row stays.
void TestModuleHost::dbSyncLeavesOnlyTheHostsRows()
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
    QCOMPARE(left, QStringList{QStringLiteral("HOST OWN ROW")});
    m_db->exec(QStringLiteral("DELETE FROM korva.korva_session"));
}

void TestModuleHost::dbSyncTakesSessionRowsAndLanguage()
{
    writeSessionRows({{"*BDE*LANGUAGE", "2"}, {"*BDE*DEFAULT COMPANY", "7"}, {"*BDE*SQLQRYMODE", "SERVER"}});
    m_db->exec(
        QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('HOST OWN ROW', 'x', 9)"));

    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);

    QCOMPARE(sessionRowCount(QStringLiteral("*BDE*%")), 0);
    QCOMPARE(sessionRowCount(QStringLiteral("HOST OWN ROW")), 1);
    QCOMPARE(activeLanguage(), 2);
    m_db->exec(QStringLiteral("DELETE FROM korva.korva_session"));
}

// Another clerk's session wrote its rows a moment earlier and has not handed them over yet: DBSync on
// this connection takes only this connection's rows, and the other session's stay for its own DBSync.
void TestModuleHost::dbSyncTakesOnlyItsConnectionsRows()
{
    if (!onPostgres())
        QSKIP("one user per SQLite file: the session rows are a plain table there");
    const QString otherName = QStringLiteral("other_clerk");
    {
        QSqlDatabase other = korva::hostdb::openConnection(m_db->url(), otherName);
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES "
                                      "('*BDE*LANGUAGE', '2', 1), ('*BDE*DEFAULT COMPANY', '20', 2)")));
        writeSessionRows({{"*BDE*LANGUAGE", "3"}, {"*BDE*DEFAULT COMPANY", "7"}});

        m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
        QCOMPARE(activeLanguage(), 3);
        QVERIFY(moduleParams().contains(QStringLiteral("DEFAULT COMPANY=7")));
        QVERIFY(!moduleParams().contains(QStringLiteral("DEFAULT COMPANY=20")));
        QCOMPARE(sessionRowCount(QStringLiteral("*BDE*%")), 0);
        QVERIFY(q.exec(QStringLiteral("SELECT name, c_value FROM korva.korva_session ORDER BY n_value")));
        QStringList left;
        while (q.next())
            left << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        QCOMPARE(left, (QStringList{"*BDE*LANGUAGE=2", "*BDE*DEFAULT COMPANY=20"}));

        // The other session has ended: a new connection, which the module adopts next, finds none of
        // its rows.
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(otherName);
    {
        QSqlDatabase later = korva::hostdb::openConnection(m_db->url(), otherName);
        m_module.dbSync(nullptr, otherName.toUtf8().constData(), nullptr);
        const int language = activeLanguage();
        const QStringList params = moduleParams();
        m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
        later.close();
        QCOMPARE(language, 1);
        QCOMPARE(params, QStringList());
    }
    QSqlDatabase::removeDatabase(otherName);
}

void TestModuleHost::dbSyncRefusesUnknownConnectionAndChangesNothing()
{
    writeSessionRows({{"*BDE*LANGUAGE", "3"}});
    bool refused = false;
    for (const char* name : {"no_such_connection", ""}) {
        try {
            m_module.dbSync(nullptr, name, nullptr);
        } catch (const korva::DatabaseError& e) {
            // Caught by its own type across the library boundary, with a message that names the problem.
            refused = true;
            QVERIFY2(e.message().contains(QStringLiteral("conexão")), qPrintable(e.message()));
        }
        QVERIFY2(refused, name);
        refused = false;
    }
    QCOMPARE(sessionRowCount(QStringLiteral("*BDE*%")), 1);
    QCOMPARE(activeLanguage(), 2);
    m_db->exec(QStringLiteral("DELETE FROM korva.korva_session"));
}

void TestModuleHost::secondDbSyncWithoutRowsFallsBackToPortuguese()
{
    writeSessionRows({{"*BDE*LANGUAGE", "3"}});
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    QCOMPARE(activeLanguage(), 3);
    // The first call deleted the rows; the host wrote none again.
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    QCOMPARE(activeLanguage(), 1);
}

void TestModuleHost::languageEntryThatIsNotANumber_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("not a number") << "*BDE*LANGUAGE"
                                  << "ES";
    QTest::newRow("no LANGUAGE entry") << "*BDE*DEFAULT COMPANY"
                                       << "1";
    QTest::newRow("lower-case name") << "*BDE*language"
                                     << "x";
}

void TestModuleHost::languageEntryThatIsNotANumber()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    writeSessionRows({{"*BDE*LANGUAGE", "2"}});
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    QCOMPARE(activeLanguage(), 2);
    writeSessionRows({{name, value}});
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    QCOMPARE(activeLanguage(), 1);
}

void TestModuleHost::failedSessionReadKeepsLanguage()
{
    writeSessionRows({{"*BDE*LANGUAGE", "2"}});
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    QCOMPARE(activeLanguage(), 2);

    // The session-row query fails inside the module; its database error reaches the host by type.
    m_db->exec(QStringLiteral("ALTER TABLE korva.korva_session RENAME TO korva_session_away"));
    bool refused = false;
    try {
        m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    } catch (const korva::DatabaseError&) {
        refused = true;
    }
    m_db->exec(QStringLiteral("ALTER TABLE korva.korva_session_away RENAME TO korva_session"));
    QVERIFY(refused);
    QCOMPARE(activeLanguage(), 2);

    writeSessionRows({{"*BDE*LANGUAGE", "3"}});
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    QCOMPARE(activeLanguage(), 3);
}

// Portuguese screens showed Qt's own texts ("Yes", "No", the dialogs, the edit's menu) in English.
void TestModuleHost::qtTextsFollowTheSessionLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Portuguese") << "1" << QStringList{"&Sim", "&Desfazer"};
    QTest::newRow("Spanish") << "2" << QStringList{"&Sí", "&Deshacer"};
    QTest::newRow("English") << "3" << QStringList{"&Yes", "&Undo"};
    QTest::newRow("Portuguese again") << "1" << QStringList{"&Sim", "&Desfazer"};
}

void TestModuleHost::qtTextsFollowTheSessionLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    writeSessionRows({{"*BDE*LANGUAGE", language}});
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    QCOMPARE(qtTexts(), texts);
}

void TestModuleHost::modalScreenComparesClocks_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<bool>("warns");
    if (onPostgres()) {
        // The session's time zone moves in whole minutes.
        QTest::newRow("same zone") << 0 << false;
        QTest::newRow("server 2 h ahead") << 120 * 60 << false;
        QTest::newRow("server 4 h ahead") << 240 * 60 << true;
        QTest::newRow("server 5 h behind") << -300 * 60 << true;
        return;
    }
    // The server clock has whole seconds, so the live cases keep a margin of a second or two from the
    // three-hour bound; the exact bounds are covered by the rules test.
    QTest::newRow("same clock") << 0 << false;
    QTest::newRow("server 3 h ahead") << 3 * 3600 << false;
    QTest::newRow("server just under 3 h behind") << -(3 * 3600 - 2) << false;
    QTest::newRow("server 3 h 2 s ahead") << 3 * 3600 + 2 << true;
    QTest::newRow("server 3 h 2 s behind") << -(3 * 3600 + 2) << true;
    QTest::newRow("server a day behind") << -24 * 3600 << true;
}

void TestModuleHost::modalScreenComparesClocks()
{
    QFETCH(int, offsetSeconds);
    QFETCH(bool, warns);
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    setServerClockOffset(offsetSeconds);
    const ModalObservation seen = callModal();
    resetServerClock();

    QCOMPARE(seen.screenShown, !warns);
    QCOMPARE(seen.warningText.isEmpty(), !warns);
    if (warns) {
        QCOMPARE(seen.warningText, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        QCOMPARE(seen.warningButtons.size(), 1);
        QVERIFY(!seen.screenShown);
    } else {
        QVERIFY(seen.warningText.isEmpty());
        QVERIFY(seen.screenShown);
        QVERIFY(seen.screenModal);
    }
    // Destroyed in both outcomes.
    QVERIFY(!topLevel(QStringLiteral("F_REnderecamentoProduto")));
}

void TestModuleHost::modelessScreenIgnoresClock()
{
    m_module.dbSync(nullptr, kHost.toUtf8().constData(), nullptr);
    setServerClockOffset(24 * 3600);
    m_module.showScreen(nullptr, false); // returns at once
    resetServerClock();

    QPointer<QWidget> screen = topLevel(QStringLiteral("F_REnderecamentoProduto"));
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox*>(w) || !w->isVisible());
    // Closing hides it; the module keeps it until it is unloaded.
    screen->close();
    QCoreApplication::processEvents();
    QVERIFY(screen);
    QVERIFY(!screen->isVisible());
}

void TestModuleHost::libExitReleasesModuleAndKeepsHostConnection()
{
    QPointer<QWidget> window = topLevel(QStringLiteral("KorvaModuleApplication"));
    QPointer<QWidget> hiddenScreen = topLevel(QStringLiteral("F_REnderecamentoProduto"));
    QVERIFY(window && hiddenScreen);

    QCOMPARE(qtTexts().value(0), QStringLiteral("&Sim"));
    m_module.libExit();
    // The host gets Qt's texts back as they were before the module was loaded.
    QCOMPARE(qtTexts().value(0), QStringLiteral("&Yes"));
    for (const char* name :
         {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report", "F_Erro"})
        QVERIFY2(!topLevel(QString::fromLatin1(name)), name);
    QVERIFY(!dispatcher());

    QVERIFY(m_db->db().isOpen());
    writeSessionRows({{"*BDE*LANGUAGE", "1"}});
    QCOMPARE(sessionRowCount(QStringLiteral("*BDE*%")), 1);

    // Unloading destroys what the host left open (the hidden modeless screen) before the code goes.
    QVERIFY(m_module.library.unload());
    QVERIFY(!window);
    QVERIFY(!hiddenScreen);
    QVERIFY(m_db->db().isOpen());
    QCOMPARE(sessionRowCount(QStringLiteral("*BDE*%")), 1);
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

QTEST_MAIN(TestModuleHost)
#include "tst_module_host.moc"
