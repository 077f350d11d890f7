// Workbook writing throughput and memory: N rows x 10 columns of a query written with the report
// form's workbook export (constant-memory mode). Peak RSS is read after each size, so growth with the
// row count shows directly.
//   bench_xlsx [rows...]   (default: 10000 100000)
#include "reporting/export/QueryExport.h"
#include "session/db/Database.h"
#include "session/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

static long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.sqlite")));
    db.open();
    korva::Database database;
    database.adopt(QStringLiteral("bench"));

    std::printf("rows,cells,seconds,cells_per_second,peak_rss_kb,file_kb\n");
    for (int rows : sizes) {
        korva::Query q;
        // Ten columns of mixed types produced by the database itself, read lazily.
        q.setSqlText(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :ROWS) "
            "SELECT i AS codigo, i * 1.5 AS valor, 'Produto ' || i AS descricao, i % 7 AS grupo, "
            "'Câmara ' || (i % 40) AS camara, i * 0.25 AS peso, 'A' || i AS busca, i % 2 AS ativo, "
            "'Endereço ' || i AS endereco, i * 3 AS quantidade FROM n"));
        q.setParamDouble(QStringLiteral("ROWS"), rows);
        q.setUnidirectional(true); // measure the writer, not a cache of the rows already written
        q.open();
        const QString path = dir.filePath(QStringLiteral("out_%1.xlsx").arg(rows));
        QElapsedTimer t;
        t.start();
        korva::writeQueryWorkbook(q, path, 1);
        const double s = t.nsecsElapsed() / 1e9;
        if (q.valueAt(0, 0).isValid())
            std::fprintf(stderr, "rows already written are still kept\n");
        const long cells = long(rows) * 10;
        std::printf("%d,%ld,%.3f,%.0f,%ld,%lld\n", rows, cells, s, cells / s, peakRssKb(),
                    QFileInfo(path).size() / 1024);
        std::fflush(stdout);
        q.close();
        QFile::remove(path);
    }
    database.dropAdopted();
    return 0;
}
