#include "session/FormatSettings.h"

#include <QLocale>

namespace korva {

namespace {
QString& shortDateFormatStorage()
{
    static QString format = QStringLiteral("dd/MM/yyyy");
    return format;
}

QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}
} // namespace

QString FormatSettings::shortDateFormat() { return shortDateFormatStorage(); }

void FormatSettings::setShortDateFormat(const QString& format) { shortDateFormatStorage() = format; }

QString FormatSettings::formatDate(const QDate& date)
{
    return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

QString FormatSettings::formatDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    QString text = formatDate(dateTime.date());
    if (dateTime.time() != QTime(0, 0))
        text += dateTime.time().toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

QDate FormatSettings::parseDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), shortDateFormat());
}

QString FormatSettings::formatNumber(double value)
{
    return numberLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

double FormatSettings::parseNumber(const QString& text, bool* ok)
{
    bool valid = false;
    const double value = numberLocale().toDouble(text.trimmed(), &valid);
    if (ok)
        *ok = valid;
    return valid ? value : 0.0;
}

double FormatSettings::parseNumber(const QString& text, double fallback)
{
    bool ok = false;
    const double value = parseNumber(text, &ok);
    return ok ? value : fallback;
}

} // namespace korva
