#pragma once

#include "core/Language.h"

#include <QDateTime>
#include <QString>

namespace korva {

// Largest difference between the server clock and the local clock that the modal addressing screen
// accepts: an eighth of a day, three hours. Wider means the dates the user sees and the dates the
// server records would disagree.
inline constexpr qint64 kMaxClockSkewMs = 3LL * 60 * 60 * 1000;

// True when the two clocks differ by more than three hours either way; exactly three hours passes.
// Both are compared as wall-clock readings (the server sends its local time without a zone), so a
// local zone change between the two readings does not count as a difference. A server reading
// that is not a date-time at all counts as too far.
inline bool serverClockTooFarFromLocal(const QDateTime& server, const QDateTime& local)
{
    if (!server.isValid() || !local.isValid())
        return true;
    const QDateTime s(server.date(), server.time(), Qt::UTC);
    const QDateTime l(local.date(), local.time(), Qt::UTC);
    const qint64 diffMs = l.msecsTo(s);
    return diffMs > kMaxClockSkewMs || diffMs < -kMaxClockSkewMs;
}

// The language of the session's "LANGUAGE" entry: the one its whole number names, blanks around it
// ignored; a missing entry, any other text or a number that names no language gives Portuguese.
inline Language sessionLanguage(const QString& value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok, 10);
    return ok ? languageFromNumber(number) : Language::Portuguese;
}

} // namespace korva
