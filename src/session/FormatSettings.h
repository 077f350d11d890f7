#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace korva {

// The session's format settings: its own short date format (set at load, independent of the order
// the locale prefers) and numbers read and written under the process-wide QLocale (the host sets
// pt_BR: decimal comma).
class FormatSettings {
public:
    // Qt date pattern; the module sets "dd/MM/yyyy" at load. Default before that: the same.
    QString shortDateFormat() const { return m_shortDateFormat; }
    void setShortDateFormat(const QString& format) { m_shortDateFormat = format; }

    QString formatDate(const QDate& date) const;
    // Short date, then " hh:mm:ss" unless the time is midnight.
    QString formatDateTime(const QDateTime& dateTime) const;
    // Reads a date written in the short date format; an invalid QDate when the text does not fit.
    QDate parseDate(const QString& text) const;

    // Shortest exact form under the process locale, without thousands separators ("7", "7,5" in pt_BR).
    QString formatNumber(double value) const;
    // Number under the process locale, leading/trailing blanks ignored, thousands separators refused.
    double parseNumber(const QString& text, bool* ok) const;
    // As parseNumber, with `fallback` for an empty or invalid text.
    double parseNumber(const QString& text, double fallback) const;

private:
    QString m_shortDateFormat = QStringLiteral("dd/MM/yyyy");
};

} // namespace korva
