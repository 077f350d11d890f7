#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Helpers shared by the sources that install the host database objects; not part of the public interface.
namespace korva::hostdb::detail {

void installSqliteSchema(QSqlDatabase& db);
// Returns false when the application role is missing and could not be created (nothing granted).
bool installPostgresSchema(QSqlDatabase& db, const QString& applicationRole);

// Runs a statement that touches the role catalogue, which all databases of a cluster share: a
// concurrent change elsewhere can fail it once ("tuple concurrently updated"); it is repeated.
void execOnRoles(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The role, quoted as an identifier by the server.
QString quotedRole(QSqlDatabase& db, const QString& role);

// Creates the application role if it is missing and the user may create roles; false when it is
// still missing.
bool ensureApplicationRole(QSqlDatabase& db, const QString& role);

// Makes the installing user a member of the role when it has CREATEROLE, so that it can use the module
// itself; a plain owner needs no membership, and an ERP user gets it from the administrator.
void joinApplicationRole(QSqlDatabase& db, const QString& role);

} // namespace korva::hostdb::detail
