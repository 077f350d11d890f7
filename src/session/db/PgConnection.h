#pragma once

#include "session/db/StatementAhead.h"

#include <QSqlDatabase>

#include <memory>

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

// True when the client library has marked the connection broken (its server gone) while the driver
// still holds it: unlike a connection the host closed, which the driver has let go.
bool connectionBroken(const QSqlDatabase& connection);

// Sends the statement and returns at once; its result is read whole when asked for (StatementAhead).
// The values are converted as the driver converts them for booleans, integers, floating-point
// numbers and texts; a result with a column of another type the driver reads in a way of its own
// (numeric, dates and times, byte arrays) asks to be run again through the driver. nullptr when the
// connection is not PostgreSQL's, not open, or still running a statement.
std::unique_ptr<StatementAhead> sendAhead(const QSqlDatabase& connection, const QString& text);

} // namespace korva::pg
