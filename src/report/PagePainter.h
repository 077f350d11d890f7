#pragma once

class QPainter;

namespace korva::report {

class Document;
class GlyphRunCache;

// Paints one laid-out page with its top-left corner at the painter's origin, at pixelsPerMm device
// pixels per millimetre. Shared by the printer device, the viewer and thumbnails. Texts are drawn
// as glyph runs shaped once: a painter of many pages passes a cache that it keeps between them.
void paintPage(const Document& document, int pageIndex, QPainter& painter, double pixelsPerMm,
               GlyphRunCache* cache = nullptr);

} // namespace korva::report
