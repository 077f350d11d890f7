/*
 * Places a named, field-bound text in its band and passes itself to visitors by its type.
 */
#include "report/DBText.h"

#include "report/ElementVisitor.h"

namespace korva::report {

DBText::DBText(Band* band, const QString& name, const QString& fieldName) : Element(band), m_fieldName(fieldName)
{
    setObjectName(name);
}

void DBText::accept(ElementVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace korva::report
