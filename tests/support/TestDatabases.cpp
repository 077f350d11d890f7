/*
 * Creates throwaway databases for tests, each a SQLite folder or a PostgreSQL database with the
 * schema installed, and removes them again. PostgreSQL databases are created and dropped over
 * short-lived admin connections to the cluster in KORVA_TEST_PG_URL, while the fixture's own
 * connection stays registered under its name until release. The process-wide backend setting is
 * only stored here: the fixture uses the backend passed to its constructor.
 */
#include "support/TestDatabases.h"

#include "core/Errors.h"
#include "host/Schema.h"
#include "session/hostdb/HostDatabase.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

namespace korva::test {

namespace {
ScratchDatabase::Backend g_testBackend = ScratchDatabase::Backend::Sqlite;
} // namespace

ScratchDatabase::Backend testBackend()
{
    return g_testBackend;
}

// SuiteMain.cpp calls this before the suite's main when the suite was asked for by its _pg name.
void setTestBackend(ScratchDatabase::Backend backend)
{
    g_testBackend = backend;
}

namespace {

QString adminUrl()
{
    return qEnvironmentVariable("KORVA_TEST_PG_URL");
}

QString uniqueSuffix()
{
    // Base 36 gives at most 13 digits and lowercase letters, so the name needs no quoting in SQL
    // and PostgreSQL's case folding leaves it unchanged.
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Runs `work` on a short-lived connection to the admin database of the test cluster.
template <typename Work>
void withAdminConnection(Work work)
{
    // The block below ends the life of admin before removeDatabase, which expects no QSqlDatabase
    // handle to the connection to remain.
    const QString name = QStringLiteral("korva_test_admin_") + uniqueSuffix();
    {
        QSqlDatabase admin = hostdb::openConnection(adminUrl(), name);
        try {
            work(admin);
        } catch (...) {
            admin.close();
            // Here admin is still in scope, so its handle is dropped by hand before the connection
            // is removed.
            admin = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void execOn(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
}

// Closes the fixture connection and drops the PostgreSQL database, if any.
void release(const QString& connectionName, QString& pgDatabase)
{
    if (QSqlDatabase::contains(connectionName)) {
        // The false keeps Qt from opening a closed connection just to close it, and the temporary
        // handle is gone before the next line.
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    if (pgDatabase.isEmpty())
        return;
    const QString database = pgDatabase;
    // Cleared before the drop, so a second call does not try again.
    pgDatabase.clear();
    // A failed drop is only logged, since this runs in the destructor and while another exception
    // is being handled.
    try {
        // FORCE ends connections that code under test opened on its own and left behind.
        withAdminConnection([&](QSqlDatabase& admin) {
            execOn(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        });
    } catch (const std::exception& e) {
        qWarning("ScratchDatabase: could not drop %s: %s", qPrintable(database), e.what());
    }
}

} // namespace

ScratchDatabase::ScratchDatabase(Backend backend, const QString& connectionName)
    : m_backend(backend)
    , m_connectionName(connectionName)
{
    if (backend == Backend::Sqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            throw DatabaseError(QStringLiteral("cannot create a temporary folder: ") + m_dir->errorString());
        m_url = QStringLiteral("sqlite:") + m_dir->path();
    } else {
        if (adminUrl().isEmpty())
            throw DatabaseError(QStringLiteral("KORVA_TEST_PG_URL is not set"));
        m_pgDatabase = QStringLiteral("korva_t_") + uniqueSuffix();
        withAdminConnection(
            [&](QSqlDatabase& admin) { execOn(admin, QStringLiteral("CREATE DATABASE %1").arg(m_pgDatabase)); });
        // Only the path is replaced, so host, user and options stay those of the admin URL.
        QUrl url(adminUrl());
        url.setPath(QStringLiteral("/") + m_pgDatabase);
        m_url = url.toString();
    }
    try {
        QSqlDatabase db = hostdb::openConnection(m_url, m_connectionName);
        hostdb::installSchema(db);
    } catch (...) {
        release(m_connectionName, m_pgDatabase); // the constructor did not finish: release what it made
        throw;
    }
}

// The connection is closed here, before m_dir deletes the SQLite folder as a member.
ScratchDatabase::~ScratchDatabase()
{
    release(m_connectionName, m_pgDatabase);
}

// Returns a handle without opening the connection; callers must let go of it before the fixture is
// destroyed.
QSqlDatabase ScratchDatabase::db() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString ScratchDatabase::url() const
{
    return m_url;
}

void ScratchDatabase::exec(const QString& sql) const
{
    try {
        execOn(db(), sql);
    } catch (const DatabaseError& e) {
        qWarning("ScratchDatabase::exec failed: %s", e.what());
        throw;
    }
}

// Connecting is the whole check, and the static keeps its result for the rest of the process, so a
// cluster that starts later goes unnoticed.
bool postgresAvailable()
{
    static const bool available = [] {
        if (adminUrl().isEmpty())
            return false;
        try {
            withAdminConnection([](QSqlDatabase&) {});
            return true;
        } catch (const std::exception& e) {
            qWarning("PostgreSQL test cluster not reachable: %s", e.what());
            return false;
        }
    }();
    return available;
}

} // namespace korva::test
