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

    // The text as one string literal that the database reads back as exactly this text, whatever the
    // settings of the session: single quotes doubled, and on PostgreSQL a text holding a backslash
    // written as an escape string, E'...', with every backslash doubled. A plain '...' literal would
    // read a backslash as an escape when standard_conforming_strings is off (a host may turn it off for
    // its session or for the whole database), and then a typed \' ends the literal early.
    // Throws DatabaseError for a text no statement can carry (requireStatementText).
    virtual QString textLiteral(const QString& text) const = 0;

    // Dialect for a Qt SQL driver name ("QSQLITE", "QPSQL"); throws DatabaseError for others.
    static const Dialect& forDriver(const QString& driverName);
};

// Position of the first UTF-16 surrogate that lacks its partner; -1 when there is none.
qsizetype loneSurrogateAt(const QString& text);

// Throws DatabaseError when `text` holds what no statement text can carry as it is: a NUL (the client
// libraries end a statement there) or a lone surrogate (SQLite joins it with whatever unit follows,
// a closing quote included; PostgreSQL receives '?').
void requireStatementText(const QString& text);

} // namespace korva
