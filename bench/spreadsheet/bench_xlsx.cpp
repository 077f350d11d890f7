// Workbook writing throughput and memory: N rows x 10 columns of a query written with the report
// form's workbook export (constant-memory mode), against two bare libxlsxwriter loops that write the
// same cells (same values, same cell types, same sheets): one over the same rows read through the bare
// driver, one over values made in place with no database at all. They are timed in interleaved rounds,
// medians of process CPU time (instruction counts: run it under valgrind --tool=callgrind). Peak RSS is
// read after each size, so growth with the row count shows directly.
//   bench_xlsx [--rounds N] [--keep DIR] [rows...]   (default: 3 rounds; 10000 100000)
#include "Rounds.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "spreadsheet/QueryExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

using namespace korva::report::bench;

namespace {

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Ten columns of mixed types produced by the database itself, read lazily.
const QString Statement =
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :ROWS) "
                   "SELECT i AS codigo, i * 1.5 AS valor, 'Produto ' || i AS descricao, i % 7 AS grupo, "
                   "'Câmara ' || (i % 40) AS camara, i * 0.25 AS peso, 'A' || i AS busca, i % 2 AS ativo, "
                   "'Endereço ' || i AS endereco, i * 3 AS quantidade FROM n");

void exportQuery(korva::Session& session, int rows, const QString& path)
{
    korva::Query q(session);
    q.setSqlText(Statement);
    q.setParamDouble(QStringLiteral("ROWS"), rows);
    q.setUnidirectional(true); // measure the writer, not a cache of the rows already written
    q.open();
    korva::writeQueryWorkbook(q, path, 1);
    if (q.valueAt(0, 0).isValid())
        std::fprintf(stderr, "rows already written are still kept\n");
}

// The cells the export writes for that query: six numbers and four texts a row.
void bareLoop(int rows, const std::string& path)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatório");
    workbook_add_worksheet(wb, nullptr);
    const char* header[] = {"codigo", "valor", "descricao", "grupo",    "camara",
                            "peso",   "busca", "ativo",     "endereco", "quantidade"};
    for (int c = 0; c < 10; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    std::string text;
    auto prefixed = [&](const char* prefix, long long v) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        text.assign(prefix);
        text.append(buf, end);
        return text.c_str();
    };
    for (long long i = 1; i <= rows; ++i) {
        const lxw_row_t r = lxw_row_t(i);
        worksheet_write_number(ws, r, 0, double(i), nullptr);
        worksheet_write_number(ws, r, 1, double(i) * 1.5, nullptr);
        worksheet_write_string(ws, r, 2, prefixed("Produto ", i), nullptr);
        worksheet_write_number(ws, r, 3, double(i % 7), nullptr);
        worksheet_write_string(ws, r, 4, prefixed("Câmara ", i % 40), nullptr);
        worksheet_write_number(ws, r, 5, double(i) * 0.25, nullptr);
        worksheet_write_string(ws, r, 6, prefixed("A", i), nullptr);
        worksheet_write_number(ws, r, 7, double(i % 2), nullptr);
        worksheet_write_string(ws, r, 8, prefixed("Endereço ", i), nullptr);
        worksheet_write_number(ws, r, 9, double(i * 3), nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "the bare workbook failed\n");
}

// The same rows read through the bare driver and written as the export types them: what the export
// would cost if its own layers took nothing.
void bareQueryLoop(int rows, const std::string& path)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench")));
    q.setForwardOnly(true);
    q.prepare(QString(Statement).replace(QLatin1String(":ROWS"), QLatin1String("?")));
    q.addBindValue(double(rows));
    q.exec();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatório");
    workbook_add_worksheet(wb, nullptr);
    const QSqlRecord record = q.record();
    std::vector<int> types;
    for (int c = 0; c < record.count(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), record.fieldName(c).toUtf8().constData(), nullptr);
        types.push_back(record.field(c).metaType().id());
    }
    for (lxw_row_t r = 1; q.next(); ++r) {
        for (int c = 0; c < int(types.size()); ++c) {
            const QVariant v = q.value(c);
            if (types[size_t(c)] == QMetaType::Double || types[size_t(c)] == QMetaType::Int)
                worksheet_write_number(ws, r, lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, r, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "the bare workbook failed\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    int rounds = 3;
    QString keep;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else
            sizes << args[i].toInt();
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.sqlite")));
    db.open();
    korva::Session session;
    session.database().adopt(QStringLiteral("bench"));

    std::printf("Medians of %d interleaved rounds, process CPU time; x_export: the export's speed against each.\n",
                rounds);
    std::printf("rows,cells,export_s,bare_query_s,bare_values_s,export_cells_per_s,x_bare_query,x_bare_values,"
                "peak_rss_kb,file_kb\n");
    for (int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("export_%1.xlsx").arg(rows));
        const std::string queryPath =
            QFile::encodeName(dir.filePath(QStringLiteral("bare_query_%1.xlsx").arg(rows))).toStdString();
        const std::string valuesPath =
            QFile::encodeName(dir.filePath(QStringLiteral("bare_values_%1.xlsx").arg(rows))).toStdString();
        const auto results = interleave({{"export", [&] { exportQuery(session, rows, path); }},
                                         {"bare query", [&] { bareQueryLoop(rows, queryPath); }},
                                         {"bare values", [&] { bareLoop(rows, valuesPath); }}},
                                        rounds);
        const double cells = double(rows) * 10;
        const double exportS = results[0].cpuMedian() / 1000;
        const double queryS = results[1].cpuMedian() / 1000;
        const double valuesS = results[2].cpuMedian() / 1000;
        std::printf("%d,%.0f,%.3f,%.3f,%.3f,%.0f,%.3f,%.3f,%ld,%lld\n", rows, cells, exportS, queryS, valuesS,
                    cells / exportS, queryS / exportS, valuesS / exportS, peakRssKb(), QFileInfo(path).size() / 1024);
        std::fflush(stdout);
        for (const QString& file :
             {path, QFile::decodeName(queryPath.c_str()), QFile::decodeName(valuesPath.c_str())}) {
            if (!keep.isEmpty()) {
                QFile::remove(keep + QLatin1Char('/') + QFileInfo(file).fileName());
                QFile::copy(file, keep + QLatin1Char('/') + QFileInfo(file).fileName());
            }
            QFile::remove(file);
        }
    }
    session.database().dropAdopted();
    return 0;
}
