#pragma once

#include <QString>

namespace korva {
class Session;
}

// Renders the product addressing report for one warehouse and chamber (0 = all) straight to a PDF
// file, without a window, on the session's connection and in its language. Uses the same report
// definition as the screen. Throws korva::Error (DatabaseError, ...) on failure; the file is only
// left in place when the whole report was written.
void renderAddressingReportPdf(korva::Session& session, double warehouse, double chamber, const QString& pdfPath);
