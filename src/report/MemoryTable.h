/*
 * Holds column names, rows and a cursor behind the RowSource interface. A reader calls open(),
 * then reads and calls next() until eof(); rows can be added before or after opening, but are
 * readable only while the table is open.
 */
#pragma once

#include "report/RowSource.h"

#include <QStringList>
#include <vector>

namespace korva::report {

// Rows held in memory, for tests, benchmarks and small fixed lists.
class MemoryTable : public RowSource {
public:
    explicit MemoryTable(const QStringList& columns = {});

    void setColumns(const QStringList& columns);
    const QStringList& columns() const { return m_columns; }
    void addRow(std::vector<QVariant> values); // one value per column
    void clear();
    int rowCount() const { return int(m_rows.size()); }

    bool isOpen() const override { return m_open; }
    void open() override;
    void close();
    void first() override { m_row = 0; }
    void next() override
    {
        // Stops one past the last row, where eof() holds, however often it is called.
        if (m_row < int(m_rows.size()))
            ++m_row;
    }
    bool eof() const override { return !m_open || m_row >= int(m_rows.size()); }

    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    QString text(int field) const override;
    double number(int field) const override;

private:
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    bool m_open = false;
    int m_row = 0;
};

} // namespace korva::report
