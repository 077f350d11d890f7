#pragma once

#include "session/db/NativeStatement.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace korva {

// A statement on the SQLite connection that Qt's driver opened, read with SQLite's own calls. Text is
// read as UTF-8 (what the file holds) and a text equal to the one the column held in the row before is
// handed on without a second copy: a sorted report repeats its group texts on row after row.
//
// SQLite refuses to close a connection on which a statement is still compiled, and Qt's driver
// finalizes only its own: the owner must let the statement go before the host may close its
// connection (Query does so whenever the event loop runs).
class SqliteStatement final : public NativeStatement {
public:
    explicit SqliteStatement(sqlite3* connection);
    // The SQLite connection behind Qt's; nullptr for a closed connection or another driver's.
    static sqlite3* connectionHandle(const QSqlDatabase& connection);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool prepare(const QString& text) override;
    bool preparedOn(const QSqlDatabase& connection) const override;
    void rewind() override;
    bool bind(int index, const QVariant& value) override;
    bool execute() override;
    bool next() override;
    bool atRow() const override { return m_atRow; }

    bool isSelect() const override { return m_columnCount > 0; }
    int columnCount() const override { return m_columnCount; }
    QString columnName(int column) const override;
    QMetaType::Type columnType(int column) const override;
    void readRow(std::vector<QVariant>& row) override;

    QSqlError lastError() const override { return m_error; }

private:
    bool step(); // one sqlite3_step; a failure is recorded and ends the statement
    void fail(const QString& driverText, int code);
    void learnColumns(bool haveRow);
    void finalize();

    struct LastText {
        std::string utf8;
        QVariant value;
    };

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_columnCount = 0;
    bool m_atRow = false;
    std::vector<QString> m_names;
    std::vector<QMetaType::Type> m_types;
    std::vector<LastText> m_lastTexts; // per column
    QSqlError m_error;
};

} // namespace korva
