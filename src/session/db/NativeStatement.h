#pragma once

#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <vector>

namespace korva {

// A statement run on the database library's own interface rather than through Qt's driver, which
// copies each row into a cache of its own before handing the values over one by one. The values
// are those the driver would give (same types, same nulls), so the rest of the module cannot tell
// the two apart. A compiled statement can be run again (rewind, bind, execute); a failure drops it
// and is told by lastError(), as the driver tells it.
class NativeStatement {
public:
    virtual ~NativeStatement() = default;

    // Compiles one statement with positional markers; false on failure (more than one statement too).
    virtual bool prepare(const QString& text) = 0;
    // Whether a statement is compiled, on this connection (the one the host has open now).
    virtual bool preparedOn(const QSqlDatabase& connection) const = 0;
    // Ends the current run (the rows not read are dropped, what it held released); bindings stay.
    virtual void rewind() = 0;
    // Binds the 0-based marker as the driver binds a value of its type (null when the value is null).
    virtual bool bind(int index, const QVariant& value) = 0;
    // Runs the statement up to its first row; false on failure. Afterwards atRow() tells whether there
    // is a row, and the columns are known.
    virtual bool execute() = 0;
    // Moves to the next row; false at the end (the run is then rewound) or on failure (lastError()).
    virtual bool next() = 0;
    virtual bool atRow() const = 0;

    // Whether the statement returns rows (it has columns), as the driver's isSelect().
    virtual bool isSelect() const = 0;
    virtual int columnCount() const = 0;
    // The column's name exactly as the statement gives it (quotes kept).
    virtual QString columnName(int column) const = 0;
    // The type the driver reports for the column, or the date, date-time or time type the column was
    // declared with where the driver would report text.
    virtual QMetaType::Type columnType(int column) const = 0;
    // Appends the current row's values; a null reads as an invalid QVariant.
    virtual void readRow(std::vector<QVariant>& row) = 0;

    virtual QSqlError lastError() const = 0;
};

} // namespace korva
