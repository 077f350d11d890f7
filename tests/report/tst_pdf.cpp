/*
 * Takes a small report over in-memory rows through to its PDF output and checks the extracted
 * text, the raw bytes of the file, and what is on disk after a failure. Each test fills its own
 * MemoryAddressingReport, then either calls printToPdf directly or picks a device by name and
 * calls print. Where a test needs a failure or a call count, a local struct derived from
 * MemoryAddressingRows overrides one method and is passed as the template argument.
 */
#include "support/EngineFixtures.h"

#include "core/Errors.h"
#include "report/LayoutRun.h"
#include "support/GoldenText.h"
#include "support/MemoryAddressingReport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace korva::report;
using namespace korva::report::test;

class TestPdf : public QObject {
    Q_OBJECT

private slots:
    void goldenText();
    void pdfFileDevice();
    void unwritableTargetLeavesNothing();
    void failingLayoutKeepsOldFile();
    void screenDevicePrintsNothing();

private:
    // Shared by the tests of this class, which therefore use different file names in it.
    QTemporaryDir m_dir;
};

// The whole chain (layout, fonts, painting, PDF writer) against the checked-in text of a small
// addressing report over rows in memory: two warehouses, the second spanning two pages.
void TestPdf::goldenText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    MemoryAddressingReport<> shape;
    shape.fill(2, 2, 30);
    shape.rows.logo = MemoryAddressingRows::sampleLogo();
    // A fixed print time keeps the text compared with the golden file independent of the clock.
    shape.report.setFixedPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    const QString pdf = m_dir.filePath(QStringLiteral("golden.pdf"));
    shape.report.printToPdf(pdf);
    const QString actual = korva::test::pdfText(pdf);

    const QString mismatch = korva::test::compareWithGolden(
        actual, QStringLiteral(KORVA_SOURCE_DIR "/tests/data/report/addressing_shape.txt"), m_dir.path());
    // An empty mismatch means the texts agree; otherwise it is the failure message.
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestPdf::pdfFileDevice()
{
    MemoryAddressingReport<> shape;
    shape.fill(1, 1, 5);
    const QString pdf = m_dir.filePath(QStringLiteral("device.pdf"));
    shape.report.setDeviceType(QStringLiteral("PDFFile"));
    shape.report.setTextFileName(pdf);
    // Without this setting print() could wait for a user who is not there during a test run.
    shape.report.setShowPrintDialog(false);
    shape.report.print();
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    QVERIFY(f.size() > 1000);
    // The fonts are embedded in the file.
    f.seek(0);
    const QByteArray all = f.readAll();
    // /FontFile2 is the PDF key for an embedded TrueType font program. The search runs over the
    // raw bytes, so it relies on the font descriptors being written outside compressed streams.
    QVERIFY(all.contains("/FontFile2"));
    QVERIFY(all.contains("LiberationSans"));
}

void TestPdf::unwritableTargetLeavesNothing()
{
    MemoryAddressingReport<> shape;
    shape.fill(1, 1, 5);
    // The folder is never created, so the target cannot be opened.
    const QString pdf = m_dir.filePath(QStringLiteral("missing-folder/out.pdf"));
    QVERIFY_THROWS_EXCEPTION(korva::Error, shape.report.printToPdf(pdf));
    QVERIFY(!QFile::exists(pdf));
    // An empty path must be refused with the same error type.
    QVERIFY_THROWS_EXCEPTION(korva::Error, shape.report.printToPdf(QString()));
}

// A run that fails half-way leaves the file that was there untouched and no temporary file.
void TestPdf::failingLayoutKeepsOldFile()
{
    // A directory of its own, because the listing at the end must show only what this test left
    // behind.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("keep.pdf"));
    {
        // The inner block closes the file, so the old contents are on disk before the report runs.
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // The detail rows of the third master row fail to arrive.
    struct FailingRows : MemoryAddressingRows {
        int selections = 0;
        void selectDetail(double warehouse, double chamber) override
        {
            // The count is raised before the comparison, so selections one and two reach the base
            // class and the third throws, when part of the report has already been processed.
            if (++selections == 3)
                throw korva::DatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
            MemoryAddressingRows::selectDetail(warehouse, chamber);
        }
    };
    MemoryAddressingReport<FailingRows> shape;
    shape.fill(2, 2, 5);
    shape.report.setDeviceType(QStringLiteral("PDFFile"));
    shape.report.setTextFileName(pdf);
    // The database error has to reach the caller of print() with its own type.
    QVERIFY_THROWS_EXCEPTION(korva::DatabaseError, shape.report.print());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old contents"));
    // QDir::Hidden makes the listing include dot files, so a temporary file with a hidden name
    // would be noticed too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.pdf"}));
}

void TestPdf::screenDevicePrintsNothing()
{
    // The report start asks for the user name on every run.
    struct CountingRows : MemoryAddressingRows {
        int runs = 0;
        QString databaseUser() override
        {
            ++runs;
            return MemoryAddressingRows::databaseUser();
        }
    };
    MemoryAddressingReport<CountingRows> shape;
    shape.fill(1, 1, 5);
    shape.report.setDeviceType(QStringLiteral("Screen"));
    shape.report.print();
    // Zero calls show that print() did not even start a run for this device, which is stricter
    // than finding no output.
    QCOMPARE(shape.rows.runs, 0);
}

QTEST_MAIN(TestPdf)
#include "tst_pdf.moc"
