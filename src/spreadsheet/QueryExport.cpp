#include "spreadsheet/QueryExport.h"

#include "session/Session.h"
#include "session/db/Query.h"
#include "spreadsheet/SpreadsheetAutomation.h"
#include "spreadsheet/XlsxFile.h"

#include <QDateTime>

#include <cmath>
#include <optional>
#include <vector>

namespace korva {

namespace {

enum class CellKind { Number, DateTime, Text };

CellKind cellKindFor(QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
        return CellKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return CellKind::DateTime;
    default:
        return CellKind::Text;
    }
}

// The largest whole numbers a cell's double holds exactly; beyond them a number would be rounded.
constexpr qlonglong kExactWhole = qlonglong(1) << 53;

bool exactWhole(qlonglong whole)
{
    return whole >= -kExactWhole && whole <= kExactWhole;
}

// A value as a cell's number, when it is one that a cell holds exactly. The embedded database keeps
// whatever it was given in any column (a 64-bit whole number or text in an INTEGER column, text in a
// REAL one), and a server's double may be NaN or infinite: such values are no cell number.
std::optional<double> cellNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = v.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toDouble();
    case QMetaType::LongLong: {
        const qlonglong whole = v.toLongLong();
        return exactWhole(whole) ? std::optional<double>(double(whole)) : std::nullopt;
    }
    case QMetaType::ULongLong: {
        const qulonglong whole = v.toULongLong();
        return whole <= qulonglong(kExactWhole) ? std::optional<double>(double(whole)) : std::nullopt;
    }
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return exactWhole(whole) ? std::optional<double>(double(whole)) : std::nullopt;
        const double number = QLocale::c().toDouble(text, &ok);
        return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

void writeQueryWorkbook(Query& query, const QString& path, int emptySheets)
{
    XlsxFile file(path, true);
    file.setLanguage(query.session().language());
    const int sheet = file.addSheet(QStringLiteral("Relatório"));
    for (int i = 0; i < emptySheets; ++i)
        file.addSheet();

    const int fields = query.fieldCount();
    query.first();
    std::vector<CellKind> kinds;
    for (int i = 0; i < fields; ++i) {
        file.writeText(sheet, 0, i, query.field(i).displayName());
        kinds.push_back(cellKindFor(query.fieldType(i)));
    }

    // Every cell of the result passes here, and every value is written: a number column's value as a
    // number when it is one, else as its text; text is read in place.
    int row = 1;
    for (; !query.eof(); query.next(), ++row) {
        for (int i = 0; i < fields; ++i) {
            const QVariant& v = query.currentValueRef(i);
            const bool null = !v.isValid() || v.isNull();
            const int type = v.typeId();
            switch (kinds[size_t(i)]) {
            case CellKind::Number: {
                if (null) {
                    file.writeNumber(sheet, row, i, 0.0);
                } else if (type == QMetaType::Double && std::isfinite(*static_cast<const double*>(v.constData()))) {
                    file.writeNumber(sheet, row, i, *static_cast<const double*>(v.constData()));
                } else if (const std::optional<double> number = cellNumber(v)) {
                    file.writeNumber(sheet, row, i, *number);
                } else {
                    file.writeText(sheet, row, i, query.field(i).displayText());
                }
                break;
            }
            case CellKind::DateTime:
                if (null)
                    file.writeDateTime(sheet, row, i, 0.0);
                else if (type == QMetaType::QDate || type == QMetaType::QDateTime)
                    file.writeDateTime(sheet, row, i, spreadsheetSerial(query.field(i).asDateTime()));
                // A date column of the embedded database may hold anything else, kept as it is.
                else if (type == QMetaType::QString)
                    file.writeText(sheet, row, i, *static_cast<const QString*>(v.constData()));
                else if (const std::optional<double> number = cellNumber(v))
                    file.writeNumber(sheet, row, i, *number);
                else
                    file.writeText(sheet, row, i, query.field(i).displayText());
                break;
            case CellKind::Text:
                if (null)
                    file.writeText(sheet, row, i, QStringView());
                else if (type == QMetaType::QString)
                    file.writeText(sheet, row, i, *static_cast<const QString*>(v.constData()));
                else
                    file.writeText(sheet, row, i, query.field(i).displayText());
                break;
            }
        }
    }
    file.commit();
}

SniffedCell sniffCellText(const QString& text, const QLocale& locale, const QString& shortDateFormat)
{
    SniffedCell cell;
    QLocale strict = locale;
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = strict.toDouble(text.trimmed(), &ok);
    if (ok) {
        cell.kind = SniffedCell::Number;
        cell.number = number;
        return cell;
    }
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, shortDateFormat);
    if (!date.isValid()) {
        // The short format also reads days and months written with one digit.
        QString loose = shortDateFormat;
        loose.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
        date = QDate::fromString(trimmed, loose);
    }
    if (date.isValid()) {
        cell.kind = SniffedCell::Date;
        cell.date = date;
    }
    return cell;
}

void writeQueryToWorksheet(Query& query, automation::Worksheet& sheet, int columnCount, const QLocale& locale,
                           const QString& shortDateFormat)
{
    if (columnCount == 0)
        columnCount = query.fieldCount();
    int record = 1;
    query.first();
    while (!query.eof()) {
        for (int c = 1; c <= columnCount; ++c) {
            const Field f = query.field(c - 1);
            if (record == 1) {
                const QString name = f.displayName();
                if (sheet.columnWidth(c) < name.size())
                    sheet.setColumnWidth(c, name.size() + 3);
                sheet.setCell(1, c, name);
            }
            // The text accessor of the original platform: no grouping, short date format.
            const QString text = f.displayText();
            if (!f.isNull() && sheet.columnWidth(c) < text.size())
                sheet.setColumnWidth(c, text.size() + 10);
            const SniffedCell sniffed = sniffCellText(text, locale, shortDateFormat);
            switch (sniffed.kind) {
            case SniffedCell::Number:
                sheet.setCell(record + 1, c, sniffed.number);
                break;
            case SniffedCell::Date:
                sheet.setCell(record + 1, c, sniffed.date);
                break;
            case SniffedCell::Text:
                sheet.setCell(record + 1, c, text);
                break;
            }
        }
        ++record;
        query.next();
    }
}

} // namespace korva
