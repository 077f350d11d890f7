#pragma once

#include <QIcon>

namespace korva {

// The glyphs of the preview's toolbar, painted here rather than shipped as image files. The paging
// and find arrows are 16 pixels square, the others 24.
enum class Glyph {
    FirstPage,
    PriorPage,
    NextPage,
    LastPage,
    Exit,
    Print,
    SidePanel, // the outline and thumbnail panel beside a page
    FindPrevious,
    FindNext,
};

QIcon glyphIcon(Glyph glyph);

} // namespace korva
