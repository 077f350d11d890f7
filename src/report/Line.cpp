/*
 * Names a rule element and lets a visitor choose its overload by type.
 */
#include "report/Line.h"

#include "report/ElementVisitor.h"

namespace korva::report {

Line::Line(Band* band, const QString& name) : Element(band)
{
    setObjectName(name);
}

void Line::accept(ElementVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace korva::report
