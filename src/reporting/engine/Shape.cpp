/*
 * Puts a named shape element on the band it is given.
 */
#include "reporting/engine/Shape.h"

namespace korva::report {

Shape::Shape(Band* band, const QString& name) : Element(band)
{
    setObjectName(name);
}

} // namespace korva::report
