/*
 * Puts a named line element on the band it is given.
 */
#include "reporting/engine/Line.h"

namespace korva::report {

Line::Line(Band* band, const QString& name) : Element(band)
{
    setObjectName(name);
}

} // namespace korva::report
