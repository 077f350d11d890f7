#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include "session/db/DisplayText.h"

#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace korva {

class Database;
class DatabaseError;
class Dialect;
class NativeStatement;
class Query;
class Session;
class StatementAhead;
struct RewrittenStatement;

// Integer and floating-point value types (booleans excluded).
bool isNumberType(int metaTypeId);

// One field of the current row, read through typed accessors:
// a null value reads as "" / 0 / 0.0 / invalid date-time.
class Field {
public:
    Field(const Query* query, int index) : m_query(query), m_index(index) {}
    int index() const { return m_index; }
    QString name() const;
    QString displayName() const;      // label, else field name
    QMetaType::Type dataType() const; // as reported by the driver for the column
    bool isNull() const;
    QVariant value() const; // QVariant() when null
    QString asString() const;
    int asInteger() const; // throws ConversionError when the value is not a whole number in range
    double asFloat() const;
    QDateTime asDateTime() const;
    QString displayText() const; // as the module shows it (session/db/DisplayText.h)

private:
    const Query* m_query;
    int m_index;
};

// The query object of the module: runs on the connection of its session, keeps its statement as text
// lines, binds named parameters (":NAME" or ":1", case-insensitive, every occurrence of a name
// takes the one value), opens, executes, and walks the result.
//
// Rows are fetched from the driver on demand and kept, so a grid can move freely over what was
// read while a large result is never read whole up front. Local edits (setLocalValue) change only
// the kept copy and never reach the database.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Session& session, QObject* parent = nullptr);
    ~Query() override;

    Session& session() const { return m_session; }

    // Statement as lines (joined by "\n" when run). Changing it closes the query; parameter values stay.
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSqlText(const QString& text);
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    // Named parameters; a name never set binds NULL.
    void setParamDouble(const QString& name, double value);
    void setParamText(const QString& name, const QString& value);
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    QHash<QString, QVariant> params() const { return m_params; } // keys upper-cased
    void setParams(const QHash<QString, QVariant>& params);
    QStringList paramNames() const; // as they occur in the statement, upper-cased, each once

    void open();    // runs the statement as a SELECT; throws DatabaseError
    void execSql(); // runs a statement without result set; throws DatabaseError
    void close();
    bool isOpen() const { return m_open; }

    // Navigation over the result.
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    void first();
    void next();
    void prior();
    void last();                        // reads every remaining row
    bool moveTo(int row);               // 0-based; false (and eof) past the end
    int recNo() const { return m_row; } // 0-based current row; -1 when empty

    // Rows fetched so far, and fetching more (for lazy grids).
    int fetchedRowCount() const { return m_base + int(m_rows.size()); }
    bool canFetchMore() const;
    int fetchMore(int count); // returns rows added
    // A unidirectional query keeps only the current row and those read ahead of it, so walking a
    // large result once costs no memory per row; it cannot move back before the current row.
    void setUnidirectional(bool on) { m_unidirectional = on; }
    bool unidirectional() const { return m_unidirectional; }
    // A statement reopened with values whose best plan differs from one open to the next (a few rows
    // for one key, thousands for the next) is planned again for each open with the values bound, rather
    // than the server settling on one generic plan for every value (PostgreSQL does after five runs).
    void setPlanEachOpen(bool on) { m_planEachOpen = on; }
    bool planEachOpen() const { return m_planEachOpen; }
    // A list read only as far as someone scrolls (a lookup): closing it with rows still unread stops
    // the statement at the server instead of reading the rest, so closing costs the same for ten
    // thousand rows as for a million. On PostgreSQL the statement is then sent with its values
    // written in as literals (read alike under every string setting), which the server runs row by
    // row; a prepared statement's EXECUTE would build the whole result before the first row. The statement is
    // stopped only when it runs in a transaction of its own: a transaction the host has open is
    // never touched, and there the rest is read as before.
    void setStopOnClose(bool on) { m_stopOnClose = on; }
    bool stopOnClose() const { return m_stopOnClose; }
    bool allFetched() const { return m_done; }
    // Sends the statement with the values set now and returns at once, where the connection lets the
    // server work on it while the caller goes on (PostgreSQL): the next open() with the same statement
    // and values takes its result, read whole, instead of running it again; any other open() or
    // execSql() drops it. Returns false, and sends nothing, where a statement runs only as its rows are
    // read (the embedded database) or when the connection is busy. Until the result is taken, another
    // statement on the connection first reads it into memory.
    bool sendAhead();
    bool hasAhead() const { return m_ahead != nullptr; }
    // Stops the statement sent ahead at the server where it runs alone in its transaction, and drops it.
    void dropAhead();
    // Reads the result of the statement sent ahead into memory, leaving the connection free.
    void settleAhead();
    // Reads every row still pending at the driver (another statement is about to run on the connection,
    // which would discard them on PostgreSQL).
    void fetchAll();
    // Forgets the prepared statement (the connection is going away).
    void releaseStatement();

    int fieldCount() const { return int(m_fieldNames.size()); }
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    Field field(const QString& name) const;    // throws DatabaseError("Campo 'X' não encontrado")
    Field field(int index) const;
    QMetaType::Type fieldType(int index) const;
    void setDisplayLabel(int index, const QString& label);
    QString displayLabel(int index) const;

    // Value at any fetched row (for models); QVariant() when null or out of range.
    QVariant valueAt(int row, int column) const;
    // The current row's value as kept (a null reads as an invalid or null QVariant), without a copy:
    // for loops that visit every cell of a large result. Valid until the query moves or closes.
    const QVariant& currentValueRef(int index) const;
    // Local edit of a fetched row, kept in this query only.
    void setLocalValue(int row, int column, const QVariant& value);

    Database* database() const; // the session's database component

signals:
    void opened();
    void closed();
    void rowsFetched(int first, int last);
    void localValueChanged(int row, int column);

private:
    friend class Field;
    QVariant currentValue(int index) const;
    bool fetchRow();
    // Resolves, prepares (or reuses), binds and executes, natively where the dialect can (m_native),
    // else through the driver (m_query); throws DatabaseError.
    void run();
    void runNative(const QSqlDatabase& connection, const Dialect& dialect, const RewrittenStatement& statement);
    void releaseNativeWhenIdle();
    // A value as kept: a date or time column's value that came as text (the embedded database) turned
    // into one.
    QVariant kept(QVariant value, int column) const;
    // Prepares and executes as SQL, the values written in by the dialect.
    QSqlQuery& executePrepared(const QSqlDatabase& connection, const Dialect& dialect,
                               const RewrittenStatement& statement);
    void deallocateStatement(); // frees the statement prepared as SQL under m_preparedName
    DatabaseError failureOf(QSqlQuery& query, const QSqlDatabase& connection, const Dialect& dialect) const;
    void bindTo(Database* db);
    // The statement with its values written in as literals, as a statement that may be stopped at the
    // server (or sent ahead) is sent.
    QString inlinedText(const QSqlDatabase& connection, const Dialect& dialect) const;
    // The result sent ahead for this very statement and these values, adopted as the open result; false
    // (and nothing sent ahead any more) where it must run through the driver. Throws its failure.
    bool takeAhead();

    Session& m_session;
    QStringList m_sql;
    QHash<QString, QVariant> m_params;
    std::unique_ptr<QSqlQuery> m_query;
    std::unique_ptr<NativeStatement> m_native; // until the event loop runs with its rows read or dropped
    QString m_nativeText;                      // what m_native compiled; null before
    bool m_nativeRowPending = false;           // its current row is not kept yet
    bool m_nativeReleaseQueued = false;
    QPointer<Database> m_boundDatabase;
    QString m_preparedText;
    QString m_preparedConnection;
    const Dialect* m_dialect = nullptr; // of m_preparedConnection
    QString m_preparedName;             // prepared as SQL: the server-side name of the statement
    QStringList m_preparedNames;
    bool m_open = false;
    mutable bool m_done = true;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    std::vector<QString> m_fieldNames;
    std::vector<QString> m_labels;
    std::vector<QMetaType::Type> m_fieldTypes;
    mutable std::deque<std::vector<QVariant>> m_rows; // rows m_base.. of the result
    int m_base = 0;
    std::vector<QVariant> m_spareRow;
    bool m_unidirectional = false;
    bool m_planEachOpen = false;
    bool m_stopOnClose = false;
    bool m_mayCancel = false; // the running statement is alone in its transaction
    std::unique_ptr<StatementAhead> m_ahead;
    QString m_aheadText;       // as sent, values written in
    QString m_aheadConnection; // the connection it was sent on
};

} // namespace korva
