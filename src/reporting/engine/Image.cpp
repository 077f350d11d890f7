/*
 * Puts a named image element on the band it is given.
 */
#include "reporting/engine/Image.h"

namespace korva::report {

Image::Image(Band* band, const QString& name) : Element(band)
{
    setObjectName(name);
}

} // namespace korva::report
