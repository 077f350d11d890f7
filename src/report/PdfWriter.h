#pragma once

#include "core/Language.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace korva::report {

class Document;

// Document information of a PDF file.
struct PdfInfo {
    QString title;
    QString creator = QStringLiteral("Korva");
    QDateTime created = QDateTime::currentDateTime();
    Language language = Language::Portuguese; // of the texts that name a failure
};

// The PDF file device: writes the primitives of laid-out pages straight into a PDF file, page by
// page as they are handed in, so a long report never has to be in memory as a whole. Text is
// shaped with HarfBuzz from the same font files Qt measured it with (each distinct text once per
// font), at the size the layout measured, and placed where paintPage places it; fonts are embedded
// as subsets with a Unicode map, each image once per file, the document's outline becomes the
// file's bookmarks.
//
// The file is written under a temporary name beside fileName and renamed into place by finish();
// a writer destroyed before that (a failure, an exception of the layout) leaves no file behind and
// the old file, if any, untouched. Failures throw korva::Error. Single-threaded; pages of one
// Document only.
class PdfWriter {
public:
    PdfWriter(const QString& fileName, double pageWidthMm, double pageHeightMm, const PdfInfo& info);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Appends a page of document as the file's next page.
    void writePage(const Document& document, int pageIndex);
    int pagesWritten() const;
    // Completes the file (fonts, bookmarks from document's outline for the pages written,
    // cross-reference table) and puts it in place.
    void finish(const Document& document);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace korva::report
