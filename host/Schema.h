#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace korva::hostdb {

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

} // namespace korva::hostdb
