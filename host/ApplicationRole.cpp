#include "host/Schema.h"

#include "core/Errors.h"
#include "host/HostSetupInternal.h"
#include "session/hostdb/HostDbInternal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

// The application role on PostgreSQL. Creating a role needs CREATEROLE, which a database owner does not
// usually have: the owner installs everything else and grants the module's objects to the role; the
// role itself and the ERP users' membership of it are the administrator's, once per cluster.
namespace korva::hostdb {

namespace detail {

namespace {

bool roleExists(QSqlDatabase& db, const QString& role)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {role}).toInt() > 0;
}

bool mayCreateRoles(QSqlDatabase& db)
{
    return scalar(db, QStringLiteral("SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user"))
        .toBool();
}

} // namespace

void execOnRoles(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    for (int attempt = 1;; ++attempt) {
        QSqlQuery q(db);
        bool ok;
        if (values.isEmpty()) {
            ok = q.exec(sql); // PostgreSQL prepares no utility statement (GRANT, CREATE ROLE)
        } else {
            ok = q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            ok = ok && q.exec();
        }
        if (ok)
            return;
        // XX000: "tuple concurrently updated"; 23505: the same catalogue row written by two sessions.
        const QString code = q.lastError().nativeErrorCode();
        if (attempt >= 5 || (code != QLatin1String("XX000") && code != QLatin1String("23505")))
            throw DatabaseError(q.lastError().text() + QStringLiteral("\n") + sql.left(400));
        QThread::msleep(50 * attempt);
    }
}

QString quotedRole(QSqlDatabase& db, const QString& role)
{
    return scalar(db, QStringLiteral("SELECT quote_ident(?)"), {role}).toString();
}

bool ensureApplicationRole(QSqlDatabase& db, const QString& role)
{
    if (roleExists(db, role))
        return true;
    if (!mayCreateRoles(db))
        return false;
    try {
        execOnRoles(db, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quotedRole(db, role)));
    } catch (const DatabaseError&) {
        // Several databases of one cluster may create it at the same moment.
        if (!roleExists(db, role))
            throw;
    }
    return true;
}

void joinApplicationRole(QSqlDatabase& db, const QString& role)
{
    if (scalar(db, QStringLiteral("SELECT pg_has_role(current_user, ?::name, 'MEMBER')"), {role}).toBool())
        return;
    // PostgreSQL 15 lets a role with CREATEROLE grant any role that is not a superuser's; a plain
    // owner gets the membership from the administrator, if it needs it at all.
    if (!mayCreateRoles(db))
        return;
    execOnRoles(
        db,
        QStringLiteral("GRANT %1 TO %2")
            .arg(quotedRole(db, role), scalar(db, QStringLiteral("SELECT quote_ident(current_user)")).toString()));
}

} // namespace detail

QStringList administratorStatements(QSqlDatabase& db, const QString& applicationRole, const QStringList& erpUsers)
{
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Conexão fechada"));
    QStringList statements;
    if (detail::isSqlite(db))
        return statements;
    const bool roleExists = detail::roleExists(db, applicationRole);
    if (!roleExists)
        statements << detail::scalar(db, QStringLiteral("SELECT format('CREATE ROLE %I NOLOGIN;', ?::text)"),
                                     {applicationRole})
                          .toString();
    for (const QString& user : erpUsers) {
        if (roleExists && detail::roleExists(db, user)
            && detail::scalar(db, QStringLiteral("SELECT pg_has_role(?::name, ?::name, 'MEMBER')"),
                              {user, applicationRole})
                   .toBool())
            continue;
        statements << detail::scalar(db, QStringLiteral("SELECT format('GRANT %I TO %I;', ?::text, ?::text)"),
                                     {applicationRole, user})
                          .toString();
    }
    return statements;
}

} // namespace korva::hostdb
