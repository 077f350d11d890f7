#pragma once

#include "session/db/NativeStatement.h"
#include "session/db/StatementAhead.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;
class QSqlDriver;
class QSqlError;
class QVariant;

namespace korva {

enum class PlaceholderStyle;

// What cannot be written once for both databases, and how statements run over each one's driver.
// Everything else is plain SQL that SQLite and PostgreSQL accept alike (ANSI joins, CASE, COALESCE,
// ||, an alias on every derived table), and nothing outside the dialects asks which driver it is.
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

    // --- The connection

    // Whether a connection logs in as a user with a password (a server), rather than opening a file.
    virtual bool logsIn() const = 0;
    // Whether a statement sent on a connection discards the rows that another statement on it has
    // not read yet (the driver keeps one result pending at a time).
    virtual bool oneResultAtATime() const = 0;
    // Whether the server runs a subquery once for each row of the table before it (LATERAL), so that a
    // statement per key can be one statement over every key, planned once and read as its rows come.
    virtual bool joinsLaterally() const = 0;

    // --- Running a statement

    // The positional markers the driver's prepared statements take.
    virtual PlaceholderStyle placeholderStyle() const = 0;
    // Whether a statement with values is prepared and executed as SQL (PREPARE, EXECUTE with each value
    // written by valueLiteral, DEALLOCATE) instead of having its values bound by the driver.
    virtual bool writesValuesIntoStatements() const = 0;
    // A value as it is written inside a statement's text: a text by textLiteral, read alike under
    // every setting of the session; every other type as the driver writes it (numbers, dates and
    // times carry no quote or backslash, and libpq escapes byte arrays by the setting the server last
    // reported).
    QString valueLiteral(const QSqlDriver& driver, const QVariant& value) const;
    // Throws DatabaseError for a value the driver would not bind as it is.
    virtual void requireBindable(const QVariant& value) const = 0;

    // Whether a statement closed with rows still unread keeps the server working until it is stopped
    // (Query::setStopOnClose). Such a statement is then sent with its values written in as literals,
    // which the server runs row by row, so that it can be stopped after the first rows.
    virtual bool stopsStatementsAtServer() const = 0;
    // Whether a statement sent now on the connection may be stopped later: it runs in a transaction of
    // its own, so that stopping it touches nothing of the host's.
    virtual bool canStopStatement(const QSqlDatabase& connection) const = 0;
    // Stops the statement now running on the connection and drops what it had sent, so that the next
    // statement starts at once. Only for one sent while canStopStatement() was true.
    virtual void stopStatement(const QSqlDatabase& connection) const = 0;

    // --- Reading a result

    // A statement on the connection run on the database library's own interface, where that reads rows
    // faster than the driver and gives the same values; nullptr where the driver is used.
    virtual std::unique_ptr<NativeStatement> nativeStatement(const QSqlDatabase& connection) const = 0;
    // Sends a statement (its values written in) to run at the server while the caller goes on, where
    // the connection allows it and is free; nullptr where it runs only when its rows are asked for (the
    // embedded database) or the connection is busy.
    virtual std::unique_ptr<StatementAhead> sendAhead(const QSqlDatabase& connection, const QString& text) const = 0;

    // --- Failures

    // Whether a failure is the server's word that it ends the session (shut down, terminated, crashed).
    virtual bool endsSession(const QSqlError& error) const = 0;
    // Whether the client side already knows that the server of a connection that was in use is gone.
    // Asks the client side only, never the server, so it costs nothing after every statement.
    virtual bool serverConnectionLost(const QSqlDatabase& connection) const = 0;

    // Dialect for a Qt SQL driver name ("QSQLITE", "QPSQL"); throws DatabaseError for others.
    static const Dialect& forDriver(const QString& driverName);
    // The same; nullptr for a driver that has none.
    static const Dialect* find(const QString& driverName);
    // Dialect for a database URL ("sqlite:DIR", "postgresql://..." or "postgres://..."); nullptr for
    // any other.
    static const Dialect* forUrl(const QString& url);

protected:
    // Host routine names are pasted into statements, so only plain dotted identifiers pass; the parts,
    // lower-cased. Throws DatabaseError for any other name.
    static QStringList routineParts(const QString& qualifiedName);
    // "(a, b)"
    static QString argumentList(const QStringList& args);
    // '...' with every single quote doubled.
    static QString quotedText(const QString& text);
    static bool isText(const QVariant& value);
};

// Position of the first UTF-16 surrogate that lacks its partner; -1 when there is none.
qsizetype loneSurrogateAt(const QString& text);

// Throws DatabaseError when `text` holds what no statement text can carry as it is: a NUL (the client
// libraries end a statement there) or a lone surrogate (SQLite joins it with whatever unit follows,
// a closing quote included; PostgreSQL receives '?').
void requireStatementText(const QString& text);

} // namespace korva
