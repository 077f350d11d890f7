#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// What cannot be written once for both databases. Everything else is plain SQL that SQLite and
// PostgreSQL accept alike (ANSI joins, CASE, COALESCE, ||, an alias on every derived table).
class Dialect {
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0; // "sqlite" or "postgresql"

    // One row, one column named "Data": the server's current local date and time.
    virtual QString serverTimeSql() const = 0;
    // One row, one column named "USER": the connected database user.
    virtual QString currentUserSql() const = 0;
    // Statement that enables the application role; binds :password when the backend needs it.
    virtual QString enableRoleSql(const QString& roleName) const = 0;

    // Statement that calls a host procedure, e.g. callProcedureSql("KORVA.PKG_KORVA.SET_EMPRESA", {":empresa"}).
    virtual QString callProcedureSql(const QString& qualifiedName, const QStringList& args = {}) const = 0;
    // Expression that calls a host function, e.g. functionCallExpr("korva.pkg_erro.mensagem_erro", {":1"}).
    virtual QString functionCallExpr(const QString& qualifiedName, const QStringList& args = {}) const = 0;

    // Dialect for a Qt SQL driver name ("QSQLITE", "QPSQL"); throws DatabaseError for others.
    static const Dialect& forDriver(const QString& driverName);
};

} // namespace korva
