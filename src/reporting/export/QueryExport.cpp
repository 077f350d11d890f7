#include "reporting/export/QueryExport.h"

#include "reporting/export/SpreadsheetAutomation.h"
#include "reporting/export/XlsxFile.h"
#include "session/db/Query.h"

#include <QDateTime>

namespace korva {


void writeQueryWorkbook(Query& query, const QString& path, int emptySheets)
{
    XlsxFile file(path, true);
    const int sheet = file.addSheet(QStringLiteral("Relatório"));
    for (int i = 0; i < emptySheets; ++i)
        file.addSheet();

    const int fields = query.fieldCount();
    query.first();
    for (int i = 0; i < fields; ++i)
        file.writeText(sheet, 0, i, query.field(i).displayName());

    int row = 1;
    for (; !query.eof(); query.next(), ++row) {
        for (int i = 0; i < fields; ++i) {
            const Field f = query.field(i);
            switch (f.dataType()) {
            case QMetaType::Double:
            case QMetaType::Float:
                file.writeNumber(sheet, row, i, f.isNull() ? 0.0 : f.asFloat());
                break;
            case QMetaType::Int:
                file.writeNumber(sheet, row, i, f.isNull() ? 0 : f.asInteger());
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
                // A date column of the embedded database may hold text that is no date: kept as text.
                if (!f.isNull() && f.value().metaType().id() == QMetaType::QString)
                    file.writeText(sheet, row, i, f.asString());
                else
                    file.writeDateTime(sheet, row, i, f.isNull() ? 0.0 : spreadsheetSerial(f.asDateTime()));
                break;
            default:
                file.writeText(sheet, row, i, f.displayText());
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
