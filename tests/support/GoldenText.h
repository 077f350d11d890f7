#pragma once

// Checked-in expected texts ("golden files") for output that is easiest to compare as text, such as
// a PDF through pdftotext.
#include <QString>
#include <QStringList>

namespace korva::test {

// The text of a PDF as `pdftotext -layout` prints it; a marker text when pdftotext fails.
QString pdfText(const QString& pdf);

// The bookmarks of a PDF as `qpdf --json` reads them, one line each in document order: two spaces
// a level, the title, " p" and the page number. One line starting "qpdf failed" when qpdf fails.
QStringList pdfBookmarks(const QString& pdf);

// Compares a text with its golden file; with KORVA_UPDATE_GOLDEN set the file is rewritten first.
// Returns an empty text when they are equal, else what went wrong: the unified diff (the actual text
// is left in scratchDir for it) or the file that could not be read or written.
QString compareWithGolden(const QString& actual, const QString& goldenPath, const QString& scratchDir);

} // namespace korva::test
