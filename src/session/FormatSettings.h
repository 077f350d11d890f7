#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace korva {

// The module's default format settings: its own short date format (set at load, independent of the
// order the locale prefers) and numbers read and written under the process-wide QLocale (the host
// sets pt_BR: decimal comma).
class FormatSettings {
public:
    // Qt date pattern; the module sets "dd/MM/yyyy" at load. Default before that: the same.
    static QString shortDateFormat();
    static void setShortDateFormat(const QString& format);

    static QString formatDate(const QDate& date);
    // Short date, then " hh:mm:ss" unless the time is midnight.
    static QString formatDateTime(const QDateTime& dateTime);
    // Reads a date written in the short date format; an invalid QDate when the text does not fit.
    static QDate parseDate(const QString& text);

    // Shortest exact form under the process locale, without thousands separators ("7", "7,5" in pt_BR).
    static QString formatNumber(double value);
    // Number under the process locale, leading/trailing blanks ignored, thousands separators refused.
    static double parseNumber(const QString& text, bool* ok);
    // As parseNumber, with `fallback` for an empty or invalid text.
    static double parseNumber(const QString& text, double fallback);
};

} // namespace korva
