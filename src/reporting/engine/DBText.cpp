/*
 * Binds a named element on a band to a field name.
 */
#include "reporting/engine/DBText.h"

namespace korva::report {

DBText::DBText(Band* band, const QString& name, const QString& fieldName) : Element(band), m_fieldName(fieldName)
{
    setObjectName(name);
}

} // namespace korva::report
