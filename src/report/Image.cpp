/*
 * Names a picture element and lets visitors reach it.
 */
#include "report/Image.h"

#include "report/ElementVisitor.h"

namespace korva::report {

Image::Image(Band* band, const QString& name) : Element(band)
{
    setObjectName(name);
}

void Image::accept(ElementVisitor& visitor)
{
    // The static type here selects visit(Image&).
    visitor.visit(*this);
}

} // namespace korva::report
