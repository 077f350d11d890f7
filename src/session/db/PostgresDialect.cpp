#include "session/db/PostgresDialect.h"

#include "session/db/PgConnection.h"
#include "session/db/StatementRewriter.h"

#include <QSqlError>

namespace korva {

QString PostgresDialect::name() const
{
    return QStringLiteral("postgresql");
}

QString PostgresDialect::serverTimeSql() const
{
    return QStringLiteral("SELECT LOCALTIMESTAMP AS \"Data\"");
}

QString PostgresDialect::currentUserSql() const
{
    return QStringLiteral("SELECT session_user AS \"USER\"");
}

QString PostgresDialect::enableRoleSql(const QString& roleName) const
{
    // PostgreSQL roles have no password of their own: membership of the role is the check.
    // The setting names the role as an unquoted identifier would; PostgreSQL folds those to
    // lower case, so the quoted form is the lower-case name.
    QString quoted = roleName.toLower();
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("SET ROLE \"%1\"").arg(quoted);
}

QString PostgresDialect::callProcedureSql(const QString& qualifiedName, const QStringList& args) const
{
    return QStringLiteral("SELECT ") + functionCallExpr(qualifiedName, args);
}

QString PostgresDialect::functionCallExpr(const QString& qualifiedName, const QStringList& args) const
{
    // Schema, then the remaining components (package and routine) joined by "_".
    QStringList parts = routineParts(qualifiedName);
    if (parts.size() == 1)
        return parts.first() + argumentList(args);
    const QString schema = parts.takeFirst();
    return schema + QLatin1Char('.') + parts.join(QLatin1Char('_')) + argumentList(args);
}

QString PostgresDialect::textLiteral(const QString& text) const
{
    requireStatementText(text);
    // Without a backslash, '...' reads the same under both settings of standard_conforming_strings;
    // an escape string reads the same under both whatever it holds.
    if (!text.contains(QLatin1Char('\\')))
        return quotedText(text);
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('E') + quotedText(escaped);
}

PlaceholderStyle PostgresDialect::placeholderStyle() const
{
    return PlaceholderStyle::Dollar;
}

bool PostgresDialect::canStopStatement(const QSqlDatabase& connection) const
{
    return pg::isIdle(connection);
}

void PostgresDialect::stopStatement(const QSqlDatabase& connection) const
{
    pg::cancelRunning(connection);
}

std::unique_ptr<StatementAhead> PostgresDialect::sendAhead(const QSqlDatabase& connection, const QString& text) const
{
    return pg::sendAhead(connection, text);
}

bool PostgresDialect::endsSession(const QSqlError& error) const
{
    // Terminated, shut down, crashed (57P01 to 57P03) or a connection failure (class 08); the
    // server's word may arrive before the client library has seen the socket close.
    const QString state = error.nativeErrorCode();
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03");
}

bool PostgresDialect::serverConnectionLost(const QSqlDatabase& connection) const
{
    return pg::serverConnectionLost(connection);
}

} // namespace korva
