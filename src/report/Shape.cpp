/*
 * Creates a named rectangle in a band and routes visitors to their Shape overload.
 */
#include "report/Shape.h"

#include "report/ElementVisitor.h"

namespace korva::report {

Shape::Shape(Band* band, const QString& name) : Element(band)
{
    setObjectName(name);
}

void Shape::accept(ElementVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace korva::report
