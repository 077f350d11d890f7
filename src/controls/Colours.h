#pragma once

#include <QColor>

namespace korva {

// The navy of the forms' toolbar captions, group titles, name labels and glyphs.
inline constexpr QColor Navy(0, 0, 128);

} // namespace korva
