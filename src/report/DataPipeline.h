#pragma once

#include "report/RowSource.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <utility>
#include <vector>

namespace korva::report {

// The rows a report or sub-report prints, read from a RowSource.
// The report opens the source when it starts printing if it is not open yet; a pipeline without
// source or without rows prints nothing.
class DataPipeline : public QObject {
    Q_OBJECT
public:
    explicit DataPipeline(QObject* parent = nullptr);
    ~DataPipeline() override;

    // User-visible name ("DBPipeline1"); the objectName stays the component name.
    QString userName() const { return m_userName; }
    void setUserName(const QString& name) { m_userName = name; }

    void setSource(std::unique_ptr<RowSource> source); // owned
    void setSource(RowSource* source);                 // not owned
    RowSource* source() const { return m_source; }

    bool isOpen() const { return m_source && m_source->isOpen(); }
    void open(); // opens the source when it is not open
    void first();
    void next();
    bool eof() const { return !m_source || m_source->eof(); }

    // Field of the current row, by name (case-insensitive); throws korva::Error when absent.
    int fieldIndex(const QString& name) const;
    QString fieldText(const QString& name) const { return m_source->text(fieldIndex(name)); }
    double fieldDouble(const QString& name) const { return m_source->number(fieldIndex(name)); }
    QVariant fieldValue(const QString& name) const { return m_source->value(fieldIndex(name)); }

private:
    std::unique_ptr<RowSource> m_owned;
    RowSource* m_source = nullptr;
    QString m_userName;
    // Name -> index of the fields read so far, cleared on open/first. A report reads a handful of
    // fields with the same name strings on every row, so a short list compared as given beats hashing.
    mutable std::vector<std::pair<QString, int>> m_indexCache;
};

} // namespace korva::report
