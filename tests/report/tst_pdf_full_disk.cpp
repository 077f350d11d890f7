// A PDF written to a disk that fills up: the error names the full disk in the user's language, the
// file that was there stays untouched and no temporary file is left behind.
//
// A full disk is made without touching the machine's own file systems: the test runs a copy of itself
// in private user and mount namespaces (unshare -rm) on a small tmpfs that it fills first.

#include "support/MemoryAddressingReport.h"

#include "core/Errors.h"
#include "core/FailureTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace korva::report::test;

namespace {

const char* const kChildMode = "KORVA_FULL_DISK_CHILD";

// Runs on the small tmpfs mounted at `dir`; prints one line per finding, "ok" when all held.
int runOnFullDisk(int argc, char** argv, const QString& dir)
{
    QApplication app(argc, argv);
    const QString pdf = QDir(dir).filePath(QStringLiteral("keep.pdf"));
    {
        QFile old(pdf);
        if (!old.open(QIODevice::WriteOnly) || old.write("old contents") != 12)
            return std::printf("cannot write the old file\n"), 1;
    }
    {
        QFile filler(QDir(dir).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return std::printf("cannot create the filler\n"), 1;
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {}
    }
    MemoryAddressingReport<> shape;
    shape.fill(2, 2, 30);
    QString message;
    try {
        shape.report.printToPdf(pdf);
        std::printf("a PDF on a full disk was reported as written\n");
    } catch (const korva::Error& e) {
        message = e.message();
    }
    bool ok = true;
    if (!message.contains(korva::diskFullText(korva::Language::Portuguese)))
        ok = false, std::printf("message does not name the full disk: %s\n", qPrintable(message));
    QFile old(pdf);
    if (!old.open(QIODevice::ReadOnly) || old.readAll() != "old contents")
        ok = false, std::printf("the old file changed\n");
    const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    if (left != QStringList({QStringLiteral("filler"), QStringLiteral("keep.pdf")}))
        ok = false, std::printf("files left: %s\n", qPrintable(left.join(QLatin1Char(' '))));
    if (ok)
        std::printf("ok\n");
    return 0;
}

} // namespace

class TestPdfFullDisk : public QObject {
    Q_OBJECT
private slots:
    void fullDiskIsNamedAndKeepsTheOldFile();
};

void TestPdfFullDisk::fullDiskIsNamedAndKeepsTheOldFile()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("unshare (util-linux) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess probe;
    probe.start(unshare,
                {QStringLiteral("-rm"), QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                 QStringLiteral("tmpfs"), dir.path()});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        QSKIP("this system does not allow private mount namespaces (unshare -rm)");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMode), dir.path());
    child.setProcessEnvironment(env);
    child.start(unshare,
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$1\" && exec \"$2\""), QStringLiteral("sh"),
                 dir.path(), QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(out + QString::fromUtf8(child.readAllStandardError())));
    QCOMPARE(out, QStringLiteral("ok"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildMode))
        return runOnFullDisk(argc, argv, qEnvironmentVariable(kChildMode));
    QApplication app(argc, argv);
    TestPdfFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pdf_full_disk.moc"
