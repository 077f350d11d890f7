#pragma once

#include <QString>
#include <QVariant>

namespace korva::report {

// The rows a DataPipeline walks: an in-memory table (MemoryTable), or a source that its caller
// implements (the query adapter lives beside the database layer). Field indexes are 0-based;
// lookups by name are case-insensitive.
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual bool isOpen() const = 0;
    virtual void open() = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    virtual int fieldIndex(const QString& name) const = 0; // -1 when absent
    virtual QVariant value(int field) const = 0;           // QVariant() when null
    virtual QString text(int field) const = 0;             // "" when null
    virtual double number(int field) const = 0;            // 0 when null
};

} // namespace korva::report
