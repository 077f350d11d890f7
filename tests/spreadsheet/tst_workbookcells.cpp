// Workbook cells without a database: date serials and the built-in format each value takes, the reading
// of a text as a number, a date or text, and a workbook file that is written whole or not at all. Runs
// once (the export of query results runs on both databases in tst_export).
#include "core/Errors.h"
#include "spreadsheet/QueryExport.h"
#include "spreadsheet/XlsxFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace korva;

class TestWorkbookCells : public QObject {
    Q_OBJECT
private slots:
    void dateFormatByValue_data();
    void dateFormatByValue();
    void failureKeepsExistingFile();
    void sniffing_data();
    void sniffing();
};

// The serial counts days from 1899-12-30 with the time of day as the fraction, so noon on
// 2024-03-01 is 45352.5. The format follows from the serial's parts: 14 without a fraction, 22
// with days and a fraction, 20 with a fraction alone.
void TestWorkbookCells::dateFormatByValue_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<double>("serial");
    QTest::addColumn<int>("format");
    QTest::newRow("whole day") << QDateTime(QDate(2024, 3, 1), QTime(0, 0)) << 45352.0 << 14;
    QTest::newRow("date and time") << QDateTime(QDate(2024, 3, 1), QTime(12, 0)) << 45352.5 << 22;
    QTest::newRow("time of day only") << QDateTime(QDate(1899, 12, 30), QTime(6, 0)) << 0.25 << 20;
    // An invalid QDateTime must give 0.0, and zero has no fraction, so it takes the date format 14
    // and not the time format 20.
    QTest::newRow("null reads as zero") << QDateTime() << 0.0 << 14;
}

void TestWorkbookCells::dateFormatByValue()
{
    QFETCH(QDateTime, value);
    QFETCH(double, serial);
    QFETCH(int, format);
    QCOMPARE(spreadsheetSerial(value), serial);
    // Takes the serial from the data row, not the one just computed, so the format choice is
    // checked on its own.
    QCOMPARE(builtinDateFormatFor(serial), format);
}

void TestWorkbookCells::failureKeepsExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.xlsx"));
    {
        // The inner scope closes the file, so the old text is on disk before the writer below
        // starts.
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old contents");
    }
    {
        XlsxFile file(path);
        file.addSheet(QStringLiteral("Relatório"));
        file.writeText(0, 0, 0, QStringLiteral("half"));
        // Destroyed without commit: as if the export failed midway.
    }
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("old contents"));
    // Hidden files count too, so a temporary file left by the abandoned writer would make this 2.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    QVERIFY_THROWS_EXCEPTION(korva::Error, XlsxFile(dir.filePath(QStringLiteral("missing/x.xlsx"))));
}

void TestWorkbookCells::sniffing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // Compared for Number rows alone; the 0.0 of the other rows is filler.
    QTest::addColumn<double>("number");
    QTest::newRow("leading zeros are a number") << "00123" << int(SniffedCell::Number) << 123.0;
    QTest::newRow("decimal comma") << "12,5" << int(SniffedCell::Number) << 12.5;
    QTest::newRow("thousands separator is text") << "1.234,5" << int(SniffedCell::Text) << 0.0;
    // Read as dd/MM/yyyy this is 1 March; a month-first reading would give 3 January and fail.
    QTest::newRow("date without time") << "01/03/2024" << int(SniffedCell::Date) << 0.0;
    QTest::newRow("date with time is text") << "01/03/2024 10:00:00" << int(SniffedCell::Text) << 0.0;
    QTest::newRow("plain text") << "Câmara 1" << int(SniffedCell::Text) << 0.0;
    QTest::newRow("empty") << "" << int(SniffedCell::Text) << 0.0;
}

void TestWorkbookCells::sniffing()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(double, number);
    const SniffedCell c =
        sniffCellText(text, QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(int(c.kind), kind);
    if (kind == SniffedCell::Number)
        QCOMPARE(c.number, number);
    // The date is fixed here rather than in the data, so a new Date row must also mean 2024-03-01.
    if (kind == SniffedCell::Date)
        QCOMPARE(c.date, QDate(2024, 3, 1));
}

QTEST_GUILESS_MAIN(TestWorkbookCells)
#include "tst_workbookcells.moc"
