/*
 * Turns dates and numbers into text and back. Dates follow the stored pattern, while numbers use a
 * locale built anew for each call, so a changed process default applies at once.
 */
#include "session/FormatSettings.h"

#include <QLocale>

namespace korva {

namespace {
QLocale numberLocale()
{
    QLocale locale;
    // The first option governs writing, the second reading: under pt_BR 1234.5 is written
    // "1234,5", and "1.234,5" is refused.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}
} // namespace

QString FormatSettings::formatDate(const QDate& date) const
{
    return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

QString FormatSettings::formatDateTime(const QDateTime& dateTime) const
{
    if (!dateTime.isValid())
        return {};
    QString text = formatDate(dateTime.date());
    if (dateTime.time() != QTime(0, 0))
        text += dateTime.time().toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

QDate FormatSettings::parseDate(const QString& text) const
{
    return QDate::fromString(text.trimmed(), shortDateFormat());
}

QString FormatSettings::formatNumber(double value) const
{
    return numberLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

double FormatSettings::parseNumber(const QString& text, bool* ok) const
{
    bool valid = false;
    const double value = numberLocale().toDouble(text.trimmed(), &valid);
    if (ok)
        *ok = valid;
    // A failed conversion also gives 0.0, so only ok tells it from a real zero.
    return valid ? value : 0.0;
}

double FormatSettings::parseNumber(const QString& text, double fallback) const
{
    bool ok = false;
    const double value = parseNumber(text, &ok);
    return ok ? value : fallback;
}

} // namespace korva
