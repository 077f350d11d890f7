#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace korva::test {

// A throwaway host database with the schema installed and no rows (seed it or insert what a test
// needs). SQLite: a temporary folder. PostgreSQL: a fresh database in the cluster that scripts/test
// started (KORVA_TEST_PG_URL), dropped again by the destructor.
class ScratchDatabase {
public:
    enum class Backend { Sqlite, Postgres };

    // connectionName: the QSqlDatabase connection the fixture opens (the "host connection").
    ScratchDatabase(Backend backend, const QString& connectionName);
    ~ScratchDatabase(); // closes and removes the connection, drops the PostgreSQL database

    QSqlDatabase db() const;
    QString url() const; // sqlite:DIR or postgresql://... of this database
    QString connectionName() const { return m_connectionName; }
    Backend backend() const { return m_backend; }

    // Runs a statement on the fixture connection; fails the test (QFAIL-style throw) on error.
    void exec(const QString& sql) const;

private:
    Backend m_backend;
    QString m_connectionName;
    QString m_url;
    QString m_pgDatabase;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// True when PostgreSQL tests can run. When it cannot and KORVA_REQUIRE_PG=1 (scripts/test), this
// reports a failure; otherwise the caller should QSKIP.
bool postgresAvailable();

// The backend of a test written once for both (BOTH_BACKENDS in its folder's CMakeLists.txt): SQLite
// when it runs as tst_x, PostgreSQL when it runs as tst_x_pg (the program's main sets it before the
// suite starts; not to be read before that, from a static initialiser).
ScratchDatabase::Backend testBackend();
void setTestBackend(ScratchDatabase::Backend backend);

// True when such a test runs on PostgreSQL.
inline bool onPostgres()
{
    return testBackend() == ScratchDatabase::Backend::Postgres;
}

} // namespace korva::test

// Use at the start of a test function that needs PostgreSQL.
#define KORVA_REQUIRE_POSTGRES()                                                                                       \
    do {                                                                                                               \
        if (!korva::test::postgresAvailable()) {                                                                       \
            if (qEnvironmentVariableIntValue("KORVA_REQUIRE_PG"))                                                      \
                QFAIL("PostgreSQL is required (KORVA_REQUIRE_PG=1) but KORVA_TEST_PG_URL is not reachable");           \
            QSKIP("PostgreSQL not available (set KORVA_TEST_PG_URL)");                                                 \
        }                                                                                                              \
    } while (0)

// Use at the start of initTestCase() of a test written once for both backends: its PostgreSQL build
// needs the cluster.
#define KORVA_REQUIRE_TEST_BACKEND()                                                                                   \
    do {                                                                                                               \
        if (korva::test::onPostgres())                                                                                 \
            KORVA_REQUIRE_POSTGRES();                                                                                  \
    } while (0)
