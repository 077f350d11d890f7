#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

namespace korva::hostdb {

struct SeedOptions {
    int scale = 1;           // 1 = demo; 100 = at least 200,000 addresses and 1,000,000 stock rows
    quint32 seed = 20261215; // fixed: the same scale always gives the same rows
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
