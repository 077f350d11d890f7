// Workbook writing of query results: typed cells, date cells, sheets and widths. On SQLite (tst_export)
// and on PostgreSQL (tst_export_pg); each database's own column types have a test of their own. What
// needs no database (cell serials and formats, the reading of texts, a failed write that never leaves a
// half file nor destroys an existing one) is tst_workbookcells'.
#include "forms/QueryTableModel.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "spreadsheet/QueryExport.h"
#include "spreadsheet/SpreadsheetAutomation.h"
#include "support/ScratchSession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace korva;
using korva::test::ScratchDatabase;

namespace {
// Reads a workbook back with openpyxl: sheet names, and per cell of the first sheet its value,
// data type and number format.
QJsonObject readBack(const QString& written)
{
    // openpyxl insists on the extension; the file itself may be named anything.
    QTemporaryDir copyDir;
    const QString path = copyDir.filePath(QStringLiteral("copy.xlsx"));
    QFile::copy(written, path);
    const char* script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "cells": [], "widths": {}}
ws = wb.worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is None: continue
        out["cells"].append({"ref": c.coordinate, "type": c.data_type, "format": c.number_format,
                             "value": c.value if isinstance(c.value, (int, float, str)) else str(c.value)})
for k, d in ws.column_dimensions.items():
    if d.width: out["widths"][k] = d.width
print(json.dumps(out))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning("openpyxl failed: %s", p.readAllStandardError().constData());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject cell(const QJsonObject& book, const QString& ref)
{
    for (const QJsonValue& v : book.value(QStringLiteral("cells")).toArray())
        if (v.toObject().value(QStringLiteral("ref")).toString() == ref)
            return v.toObject();
    return {};
}

// A scratch database of the test's backend and a session over it.
struct Fixture {
    korva::test::ScratchSession scratchSession{korva::test::testBackend(), QStringLiteral("host")};
    ScratchDatabase& scratch = *scratchSession.host;
    Session& session = *scratchSession.session;
};
} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KORVA_REQUIRE_TEST_BACKEND(); }
    void typedCellsOnPostgres();
    void embeddedDatesAreDateCells();
    void everyValueOfANumberColumnIsWritten_data();
    void everyValueOfANumberColumnIsWritten();
    void timesReadToTheSecond();
    void headerOnlyAndExtraSheets();
    void automationWidthsAndCells();
};

void TestExport::typedCellsOnPostgres()
{
    if (!korva::test::onPostgres())
        QSKIP("the server's column types: PostgreSQL only");
    Fixture f;
    f.scratch.exec(QStringLiteral("CREATE TABLE t (ord integer, d double precision, i integer, b bigint, "
                                  "dt date, ts timestamp, s text)"));
    f.scratch.exec(QStringLiteral("INSERT INTO t VALUES (1, 2.5, 7, 9000000000, DATE '2024-03-01', "
                                  "TIMESTAMP '2024-03-01 12:00:00', 'Açougue'), "
                                  "(2, NULL, NULL, NULL, NULL, NULL, NULL)"));
    Query q(f.session);
    q.setSqlText(QStringLiteral("SELECT d, i, b, dt, ts, s FROM t ORDER BY ord"));
    q.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    writeQueryWorkbook(q, path, 1);
    QVERIFY(q.eof());

    const QJsonObject book = readBack(path);
    QCOMPARE(book.value(QStringLiteral("sheets")).toArray().first().toString(), QStringLiteral("Relatório"));
    QCOMPARE(cell(book, "A1").value("value").toString(), QStringLiteral("d"));
    QCOMPARE(cell(book, "A2").value("value").toDouble(), 2.5);
    QCOMPARE(cell(book, "B2").value("type").toString(), QStringLiteral("n"));
    // A 64-bit integer is not one of the typed kinds: it goes as its display text.
    QCOMPARE(cell(book, "C2").value("type").toString(), QStringLiteral("s"));
    QCOMPARE(cell(book, "D2").value("format").toString(), QStringLiteral("mm-dd-yy"));    // built-in 14
    QCOMPARE(cell(book, "E2").value("format").toString(), QStringLiteral("m/d/yy h:mm")); // built-in 22
    QCOMPARE(cell(book, "F2").value("value").toString(), QStringLiteral("Açougue"));
    // Nulls take the typed accessor's value.
    QCOMPARE(cell(book, "A3").value("value").toDouble(), 0.0);
    QCOMPARE(cell(book, "B3").value("value").toDouble(), 0.0);
    QCOMPARE(cell(book, "D3").value("format").toString(), QStringLiteral("mm-dd-yy"));
}

// The embedded database keeps dates as text; its date and timestamp columns still become date cells.
void TestExport::embeddedDatesAreDateCells()
{
    if (korva::test::testBackend() != ScratchDatabase::Backend::Sqlite)
        QSKIP("dates kept as text: SQLite only");
    Fixture f;
    f.scratch.exec(QStringLiteral("CREATE TABLE t (dt DATE, ts TIMESTAMP)"));
    f.scratch.exec(
        QStringLiteral("INSERT INTO t VALUES ('2024-03-01', '2024-03-01 12:00:00'), ('2024-03-02', 'amanhã')"));
    Query q(f.session);
    q.setSqlText(QStringLiteral("SELECT dt, ts FROM t"));
    q.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    writeQueryWorkbook(q, path, 0);
    const QJsonObject book = readBack(path);
    QCOMPARE(cell(book, "A2").value("format").toString(), QStringLiteral("mm-dd-yy"));
    QCOMPARE(cell(book, "B2").value("format").toString(), QStringLiteral("m/d/yy h:mm"));
    QCOMPARE(cell(book, "B2").value("value").toString(), QStringLiteral("2024-03-01 12:00:00"));
    // Text in a date column that is no date is written as it is, not refused.
    QCOMPARE(cell(book, "B3").value("value").toString(), QStringLiteral("amanhã"));
}

// A value of a number column that is no 32-bit whole number stopped the export ("'12345678901' não é
// um número inteiro válido"), and NaN or an infinity made a cell no spreadsheet reads: every value is
// written, as a number when a cell holds it exactly, else as its text.
void TestExport::everyValueOfANumberColumnIsWritten_data()
{
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("cellType"); // "n" number, "s" text
    QTest::addColumn<QVariant>("value");   // none: any text
    if (korva::test::testBackend() == ScratchDatabase::Backend::Sqlite) {
        QTest::newRow("INTEGER, whole number beyond 32 bits") << "INTEGER"
                                                              << "12345678901"
                                                              << "n" << QVariant(12345678901.0);
        QTest::newRow("INTEGER, 32-bit whole number") << "INTEGER"
                                                      << "2147483647"
                                                      << "n" << QVariant(2147483647.0);
        QTest::newRow("INTEGER, fraction") << "INTEGER"
                                           << "2.5"
                                           << "n" << QVariant(2.5);
        QTest::newRow("INTEGER, text") << "INTEGER"
                                       << "'sem código'"
                                       << "s" << QVariant(QStringLiteral("sem código"));
        QTest::newRow("INTEGER, whole number a cell cannot hold exactly")
            << "INTEGER"
            << "9007199254740993"
            << "s" << QVariant(QStringLiteral("9007199254740993"));
        QTest::newRow("REAL, text") << "REAL"
                                    << "'n/d'"
                                    << "s" << QVariant(QStringLiteral("n/d"));
        QTest::newRow("REAL, infinity") << "REAL"
                                        << "9e999"
                                        << "s" << QVariant();
    } else {
        QTest::newRow("integer") << "integer"
                                 << "2147483647"
                                 << "n" << QVariant(2147483647.0);
        QTest::newRow("numeric with a fraction") << "numeric(12,2)"
                                                 << "2.50"
                                                 << "n" << QVariant(2.5);
        QTest::newRow("double precision, NaN") << "double precision"
                                               << "'NaN'"
                                               << "s" << QVariant();
        QTest::newRow("double precision, infinity") << "double precision"
                                                    << "'-Infinity'"
                                                    << "s" << QVariant();
    }
}

void TestExport::everyValueOfANumberColumnIsWritten()
{
    QFETCH(QString, columnType);
    QFETCH(QString, literal);
    QFETCH(QString, cellType);
    QFETCH(QVariant, value);
    Fixture f;
    f.scratch.exec(QStringLiteral("CREATE TABLE t (v %1)").arg(columnType));
    f.scratch.exec(QStringLiteral("INSERT INTO t VALUES (%1)").arg(literal));
    Query q(f.session);
    q.setSqlText(QStringLiteral("SELECT v FROM t"));
    q.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QVERIFY_THROWS_NO_EXCEPTION(writeQueryWorkbook(q, path, 0));
    const QJsonObject written = cell(readBack(path), QStringLiteral("A2"));
    QCOMPARE(written.value("type").toString(), cellType);
    if (value.typeId() == QMetaType::Double)
        QCOMPARE(written.value("value").toDouble(), value.toDouble());
    else if (value.isValid())
        QCOMPARE(written.value("value").toString(), value.toString());
    else
        QVERIFY(!written.value("value").toString().isEmpty());
}

// A time column read "10:30:00.000" (Qt's text of a time) in the grid, the export and the reports.
void TestExport::timesReadToTheSecond()
{
    Fixture f;
    f.scratch.exec(QStringLiteral("CREATE TABLE t (h TIME)"));
    f.scratch.exec(QStringLiteral("INSERT INTO t VALUES ('10:30:00.000')"));
    Query q(f.session);
    QueryTableModel grid(&q);
    q.setSqlText(QStringLiteral("SELECT h FROM t"));
    q.open();
    const QString expected = QStringLiteral("10:30:00");
    QCOMPARE(grid.data(grid.index(0, 0), Qt::DisplayRole).toString(), expected);
    QCOMPARE(q.field(0).asString(), expected); // what a report prints
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    writeQueryWorkbook(q, path, 0);
    QCOMPARE(cell(readBack(path), QStringLiteral("A2")).value("value").toString(), expected);
}

void TestExport::headerOnlyAndExtraSheets()
{
    Fixture f;
    Query q(f.session);
    q.setSqlText(QStringLiteral("SELECT 1 AS codigo, 'x' AS nome WHERE 1 = 0"));
    q.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista")); // no extension: written as given
    writeQueryWorkbook(q, path, 2);
    const QJsonObject book = readBack(path);
    QCOMPARE(book.value("sheets").toArray().size(), 3);
    QCOMPARE(book.value("cells").toArray().size(), 2);
    QCOMPARE(cell(book, "B1").value("value").toString(), QStringLiteral("nome"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lista")});
}

void TestExport::automationWidthsAndCells()
{
    Fixture f;
    Query q(f.session);
    q.setSqlText(
        QStringLiteral("SELECT '00123' AS cod, 'Descrição longa do produto' AS descricao, NULL AS vazio, 'a' AS quarto "
                       "UNION ALL SELECT '7', 'x', NULL, 'b'"));
    q.open();
    auto app = automation::createSpreadsheetApplication(QStringLiteral("Excel.Application"));
    QCOMPARE(app->getWorkbooks().Count(), 0);
    automation::Worksheet& sheet = app->getWorkbooks().Add(-4167).WorkSheets(1);
    writeQueryToWorksheet(q, sheet, 3, QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("dd/MM/yyyy"));

    QCOMPARE(sheet.cell(2, 1), QVariant(123.0));
    QCOMPARE(sheet.cell(1, 4), QVariant());    // only the first three fields
    QCOMPARE(sheet.columnWidth(1), 8.43);      // "cod" and "00123" fit the default width
    QCOMPARE(sheet.columnWidth(2), 26.0 + 10); // the value's text length + 10
    QCOMPARE(sheet.columnWidth(3), 8.43);      // a null never widens its column
    QCOMPARE(sheet.cell(3, 3), QVariant(QString()));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("auto.xlsx"));
    app->getWorkbooks().Item(1).SaveAs(path);
    const QJsonObject book = readBack(path);
    QCOMPARE(cell(book, "A2").value("value").toDouble(), 123.0);
    QVERIFY(book.value("widths").toObject().value("B").toDouble() >= 36.0);
    QVERIFY_THROWS_EXCEPTION(automation::AutomationError, app->getWorkbooks().Open(path));
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
