// Seeds a scratch host database at a given scale on SQLite and PostgreSQL and prints the time taken,
// the row counts, the storage used and the time of the addressing report's statements on the
// largest warehouse/chamber pair.
//   bench_seed [--scale N] [--backend sqlite|postgres|both] [--plan] [--dump]
// --dump prints the detail rows of warehouse 1, chamber 1.
// PostgreSQL needs KORVA_TEST_PG_URL (an admin URL of a throwaway cluster, see scripts/pg-cluster).
#include "core/Errors.h"
#include "host/Seeder.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

using korva::test::ScratchDatabase;

namespace {

// The report's master and detail statements in the form both databases accept.
const char* const kMaster =
    R"SQL(SELECT X.CODIGO_ALMOXARIFADO, X.DESCRICAO_ALMOXARIFADO, X.CODIGO_CAMARA, X.DESCRICAO_CAMARA
  FROM (SELECT AL.CODIGO_ALMOXARIFADO, AL.NOME DESCRICAO_ALMOXARIFADO, CA.CODIGO_CAMARA, CA.DESCRICAO DESCRICAO_CAMARA
          FROM KORVA_MAT.CAMARA CA
          JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EA ON CA.ID_CAMARA = EA.ID_CAMARA
          JOIN KORVA_MAT.ALMOXARIFADO AL ON EA.CODIGO_ALMOXARIFADO = AL.CODIGO_ALMOXARIFADO
         WHERE EA.ATIVO = 1) X
 GROUP BY X.CODIGO_ALMOXARIFADO, X.DESCRICAO_ALMOXARIFADO, X.CODIGO_CAMARA, X.DESCRICAO_CAMARA
 ORDER BY X.CODIGO_ALMOXARIFADO, X.CODIGO_CAMARA)SQL";

// Lists what lies at each active address of one warehouse and chamber. EN yields all those
// addresses with '-' as product, X1 the stock found there: pallets with an entry lot neither
// EXPEDIDO nor CANCELADO, then the 'G' rows of the view. The left join keeps an empty address as
// one row with '-', since COALESCE falls back to EN; an address holding two products gives two
// rows. A pallet of several lots would repeat its row, which DISTINCT and the outer GROUP BY
// prevent.
const char* const kDetail = R"SQL(SELECT X2.* FROM (
  SELECT COALESCE(X1.CODIGO_CAMARA, EN.CODIGO_CAMARA) CODIGO_CAMARA,
         COALESCE(X1.DESCRICAO_CAMARA, EN.DESCRICAO_CAMARA) DESCRICAO_CAMARA,
         COALESCE(X1.CODIGO_ENDERECAMENTO, EN.CODIGO_ENDERECAMENTO) CODIGO_ENDERECAMENTO,
         COALESCE(X1.DESCRICAO_ENDERECO, EN.DESCRICAO_ENDERECO) DESCRICAO_ENDERECO,
         COALESCE(X1.DESCRICAO_PRODUTO, EN.DESCRICAO_PRODUTO) DESCRICAO_PRODUTO
    FROM (SELECT CA.CODIGO_CAMARA, CA.DESCRICAO DESCRICAO_CAMARA, EA.BUSCA CODIGO_ENDERECAMENTO,
                 EA.DESCRICAO DESCRICAO_ENDERECO, '-' DESCRICAO_PRODUTO
            FROM KORVA_MAT.CAMARA CA JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EA ON CA.ID_CAMARA = EA.ID_CAMARA
           WHERE EA.ATIVO = 1 AND EA.CODIGO_ALMOXARIFADO = :ALMOXARIFADO AND CA.CODIGO_CAMARA = :CAMARA) EN
    LEFT JOIN (
          SELECT DISTINCT CA.CODIGO_CAMARA, CA.DESCRICAO DESCRICAO_CAMARA, EA.BUSCA CODIGO_ENDERECAMENTO,
                 EA.DESCRICAO DESCRICAO_ENDERECO,
                 CASE WHEN PA.TIPO = 'M' THEN 'Misto' ELSE PR.DESCRICAO END DESCRICAO_PRODUTO
            FROM KORVA_MAT.CAMARA CA
            JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EA ON CA.ID_CAMARA = EA.ID_CAMARA
            JOIN KORVA_PCP.PALLET PA ON EA.ID_ENDERECO_ALMOXARIFADO = PA.ID_ENDERECO_ALMOXARIFADO
            JOIN KORVA_PCP.LOTE_ENTRADA L ON L.ID_PALLET = PA.ID_PALLET
            LEFT JOIN KORVA_VEN.PRODUTO PR ON PA.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
           WHERE L.EXPEDIDO = 0 AND L.CANCELADO = 0 AND EA.ATIVO = 1
             AND EA.CODIGO_ALMOXARIFADO = :ALMOXARIFADO AND CA.CODIGO_CAMARA = :CAMARA
          UNION ALL
          SELECT CA.CODIGO_CAMARA, CA.DESCRICAO DESCRICAO_CAMARA, EA.BUSCA CODIGO_ENDERECAMENTO,
                 EA.DESCRICAO DESCRICAO_ENDERECO, PR.DESCRICAO DESCRICAO_PRODUTO
            FROM KORVA.V_POSICAO_ETIQUETA V
            JOIN KORVA_MAT.CAMARA CA ON V.ID_CAMARA = CA.ID_CAMARA
            JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EA ON V.ID_ENDERECO_ALMOXARIFADO = EA.ID_ENDERECO_ALMOXARIFADO
            JOIN KORVA_VEN.PRODUTO PR ON V.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO
           WHERE V.TIPO = 'G' AND V.LIBERADO_SAIDA = 0 AND V.LIBERADO_ENTRADA = 1 AND EA.ATIVO = 1
             AND V.CODIGO_ALMOXARIFADO = :ALMOXARIFADO AND CA.CODIGO_CAMARA = :CAMARA
         ) X1 ON EN.CODIGO_ENDERECAMENTO = X1.CODIGO_ENDERECAMENTO
  ) X2
 GROUP BY X2.CODIGO_CAMARA, X2.DESCRICAO_CAMARA, X2.CODIGO_ENDERECAMENTO, X2.DESCRICAO_ENDERECO, X2.DESCRICAO_PRODUTO
 ORDER BY X2.DESCRICAO_ENDERECO, X2.DESCRICAO_PRODUTO)SQL";

// Returns the first column of the first row, or an invalid QVariant when the statement yields no
// row. A failing statement throws DatabaseError, which ends the whole benchmark in main.
QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw korva::DatabaseError(q.lastError().text());
    return q.next() ? q.value(0) : QVariant();
}

// Measures one backend in a fixed sequence: create the scratch database, seed it, report storage,
// then time the master statement, whose warehouse and chamber pairs drive the detail statement.
// The plan and dump steps sit between the two timed parts and the timer is restarted after them,
// so their cost stays out of the figures.
void run(ScratchDatabase::Backend backend, int scale, bool plan, bool dump)
{
    const char* name = backend == ScratchDatabase::Backend::Sqlite ? "sqlite" : "postgresql";
    QElapsedTimer timer;
    timer.start();
    ScratchDatabase scratch(backend, QStringLiteral("bench"));
    QSqlDatabase db = scratch.db();
    // restart returns the time so far and begins again at zero, so the seeding time below excludes
    // the creation of the database.
    const qint64 installMs = timer.restart();
    const korva::hostdb::SeedStats s = korva::hostdb::seed(db, {scale, korva::hostdb::SeedOptions{}.seed});
    const qint64 seedMs = timer.elapsed();
    std::printf("%s scale %d: schema %lld ms, seed %lld ms (incl. ANALYZE)\n", name, scale, qint64(installMs),
                qint64(seedMs));
    std::printf(
        "  warehouses %lld, chambers %lld, addresses %lld, products %lld, pallets %lld, entry lots %lld, labels %lld,"
        " stock rows (pallets+labels) %lld\n",
        s.warehouses, s.chambers, s.addresses, s.products, s.pallets, s.entryLots, s.labels, s.pallets + s.labels);

    if (backend == ScratchDatabase::Backend::Sqlite) {
        qint64 total = 0;
        for (const char* schema : {"korva", "korva_mat", "korva_pcp", "korva_ven", "korva_fis"}) {
            // Moves the pages still in the write-ahead log into the schema's own file and empties
            // the log; otherwise the file size read next would miss them.
            scalar(db, QStringLiteral("PRAGMA %1.wal_checkpoint(TRUNCATE)").arg(QLatin1String(schema)));
            // The URL is "sqlite:" followed by a directory, and mid(7) drops those seven
            // characters. Each schema has its own file there.
            const QString path = QDir(scratch.url().mid(7)).filePath(QLatin1String(schema) + QStringLiteral(".sqlite"));
            const qint64 size = QFileInfo(path).size();
            total += size;
            std::printf("  %s.sqlite %.1f MB\n", schema, size / 1048576.0);
        }
        std::printf("  total %.1f MB\n", total / 1048576.0);
    } else {
        std::printf("  database size %.1f MB\n",
                    scalar(db, QStringLiteral("SELECT pg_database_size(current_database())")).toDouble() / 1048576.0);
    }

    timer.restart();
    QSqlQuery master(db);
    master.setForwardOnly(true);
    if (!master.exec(QString::fromLatin1(kMaster)))
        throw korva::DatabaseError(master.lastError().text());
    // Keeps the warehouse code (column 0) and chamber code (column 2) of every master row. Reading
    // to the end belongs to the time printed, as a driver may produce rows only while they are
    // fetched.
    QList<std::pair<int, int>> pairs;
    while (master.next())
        pairs.append({master.value(0).toInt(), master.value(2).toInt()});
    std::printf("  master statement: %lld rows in %lld ms\n", qint64(pairs.size()), qint64(timer.elapsed()));

    // Explains the detail statement for the first pair only. The codes are written into the text
    // as literals, so EXPLAIN runs without bound values.
    if (plan && !pairs.isEmpty()) {
        const bool sqlite = backend == ScratchDatabase::Backend::Sqlite;
        QSqlQuery explain(db);
        QString sql = (sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN "))
            + QString::fromLatin1(kDetail);
        sql.replace(QLatin1String(":ALMOXARIFADO"), QString::number(pairs.first().first));
        sql.replace(QLatin1String(":CAMARA"), QString::number(pairs.first().second));
        if (!explain.exec(sql))
            throw korva::DatabaseError(explain.lastError().text());
        // SQLite puts the readable step in the fourth column, after id, parent and an unused one;
        // PostgreSQL returns a single text column.
        while (explain.next())
            std::printf("    %s\n", qPrintable(explain.value(sqlite ? 3 : 0).toString()));
    }

    if (dump) {
        QSqlQuery rows(db);
        QString sql = QString::fromLatin1(kDetail);
        sql.replace(QLatin1String(":ALMOXARIFADO"), QStringLiteral("1"))
            .replace(QLatin1String(":CAMARA"), QStringLiteral("1"));
        if (!rows.exec(sql))
            throw korva::DatabaseError(rows.lastError().text());
        while (rows.next())
            std::printf("    %s | %s | %s\n", qPrintable(rows.value(2).toString()),
                        qPrintable(rows.value(3).toString()), qPrintable(rows.value(4).toString()));
    }

    // Prepared once, before the timer is restarted, then run for every pair with new values, so
    // the total below covers binding, execution and fetching.
    QSqlQuery detail(db);
    detail.setForwardOnly(true);
    if (!detail.prepare(QString::fromLatin1(kDetail)))
        throw korva::DatabaseError(detail.lastError().text());
    qint64 rows = 0, slowest = 0;
    timer.restart();
    for (const auto& [warehouse, chamber] : pairs) {
        QElapsedTimer one;
        one.start();
        // Each placeholder occurs three times in the statement; binding by name fills all three.
        detail.bindValue(QStringLiteral(":ALMOXARIFADO"), double(warehouse));
        detail.bindValue(QStringLiteral(":CAMARA"), double(chamber));
        if (!detail.exec())
            throw korva::DatabaseError(detail.lastError().text());
        while (detail.next())
            ++rows;
        // elapsed counts whole milliseconds, so a pair that takes 0.8 ms enters as 0, while the
        // total from the outer timer still includes it.
        slowest = qMax(slowest, one.elapsed());
    }
    std::printf("  detail statement for every pair: %lld rows in %lld ms (slowest pair %lld ms)\n", rows,
                qint64(timer.elapsed()), slowest);
}

} // namespace

// Runs the chosen backends one after the other, SQLite first. An exception from the first skips
// the second and gives exit code 1, whereas an unreachable PostgreSQL is merely reported and
// leaves the code at 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int scale = 100;
    QString which = QStringLiteral("both");
    const bool plan = QCoreApplication::arguments().contains(QStringLiteral("--plan"));
    const bool dump = QCoreApplication::arguments().contains(QStringLiteral("--dump"));
    const QStringList args = app.arguments();
    // Each argument is looked at together with its follower, hence the end one short: a last
    // "--scale" with no value is ignored and the scale stays 100.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--scale"))
            scale = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--backend"))
            which = args[i + 1];
    }
    try {
        // Each test excludes only the other backend's name, so "both" passes the two of them.
        if (which != QLatin1String("postgres"))
            run(ScratchDatabase::Backend::Sqlite, scale, plan, dump);
        if (which != QLatin1String("sqlite")) {
            if (korva::test::postgresAvailable())
                run(ScratchDatabase::Backend::Postgres, scale, plan, dump);
            else
                std::printf("postgresql: skipped (KORVA_TEST_PG_URL not set or not reachable)\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_seed: %s\n", e.what());
        return 1;
    }
    return 0;
}
