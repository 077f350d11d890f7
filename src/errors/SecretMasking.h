#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// Error texts can carry the passwords of the module's connections (a driver that echoes its
// connection string, a failed role statement). Before the error form shows or copies a text, every
// occurrence of a known secret and every password written in a recognisable form is replaced by
// "****":
//   - the given secrets, wherever they occur (case-sensitive, longest first);
//   - password=VALUE / pwd=VALUE (up to a blank, ';', ',', quote or line end);
//   - PASSWORD 'VALUE' (SQL, quotes doubled inside);
//   - scheme://user:VALUE@ in a URL.
QString maskSecrets(const QString& text, const QStringList& secrets);

// The secrets configured for this process: the role password and the database password of the
// settings, and the passwords of every open connection of the process (the host's included).
QStringList configuredSecrets();

// maskSecrets with configuredSecrets().
QString maskSecrets(const QString& text);

} // namespace korva
