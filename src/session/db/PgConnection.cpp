#include "session/db/PgConnection.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

#include <cstring>
#include <optional>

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

bool connectionBroken(const QSqlDatabase& connection)
{
    PGconn* conn = handle(connection);
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

} // namespace korva::pg

namespace korva::pg {

namespace {

// Type oids of the columns whose values are converted here, and of those the driver reads in a
// way of its own; every other type reads as text, as the driver reads it.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    RegProcOid = 24,
    Int4Oid = 23,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    AbsTimeOid = 702,
    RelTimeOid = 703,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
    VoidOid = 2278,
};

std::optional<QMetaType::Type> convertedType(Oid type)
{
    switch (type) {
    case BoolOid:
        return QMetaType::Bool;
    case Int8Oid:
        return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
        return QMetaType::Int;
    case Float4Oid:
    case Float8Oid:
        return QMetaType::Double;
    case ByteaOid:
    case RegProcOid:
    case XidOid:
    case CidOid:
    case AbsTimeOid:
    case RelTimeOid:
    case DateOid:
    case TimeOid:
    case TimestampOid:
    case TimestampTzOid:
    case TimeTzOid:
    case NumericOid:
    case VoidOid:
        return std::nullopt;
    default:
        return QMetaType::QString;
    }
}

QVariant converted(QMetaType::Type type, const char* text, int length)
{
    const QByteArray bytes = QByteArray::fromRawData(text, length);
    switch (type) {
    case QMetaType::Bool:
        return QVariant(text[0] == 't');
    case QMetaType::LongLong:
        // The driver gives a value that is not negative as an unsigned one.
        if (text[0] == '-')
            return bytes.toLongLong();
        return bytes.toULongLong();
    case QMetaType::Int:
        return bytes.toInt();
    case QMetaType::Double: {
        if (qstricmp(text, "NaN") == 0)
            return qQNaN();
        if (qstricmp(text, "Infinity") == 0)
            return qInf();
        if (qstricmp(text, "-Infinity") == 0)
            return -qInf();
        bool ok = false;
        const double value = bytes.toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

class PgStatementAhead final : public StatementAhead {
public:
    PgStatementAhead(QString connectionName, PGconn* conn, bool alone)
        : m_connectionName(std::move(connectionName))
        , m_conn(conn)
        , m_alone(alone)
    {}

    ~PgStatementAhead() override
    {
        if (m_settled)
            return;
        PGconn* conn = connection();
        if (!conn)
            return;
        if (m_alone)
            cancelRunning(QSqlDatabase::database(m_connectionName, false));
        while (PGresult* result = PQgetResult(conn))
            PQclear(result);
    }

    void settle() override
    {
        if (m_settled)
            return;
        m_settled = true;
        PGconn* conn = connection();
        if (!conn)
            return; // run again: the driver tells what became of the connection
        PGresult* result = PQgetResult(conn);
        if (!result)
            return; // another statement read it (and dropped it)
        read(conn, result);
        PQclear(result);
        // One statement gives one result; the end of it frees the connection.
        while (PGresult* extra = PQgetResult(conn))
            PQclear(extra);
    }

    Result take() override
    {
        settle();
        return std::exchange(m_result, Result());
    }

private:
    // The connection the statement was sent on, while it is still the host's open connection.
    PGconn* connection() const
    {
        const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (!db.isOpen() || handle(db) != m_conn)
            return nullptr;
        return m_conn;
    }

    void read(PGconn* conn, PGresult* result)
    {
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            // As the driver words it.
            const QString code = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
            QString message = QString::fromUtf8(PQerrorMessage(conn));
            if (!code.isEmpty())
                message += QStringLiteral("(%1)").arg(code);
            m_result.outcome = Outcome::Failed;
            m_result.error =
                QSqlError(QStringLiteral("QPSQL: Unable to create query"), message, QSqlError::StatementError, code);
            return;
        }
        const int columns = PQnfields(result);
        std::vector<QMetaType::Type> types;
        types.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const std::optional<QMetaType::Type> type = convertedType(PQftype(result, c));
            if (!type)
                return; // run again
            types.push_back(*type);
        }
        Result rows;
        rows.types = std::move(types);
        for (int c = 0; c < columns; ++c)
            rows.names.push_back(QString::fromUtf8(PQfname(result, c)));
        const int count = PQntuples(result);
        for (int r = 0; r < count; ++r) {
            std::vector<QVariant> row;
            row.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, r, c))
                    row.emplace_back();
                else
                    row.push_back(
                        converted(rows.types[size_t(c)], PQgetvalue(result, r, c), PQgetlength(result, r, c)));
            }
            rows.rows.push_back(std::move(row));
        }
        rows.outcome = Outcome::Rows;
        m_result = std::move(rows);
    }

    QString m_connectionName;
    PGconn* m_conn;
    bool m_alone; // sent outside a transaction block: stopping it touches nothing of the host's
    bool m_settled = false;
    Result m_result;
};

} // namespace

std::unique_ptr<StatementAhead> sendAhead(const QSqlDatabase& connection, const QString& text)
{
    PGconn* conn = handle(connection);
    if (!conn || !connection.isOpen() || PQstatus(conn) != CONNECTION_OK || PQisBusy(conn))
        return nullptr;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    if (status != PQTRANS_IDLE && status != PQTRANS_INTRANS)
        return nullptr;
    // One statement, its values written in, its rows as text: what the driver's EXECUTE gives.
    if (!PQsendQueryParams(conn, text.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        return nullptr;
    return std::make_unique<PgStatementAhead>(connection.connectionName(), conn, status == PQTRANS_IDLE);
}

} // namespace korva::pg
