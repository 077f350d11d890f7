#pragma once

class QPainter;

namespace korva::report {

class Document;

// Paints one laid-out page with its top-left corner at the painter's origin, at pixelsPerMm device
// pixels per millimetre. Shared by the PDF and printer devices, the viewer and thumbnails.
void paintPage(const Document& document, int pageIndex, QPainter& painter, double pixelsPerMm);

} // namespace korva::report
