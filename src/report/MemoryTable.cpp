/*
 * Implements a cursor over rows of variants: open() puts it on the first row, and value(), which
 * text() and number() go through, answers an empty variant when there is no current row or column.
 */
#include "report/MemoryTable.h"

namespace korva::report {

MemoryTable::MemoryTable(const QStringList& columns) : m_columns(columns)
{}

void MemoryTable::setColumns(const QStringList& columns)
{
    m_columns = columns;
    m_rows.clear();
    m_row = 0;
}

void MemoryTable::addRow(std::vector<QVariant> values)
{
    // Pads a short row with null values and cuts a long one, so value() can index any column.
    values.resize(size_t(m_columns.size()));
    m_rows.push_back(std::move(values));
}

void MemoryTable::clear()
{
    m_rows.clear();
    m_row = 0;
}

void MemoryTable::open()
{
    m_open = true;
    m_row = 0;
}

void MemoryTable::close()
{
    m_open = false;
    m_row = 0;
}

int MemoryTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryTable::value(int field) const
{
    if (eof() || field < 0 || field >= m_columns.size())
        return {};
    return m_rows[size_t(m_row)][size_t(field)];
}

QString MemoryTable::text(int field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0.3.
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

double MemoryTable::number(int field) const
{
    return value(field).toDouble();
}

} // namespace korva::report
