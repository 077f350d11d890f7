#pragma once

#include "session/db/Dialect.h"

namespace korva {

// The embedded database: the host's procedures and functions are SQL functions registered on the
// connection, dates and times are kept as text, and any number of statements may be pending on one
// connection.
class SqliteDialect final : public Dialect {
public:
    QString name() const override;
    QString serverTimeSql() const override;
    QString currentUserSql() const override;
    QString enableRoleSql(const QString& roleName) const override;
    QString callProcedureSql(const QString& qualifiedName, const QStringList& args) const override;
    QString functionCallExpr(const QString& qualifiedName, const QStringList& args) const override;
    QString textLiteral(const QString& text) const override;

    bool logsIn() const override { return false; }
    bool oneResultAtATime() const override { return false; }
    bool joinsLaterally() const override { return false; }

    PlaceholderStyle placeholderStyle() const override;
    bool writesValuesIntoStatements() const override { return false; }
    void requireBindable(const QVariant& value) const override;

    // Closing a statement ends it at once: nothing runs on after it.
    bool stopsStatementsAtServer() const override { return false; }
    bool canStopStatement(const QSqlDatabase&) const override { return false; }
    void stopStatement(const QSqlDatabase&) const override {}

    // Every statement: the driver copies each row into a cache of its own and converts every text to
    // UTF-16 inside SQLite first.
    std::unique_ptr<NativeStatement> nativeStatement(const QSqlDatabase& connection) const override;
    // A statement runs on the caller's thread, as its rows are read.
    std::unique_ptr<StatementAhead> sendAhead(const QSqlDatabase&, const QString&) const override { return nullptr; }

    // A file has no server to lose.
    bool endsSession(const QSqlError&) const override { return false; }
    bool serverConnectionLost(const QSqlDatabase&) const override { return false; }
};

} // namespace korva
