#pragma once

class QSqlDatabase;

namespace korva {

// True when the client side already knows that the server of a PostgreSQL connection that was in use
// is gone: the client library marks the connection broken, or the driver has closed it by itself.
// Asks the client side only, never the server, so it costs nothing after every statement. Call it only
// for a connection that was open when the statement started. False for every other driver.
bool serverConnectionLost(const QSqlDatabase& connection);

} // namespace korva
