/*
 * Exports a query's rows in two ways: into an xlsx file, or cell by cell into a worksheet driven
 * by automation. The file export picks the cell type from the column's declared type. The
 * worksheet export instead looks at each value's display text and stores what it reads as, a
 * number, a date or plain text. Both rewind the query with first() and leave it at its end.
 */
#include "reporting/export/QueryExport.h"

#include "reporting/export/SpreadsheetAutomation.h"
#include "reporting/export/XlsxFile.h"
#include "session/Session.h"
#include "session/db/Query.h"

#include <QDateTime>

#include <climits>
#include <vector>

namespace korva {


namespace {

enum class CellKind { Number, Integer, DateTime, Text };

// Types not listed become text, 64-bit integers and booleans among them.
CellKind cellKindFor(QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
        return CellKind::Number;
    case QMetaType::Int:
        return CellKind::Integer;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return CellKind::DateTime;
    default:
        return CellKind::Text;
    }
}

} // namespace

// The data goes to the first sheet, with emptySheets blank ones added after it. The headings are
// written before the row loop, so a query without rows still yields a heading row.
void writeQueryWorkbook(Query& query, const QString& path, int emptySheets)
{
    XlsxFile file(path, true);
    file.setLanguage(query.session().language());
    const int sheet = file.addSheet(QStringLiteral("Relatório"));
    for (int i = 0; i < emptySheets; ++i)
        file.addSheet();

    const int fields = query.fieldCount();
    query.first();
    // The kind is settled once per column, so a column keeps its kind whatever type single values
    // arrive in.
    std::vector<CellKind> kinds;
    for (int i = 0; i < fields; ++i) {
        file.writeText(sheet, 0, i, query.field(i).displayName());
        kinds.push_back(cellKindFor(query.fieldType(i)));
    }

    // Every cell of the result passes here: the values the driver gave in the column's own type are
    // read in place, anything else through the field's accessors (which convert, or refuse, the same
    // way everywhere).
    int row = 1;
    for (; !query.eof(); query.next(), ++row) {
        for (int i = 0; i < fields; ++i) {
            const QVariant& v = query.currentValueRef(i);
            const bool null = !v.isValid() || v.isNull();
            // The casts below read the variant's storage directly, which is valid only when the
            // stored type is exactly the one tested; every cast must stay behind its type check.
            const int type = v.typeId();
            switch (kinds[size_t(i)]) {
            case CellKind::Number:
                // A null number is written as 0, not as an empty cell.
                file.writeNumber(sheet, row, i,
                                 null                        ? 0.0
                                 : type == QMetaType::Double ? *static_cast<const double*>(v.constData())
                                                             : query.field(i).asFloat());
                break;
            case CellKind::Integer: {
                // A 64-bit value is narrowed only if it fits an int: 2000000000 is written
                // directly, while 3000000000 exceeds INT_MAX and goes to asInteger().
                const qlonglong whole = type == QMetaType::LongLong ? *static_cast<const qlonglong*>(v.constData()) : 0;
                file.writeNumber(sheet, row, i,
                                 null                     ? 0
                                 : type == QMetaType::Int ? *static_cast<const int*>(v.constData())
                                 : type == QMetaType::LongLong && whole >= INT_MIN && whole <= INT_MAX
                                     ? int(whole)
                                     : query.field(i).asInteger());
                break;
            }
            case CellKind::DateTime:
                // A date column of the embedded database may hold text that is no date: kept as text.
                if (!null && type == QMetaType::QString)
                    file.writeText(sheet, row, i, *static_cast<const QString*>(v.constData()));
                else
                    file.writeDateTime(sheet, row, i, null ? 0.0 : spreadsheetSerial(query.field(i).asDateTime()));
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
    // Reached only when all rows were written; an exception from a field accessor leaves the
    // function before this call.
    file.commit();
}

// Tries a number first, then a date. Text that is neither keeps the kind a new SniffedCell starts
// with. Blanks around the text are ignored in both tries.
SniffedCell sniffCellText(const QString& text, const QLocale& locale, const QString& shortDateFormat)
{
    SniffedCell cell;
    QLocale strict = locale;
    // With grouping refused, "1.234" in a locale that groups with points is not taken for 1234.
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
        // With dd/MM/yyyy the second try uses d/M/yyyy, which accepts 5/3/2024.
        loose.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
        date = QDate::fromString(trimmed, loose);
    }
    if (date.isValid()) {
        cell.kind = SniffedCell::Date;
        cell.date = date;
    }
    return cell;
}

// Cells are addressed from 1 and query fields from 0. A columnCount of 0 means all fields.
// Headings are written along with the first record, so a query without rows leaves the sheet
// unchanged.
void writeQueryToWorksheet(Query& query, automation::Worksheet& sheet, int columnCount, const QLocale& locale,
                           const QString& shortDateFormat)
{
    if (columnCount == 0)
        columnCount = query.fieldCount();
    // Counts records from 1; record n goes to sheet row n + 1, below the headings.
    int record = 1;
    query.first();
    while (!query.eof()) {
        for (int c = 1; c <= columnCount; ++c) {
            const Field f = query.field(c - 1);
            if (record == 1) {
                const QString name = f.displayName();
                // Columns are only ever widened. A 12-character heading in a narrower column sets
                // the width to 15.
                if (sheet.columnWidth(c) < name.size())
                    sheet.setColumnWidth(c, name.size() + 3);
                sheet.setCell(1, c, name);
            }
            // The text accessor of the original platform: no grouping, short date format.
            const QString text = f.displayText();
            // Checked for each record, so a longer value further down widens the column again: 20
            // characters in a narrower column give 30.
            if (!f.isNull() && sheet.columnWidth(c) < text.size())
                sheet.setColumnWidth(c, text.size() + 10);
            // The text decides, not the field's type, so a text field holding 123 is stored as a
            // number.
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
