#pragma once

#include "session/db/Dialect.h"

namespace korva {

// The server database: schemas are real schemas, the host's routines PL/pgSQL functions, and the
// driver keeps one result pending per connection. Statements with values are prepared and executed
// as SQL with the values written in by the dialect (the driver would write a text by the setting of
// standard_conforming_strings when the connection opened, which a host may change afterwards).
class PostgresDialect final : public Dialect {
public:
    QString name() const override;
    QString serverTimeSql() const override;
    QString currentUserSql() const override;
    QString enableRoleSql(const QString& roleName) const override;
    QString callProcedureSql(const QString& qualifiedName, const QStringList& args) const override;
    QString functionCallExpr(const QString& qualifiedName, const QStringList& args) const override;
    QString textLiteral(const QString& text) const override;

    bool logsIn() const override { return true; }
    bool oneResultAtATime() const override { return true; }
    bool joinsLaterally() const override { return true; }

    PlaceholderStyle placeholderStyle() const override;
    bool writesValuesIntoStatements() const override { return true; }
    void requireBindable(const QVariant&) const override {}

    bool stopsStatementsAtServer() const override { return true; }
    bool canStopStatement(const QSqlDatabase& connection) const override;
    void stopStatement(const QSqlDatabase& connection) const override;

    // Rows come through the driver, read row by row as the server sends them.
    std::unique_ptr<NativeStatement> nativeStatement(const QSqlDatabase&) const override { return nullptr; }
    std::unique_ptr<StatementAhead> sendAhead(const QSqlDatabase& connection, const QString& text) const override;

    bool endsSession(const QSqlError& error) const override;
    bool serverConnectionLost(const QSqlDatabase& connection) const override;
};

} // namespace korva
