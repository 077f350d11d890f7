/*
 * Creates an engine-supplied value of the given kind in a band and routes visitors to its
 * overload.
 */
#include "report/SystemVariable.h"

#include "report/ElementVisitor.h"

namespace korva::report {

SystemVariable::SystemVariable(Band* band, const QString& name, Kind kind) : Element(band), m_kind(kind)
{
    setObjectName(name);
}

void SystemVariable::accept(ElementVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace korva::report
