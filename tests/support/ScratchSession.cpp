/*
 * Opens and closes a scratch database together with the session that adopts its connection.
 */
#include "support/ScratchSession.h"

#include "support/TestSession.h"

namespace korva::test {

void ScratchSession::openScratch(ScratchDatabase::Backend backend, const QString& connectionName)
{
    // Otherwise the new database would be built while the old one still held its connection.
    closeScratch();
    host = std::make_unique<ScratchDatabase>(backend, connectionName);
    session = adoptedSession(connectionName);
}

void ScratchSession::closeScratch()
{
    session.reset();
    host.reset();
}

} // namespace korva::test
