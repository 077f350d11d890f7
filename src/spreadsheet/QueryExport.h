#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace korva {

class Query;
namespace automation {
class Worksheet;
}

// Writes every record of an open query into a new workbook at `path`: first sheet "Relatório" with a
// header row of display names and one row per record, cells typed by the field's data type (double and
// 32-bit integer as numbers, date and date-time as serials with built-in format 14/20/22, anything else
// as display text; nulls as the typed accessor's value), followed by `emptySheets` empty sheets under
// the writer's default names. A value that its column's type does not describe (text or a whole
// number beyond a double's exact range in a number column, NaN, an infinity) is written as its text. The query is left at its end. Throws korva::Error; the target is replaced
// only when the whole workbook was written.
void writeQueryWorkbook(Query& query, const QString& path, int emptySheets);

// How a value's text reads under the module's format settings: a number (group separators refused),
// else a date without time in the short date format, else text.
struct SniffedCell {
    enum Kind { Number, Date, Text } kind = Text;
    double number = 0.0;
    QDate date;
};
SniffedCell sniffCellText(const QString& text, const QLocale& locale, const QString& shortDateFormat);

// Writes the records of an open query into an automation worksheet, from its first record to its end:
// columns 1..columnCount (0 = every field) hold fields 0..columnCount-1; row 1 gets the display names
// while the first record is written (an empty query gives no header); record r goes to row r+1.
// Column widths only grow: header name length + 3, non-null value text length + 10.
void writeQueryToWorksheet(Query& query, automation::Worksheet& sheet, int columnCount, const QLocale& locale,
                           const QString& shortDateFormat);

} // namespace korva
