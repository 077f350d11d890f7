#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

class QPrinter;

namespace korva::report {

// What the print dialog chose for a printer, as the job options of the print system. The pages are
// not among them: the document handed over holds only the pages chosen.
struct CupsJobOptions {
    QString queue; // destination name, an instance suffix ("/draft") removed
    QString title; // job-name
    int copies = 1;
    bool collate = true;
    QString sides;          // "one-sided", "two-sided-long-edge", "two-sided-short-edge"
    QString media;          // a size name ("A4", "Letter") or "Custom.WxHmm"
    bool grayscale = false; // print-color-mode monochrome
    bool reversed = false;  // last page first
    // The dialog's own settings for a CUPS printer (page set, pages per sheet, banners, priority,
    // ...) as Qt keeps them for its print engine; the settings above take their place when both name
    // the same thing.
    QList<std::pair<QByteArray, QByteArray>> dialogOptions;

    static CupsJobOptions fromPrinter(const QPrinter& printer);
    // The options as name/value pairs, in a fixed order.
    QList<std::pair<QByteArray, QByteArray>> toList() const;
};

} // namespace korva::report
