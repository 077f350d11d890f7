#include "session/db/PgConnection.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

#include <cstring>

namespace korva::pg {

namespace {
PGconn* handle(const QSqlDatabase& connection)
{
    if (connection.driverName() != QLatin1String("QPSQL") || !connection.driver())
        return nullptr;
    const QVariant v = connection.driver()->handle();
    // The driver's type name: the typedef or the struct it names, depending on the Qt version.
    if (!v.isValid() || (std::strcmp(v.typeName(), "PGconn*") != 0 && std::strcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}
} // namespace

bool isIdle(const QSqlDatabase& connection)
{
    PGconn* conn = handle(connection);
    return conn && PQtransactionStatus(conn) == PQTRANS_IDLE;
}

void cancelRunning(const QSqlDatabase& connection)
{
    PGconn* conn = handle(connection);
    if (!conn || PQtransactionStatus(conn) != PQTRANS_ACTIVE)
        return;
    // The request goes over a connection of its own and returns once the server has passed it on. A
    // statement that ended meanwhile is not affected, nor is the next one: an idle server drops it.
    if (PGcancel* cancel = PQgetCancel(conn)) {
        char error[256] = {};
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
    }
    while (PGresult* result = PQgetResult(conn))
        PQclear(result);
}

bool serverConnectionLost(const QSqlDatabase& connection)
{
    if (!connection.isValid() || connection.driverName() != QLatin1String("QPSQL") || !connection.driver())
        return false;
    // The driver closes a connection by itself once it sees the server gone.
    if (!connection.isOpen())
        return true;
    PGconn* conn = handle(connection);
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}

} // namespace korva::pg
