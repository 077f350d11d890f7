#include "session/db/ConnectionState.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

#include <cstring>

namespace korva {

bool serverConnectionLost(const QSqlDatabase& connection)
{
    if (!connection.isValid() || connection.driverName() != QLatin1String("QPSQL") || !connection.driver())
        return false;
    // The driver closes a connection by itself once it sees the server gone.
    if (!connection.isOpen())
        return true;
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    return !pg || PQstatus(pg) == CONNECTION_BAD;
}

} // namespace korva
