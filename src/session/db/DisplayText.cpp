#include "session/db/DisplayText.h"

#include "session/FormatSettings.h"

#include <QDateTime>

namespace korva {

QString displayText(const QVariant& value, const FormatSettings& formats)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formats.formatNumber(value.toDouble());
    case QMetaType::QDate:
        return formats.formatDate(value.toDate());
    case QMetaType::QDateTime: {
        // date() and time() are the reading the driver gave, also for one that the local clock skips
        // (the value is then no valid point in local time); a zone-free copy keeps it writable.
        const QDateTime dateTime = value.toDateTime();
        return formats.formatDateTime(QDateTime(dateTime.date(), dateTime.time(), Qt::UTC));
    }
    // The time of day to the second, as date-times show it (Qt's own text adds milliseconds).
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace korva
