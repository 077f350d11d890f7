#pragma once

#include "session/Session.h"
#include "support/TestDatabases.h"

#include <QString>

#include <memory>

namespace korva::test {

// The set-up of a suite that works on one scratch host database through a session that adopted its
// connection. A suite derives from it (after QObject) and opens it in initTestCase, after
// KORVA_REQUIRE_TEST_BACKEND() (or afresh for each test function that needs rows of its own); `host`
// and `session` then serve the test functions. The session is always released before the database
// whose connection it adopted; closing is safe when nothing was opened (a suite without its server).
class ScratchSession {
public:
    ScratchSession() = default;
    ScratchSession(ScratchDatabase::Backend backend, const QString& connectionName)
    {
        openScratch(backend, connectionName);
    }
    ~ScratchSession() { closeScratch(); }
    ScratchSession(const ScratchSession&) = delete;
    ScratchSession& operator=(const ScratchSession&) = delete;

    // A fresh database with the schema and no rows (a suite's own rows go in through host->exec), and
    // a session over it in language 1; what was open before is closed first.
    void openScratch(ScratchDatabase::Backend backend, const QString& connectionName);
    void closeScratch();

    std::unique_ptr<ScratchDatabase> host;
    std::unique_ptr<Session> session;
};

} // namespace korva::test
