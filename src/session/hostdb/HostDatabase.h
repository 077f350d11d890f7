#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace korva::hostdb {

// Opens the host database at `url` as a new QSqlDatabase connection named `connectionName`:
//   "sqlite:DIR"  - DIR/korva.sqlite is the main file; korva_mat, korva_pcp, korva_ven and korva_fis
//                   are attached under their schema names; the host's procedures and functions are
//                   registered on the connection as SQL functions;
//   "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB" - real schemas and PL/pgSQL functions.
// A password missing from the URL is taken from the settings. Throws DatabaseError (the message never
// carries the password).
QSqlDatabase openConnection(const QString& url, const QString& connectionName);

// Registers the host functions on an SQLite connection opened by someone else (idempotent).
void registerSqliteFunctions(QSqlDatabase& db);

} // namespace korva::hostdb
