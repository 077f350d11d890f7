#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Helpers shared by the host-database sources; not part of the public interface.
namespace korva::hostdb::detail {

bool isSqlite(const QSqlDatabase& db);

// Runs one statement; throws DatabaseError with the driver's text (and the statement) on failure.
void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// First column of the first row, or an invalid QVariant when there is none.
QVariant scalar(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

} // namespace korva::hostdb::detail
