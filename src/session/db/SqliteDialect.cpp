#include "session/db/SqliteDialect.h"

#include "session/db/StatementRewriter.h"

#include <QSqlQuery>
#include <QSqlResult>

#include <sqlite3.h>

namespace korva {

namespace {

// The statement behind a result of the SQLite driver; nullptr for a result of another driver.
sqlite3_stmt* statementOf(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

} // namespace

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

QString SqliteDialect::columnName(const QSqlQuery& query, int column) const
{
    // The driver drops every double quote from the names it reports, so a column titled x"y would be
    // ordered by (and searched in) "xy", which SQLite takes for a text constant when no column has
    // that name.
    sqlite3_stmt* statement = statementOf(query);
    const void* name = statement ? sqlite3_column_name16(statement, column) : nullptr;
    return name ? QString::fromUtf16(static_cast<const char16_t*>(name)) : QString();
}

QMetaType::Type SqliteDialect::declaredColumnType(const QSqlQuery& query, int column) const
{
    // Dates and times are kept as text and the driver reports such a column as text. A column declared
    // as a date, a timestamp or a time is read as one, as the server database returns it.
    sqlite3_stmt* statement = statementOf(query);
    const char* declared = statement ? sqlite3_column_decltype(statement, column) : nullptr;
    if (!declared)
        return QMetaType::UnknownType;
    const QByteArray type = QByteArray(declared).trimmed().toUpper();
    if (type == "DATE")
        return QMetaType::QDate;
    if (type.startsWith("TIMESTAMP") || type == "DATETIME")
        return QMetaType::QDateTime;
    if (type == "TIME")
        return QMetaType::QTime;
    return QMetaType::UnknownType;
}

} // namespace korva
