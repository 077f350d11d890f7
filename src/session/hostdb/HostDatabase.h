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

struct SchemaOptions {
    // The PostgreSQL role the module enables (its role setting, as an unquoted identifier: the server
    // folds it to lower case) and that ERP users get the module's rights through.
    QString applicationRole = QStringLiteral("korva_user");
};

struct SchemaResult {
    // PostgreSQL: the application role does not exist and this user may not create it. Everything
    // else is installed; nothing was granted to the role. An administrator runs
    // administratorStatements(), then installSchema runs again.
    bool applicationRoleMissing = false;
};

// Creates every host table, view, index and function, and on PostgreSQL the application role with its
// rights (the role itself only where the user may create roles); idempotent.
SchemaResult installSchema(QSqlDatabase& db, const SchemaOptions& options = {});

// What a PostgreSQL administrator (a role with CREATEROLE) still has to run for this database, once per
// cluster: the application role when it is missing, and its membership for each of erpUsers who is not
// a member yet. Statements end with ";", names are quoted by the server; comments start with "--".
// Empty on SQLite, which has no roles.
QStringList administratorStatements(QSqlDatabase& db, const QString& applicationRole, const QStringList& erpUsers);

struct SeedOptions {
    int scale = 1;            // 1 = demo; 100 = at least 200,000 addresses and 1,000,000 stock rows
    quint32 seed = 20261215;  // fixed: the same scale always gives the same rows
};

struct SeedStats {
    qint64 warehouses = 0;
    qint64 chambers = 0;
    qint64 addresses = 0;
    qint64 pallets = 0;
    qint64 entryLots = 0;
    qint64 labels = 0;
    qint64 products = 0;
};

// Empties the host tables and fills them deterministically at the given scale.
SeedStats seed(QSqlDatabase& db, const SeedOptions& options);

// "sqlite:<user data dir>/demo": the embedded demo database of the host program.
QString defaultDemoUrl();

} // namespace korva::hostdb
