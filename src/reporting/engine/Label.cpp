/*
 * Puts a named element with a caption on a band.
 */
#include "reporting/engine/Label.h"

namespace korva::report {

Label::Label(Band* band, const QString& name, const QString& caption) : Element(band), m_caption(caption)
{
    setObjectName(name);
}

} // namespace korva::report
