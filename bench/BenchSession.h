#pragma once

// What the benchmarks over a host database do before they measure: open the database of a URL (installed
// and seeded first when asked) and hand it to a session with company 1, as the host program does.

#include "host/Schema.h"
#include "host/Seeder.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "session/hostdb/HostDatabase.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace korva::bench {

// The connection is named "bench_host"; a seed scale above 0 installs the schema and seeds it first.
inline void openSession(korva::Session& session, const QString& url, int seedScale = 0)
{
    QSqlDatabase conn = korva::hostdb::openConnection(url, QStringLiteral("bench_host"));
    if (seedScale > 0) {
        QElapsedTimer s;
        s.start();
        korva::hostdb::installSchema(conn);
        const auto stats = korva::hostdb::seed(conn, korva::hostdb::SeedOptions{seedScale});
        std::printf("seeded scale %d in %.1f s: %lld addresses, %lld pallets, %lld labels\n", seedScale,
                    double(s.elapsed()) / 1000, qlonglong(stats.addresses), qlonglong(stats.pallets),
                    qlonglong(stats.labels));
    }
    session.database().adopt(QStringLiteral("bench_host"));
    korva::Query company(session);
    company.setSqlText(session.dialect().callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"),
                                                          {QStringLiteral(":empresa")}));
    company.setParamDouble(QStringLiteral("empresa"), 1);
    company.execSql();
}

} // namespace korva::bench
