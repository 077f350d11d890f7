/*
 * Builds a Session and has its database adopt the caller's named connection before handing over
 * ownership.
 */
#include "support/TestSession.h"

#include "session/db/Database.h"

namespace korva::test {

std::unique_ptr<Session> adoptedSession(const QString& connectionName)
{
    auto session = std::make_unique<Session>();
    session->database().adopt(connectionName);
    return session;
}

} // namespace korva::test
