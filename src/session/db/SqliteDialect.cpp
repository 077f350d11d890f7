#include "session/db/SqliteDialect.h"

#include "session/db/SqliteStatement.h"
#include "session/db/StatementRewriter.h"

namespace korva {

QString SqliteDialect::name() const
{
    return QStringLiteral("sqlite");
}

QString SqliteDialect::serverTimeSql() const
{
    return QStringLiteral("SELECT korva_sysdate() AS \"Data\"");
}

QString SqliteDialect::currentUserSql() const
{
    return QStringLiteral("SELECT korva_user() AS \"USER\"");
}

QString SqliteDialect::enableRoleSql(const QString&) const
{
    return QStringLiteral("SELECT korva_set_role(:role, :password)");
}

QString SqliteDialect::callProcedureSql(const QString& qualifiedName, const QStringList& args) const
{
    return QStringLiteral("SELECT ") + functionCallExpr(qualifiedName, args);
}

QString SqliteDialect::functionCallExpr(const QString& qualifiedName, const QStringList& args) const
{
    // One function registered on the connection per routine: every component joined by "_".
    return routineParts(qualifiedName).join(QLatin1Char('_')) + argumentList(args);
}

QString SqliteDialect::textLiteral(const QString& text) const
{
    // SQLite has no escapes inside a literal: a backslash is an ordinary character.
    requireStatementText(text);
    return quotedText(text);
}

PlaceholderStyle SqliteDialect::placeholderStyle() const
{
    return PlaceholderStyle::QuestionMark;
}

void SqliteDialect::requireBindable(const QVariant& value) const
{
    // Bound as UTF-16, a lone surrogate is joined with the next unit when SQLite converts the text.
    if (isText(value) && loneSurrogateAt(value.toString()) >= 0)
        requireStatementText(value.toString());
}

std::unique_ptr<NativeStatement> SqliteDialect::nativeStatement(const QSqlDatabase& connection) const
{
    return std::make_unique<SqliteStatement>(SqliteStatement::connectionHandle(connection));
}

} // namespace korva
