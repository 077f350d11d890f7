/*
 * Puts a named element of a given variable kind on a band.
 */
#include "reporting/engine/SystemVariable.h"

namespace korva::report {

SystemVariable::SystemVariable(Band* band, const QString& name, Kind kind) : Element(band), m_kind(kind)
{
    setObjectName(name);
}

} // namespace korva::report
