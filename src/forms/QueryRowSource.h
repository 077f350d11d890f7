/*
 * Lets a report walk through an existing query by forwarding each call to it, so reading the rows
 * moves the query's own cursor, and the query must outlive this object.
 */
#pragma once

#include "report/RowSource.h"
#include "session/db/Query.h"

namespace korva {

// A Query seen as the rows of a report pipeline. The query is not owned.
class QueryRowSource : public report::RowSource {
public:
    explicit QueryRowSource(Query* query) : m_query(query) {}
    Query* query() const { return m_query; }

    bool isOpen() const override { return m_query->isOpen(); }
    void open() override { m_query->open(); }
    void first() override { m_query->first(); }
    void next() override { m_query->next(); }
    // A closed query counts as finished, so a loop running until eof() stops without touching
    // rows.
    bool eof() const override { return !m_query->isOpen() || m_query->eof(); }

    int fieldIndex(const QString& name) const override { return m_query->fieldIndex(name); }
    QVariant value(int field) const override { return m_query->field(field).value(); }
    QString text(int field) const override { return m_query->field(field).asString(); }
    double number(int field) const override { return m_query->field(field).asFloat(); }

private:
    Query* m_query;
};

} // namespace korva
