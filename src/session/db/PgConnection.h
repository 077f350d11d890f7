#pragma once

#include <QSqlDatabase>

namespace korva::pg {

// What libpq knows of a PostgreSQL connection that Qt's driver does not show. Every function is a
// no-op (or false) for a connection of another driver.

// True when the connection has no transaction block open and runs nothing: a statement sent now runs
// in a transaction of its own.
bool isIdle(const QSqlDatabase& connection);

// Asks the server to stop the statement now running on the connection, then reads and drops what it
// had already sent, up to the end of the statement, so that the next statement starts at once. Only
// for a statement whose own transaction may be rolled back: one sent while isIdle() was true.
void cancelRunning(const QSqlDatabase& connection);

// True when the client side already knows that the server of a PostgreSQL connection that was in use
// is gone: the client library marks the connection broken, or the driver has closed it by itself.
// Asks the client side only, never the server, so it costs nothing after every statement. Call it only
// for a connection that was open when the statement started.
bool serverConnectionLost(const QSqlDatabase& connection);

} // namespace korva::pg
