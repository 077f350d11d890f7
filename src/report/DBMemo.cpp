/*
 * Reuses DBText's construction and overrides only the dispatch, so visitors can tell memos from
 * plain texts.
 */
#include "report/DBMemo.h"

#include "report/ElementVisitor.h"

namespace korva::report {

DBMemo::DBMemo(Band* band, const QString& name, const QString& fieldName) : DBText(band, name, fieldName)
{}

void DBMemo::accept(ElementVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace korva::report
