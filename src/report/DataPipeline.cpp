/*
 * Passes row navigation and field lookups on to a RowSource that is either owned or borrowed,
 * keeping the index of field names it has resolved. Those indices hold for one source only, so
 * setting, opening or rewinding it drops them.
 */
#include "report/DataPipeline.h"

#include "core/Errors.h"

namespace korva::report {

DataPipeline::DataPipeline(QObject* parent) : QObject(parent)
{}

DataPipeline::~DataPipeline() = default;

void DataPipeline::setSource(std::unique_ptr<RowSource> source)
{
    m_owned = std::move(source);
    m_source = m_owned.get();
    m_indexCache.clear();
}

void DataPipeline::setSource(RowSource* source)
{
    m_owned.reset();
    m_source = source;
    m_indexCache.clear();
}

void DataPipeline::open()
{
    m_indexCache.clear();
    if (m_source && !m_source->isOpen())
        m_source->open();
}

void DataPipeline::first()
{
    m_indexCache.clear();
    if (m_source && m_source->isOpen())
        m_source->first();
}

void DataPipeline::next()
{
    if (m_source && !m_source->eof())
        m_source->next();
}

int DataPipeline::fieldIndex(const QString& name) const
{
    // The comparison is case-sensitive, so "Qty" and "QTY" take two entries with the same index.
    for (const auto& [cached, index] : m_indexCache)
        if (cached == name)
            return index;
    const int index = m_source ? m_source->fieldIndex(name) : -1;
    if (index < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado em %2").arg(name, objectName()));
    m_indexCache.emplace_back(name, index);
    return index;
}

} // namespace korva::report
