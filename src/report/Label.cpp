/*
 * Sets up a caption element and double-dispatches it to visitors.
 */
#include "report/Label.h"

#include "report/ElementVisitor.h"

namespace korva::report {

Label::Label(Band* band, const QString& name, const QString& caption) : Element(band), m_caption(caption)
{
    setObjectName(name);
}

void Label::accept(ElementVisitor& visitor)
{
    // Must stay in this class: *this being a Label picks the overload.
    visitor.visit(*this);
}

} // namespace korva::report
