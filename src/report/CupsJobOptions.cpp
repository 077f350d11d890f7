/*
 * Carries the print settings from a QPrinter to the name/value pairs that a CUPS job takes.
 * fromPrinter() reads the standard settings and then the dialog's extra pairs, dropping those
 * whose names mean something it has already read. toList() starts with the pairs that remain and
 * appends the standard settings. The filter runs in fromPrinter() alone, so dialogOptions filled
 * in any other way reach toList() unfiltered.
 */
#include "report/CupsJobOptions.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>

#include <algorithm>

namespace korva::report {

namespace {

QString sidesFor(QPrinter::DuplexMode duplex, QPageLayout::Orientation orientation)
{
    switch (duplex) {
    case QPrinter::DuplexLongSide:
        return QStringLiteral("two-sided-long-edge");
    case QPrinter::DuplexShortSide:
        return QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexAuto:
        // Turned over along the long edge of the page as it is read.
        return orientation == QPageLayout::Portrait ? QStringLiteral("two-sided-long-edge")
                                                    : QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexNone:
        break;
    }
    return QStringLiteral("one-sided");
}

// An invalid size gives an empty string, which makes toList() leave "media" out. A custom size of
// 100 by 150 mm gives "Custom.100.0x150.0mm", with a decimal point in every locale.
QString mediaFor(const QPageSize& size)
{
    if (!size.isValid())
        return {};
    if (size.id() != QPageSize::Custom)
        return size.key();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QStringLiteral("Custom.%1x%2mm").arg(mm.width(), 0, 'f', 1).arg(mm.height(), 0, 'f', 1);
}

// Where Qt's print dialog leaves its CUPS settings for Qt's own CUPS engine (name, value, name, ...).
// Not a public key: should it ever change, the dialog's CUPS-only settings are lost, and nothing else.
constexpr auto kQtCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Printer-specific names of what toList() sets in standard terms.
bool isReplaced(const QByteArray& name)
{
    // The comparison is case-sensitive, so both spellings of a name are listed where both occur.
    // An option newly set by toList() needs its names here too, or the dialog's value is sent
    // beside it.
    static const QByteArray replaced[] = {"copies",     "collate",          "Collate",    "multiple-document-handling",
                                          "sides",      "Duplex",           "media",      "PageSize",
                                          "PageRegion", "print-color-mode", "ColorModel", "outputorder",
                                          "OutputOrder"};
    return std::find(std::begin(replaced), std::end(replaced), name) != std::end(replaced);
}

} // namespace

CupsJobOptions CupsJobOptions::fromPrinter(const QPrinter& printer)
{
    CupsJobOptions o;
    // "office/draft" gives "office".
    o.queue = printer.printerName().section(QLatin1Char('/'), 0, 0);
    o.title = printer.docName();
    o.copies = std::max(1, printer.copyCount());
    o.collate = printer.collateCopies();
    const QPageLayout layout = printer.pageLayout();
    o.sides = sidesFor(printer.duplex(), layout.orientation());
    o.media = mediaFor(layout.pageSize());
    o.grayscale = printer.colorMode() == QPrinter::GrayScale;
    o.reversed = printer.pageOrder() == QPrinter::LastPageFirst;
    if (QPrintEngine* engine = printer.printEngine()) {
        const QStringList pairs = engine->property(kQtCupsOptions).toStringList();
        // Steps over name and value together; a last name without a value is ignored, so five
        // entries give two pairs.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            const QByteArray name = pairs[i].toUtf8();
            if (!name.isEmpty() && !pairs[i + 1].isEmpty() && !isReplaced(name))
                o.dialogOptions.emplaceBack(name, pairs[i + 1].toUtf8());
        }
    }
    return o;
}

QList<std::pair<QByteArray, QByteArray>> CupsJobOptions::toList() const
{
    QList<std::pair<QByteArray, QByteArray>> list = dialogOptions;
    list.emplaceBack("copies", QByteArray::number(copies));
    list.emplaceBack("multiple-document-handling",
                     collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies");
    list.emplaceBack("sides", sides.toUtf8());
    if (!media.isEmpty())
        list.emplaceBack("media", media.toUtf8());
    // Colour and normal page order add no option, which leaves them to the queue's defaults.
    if (grayscale)
        list.emplaceBack("print-color-mode", "monochrome");
    if (reversed)
        list.emplaceBack("outputorder", "reverse");
    return list;
}

} // namespace korva::report
