// korva-host once crashed when an entry point threw: it kept the module's exception, unloaded the
// library and only then read it, so the exception's type and text lived in code that was gone. The
// host must report the failure on one line and end with an error code, as for any other failure.
//
// The failure used is the one a user meets first: an unreadable "traducaodevexpress.ini" beside the
// host executable (a folder of that name), which the module reports from DBSync. So the test runs a
// copy of the real korva-host from a scratch folder, and that host loads the built module.

#include "support/TestDatabases.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestHostEntryFailure : public QObject {
    Q_OBJECT
private slots:
    void failingEntryPointIsReportedOnOneLine();
};

void TestHostEntryFailure::failingEntryPointIsReportedOnOneLine()
{
    korva::test::ScratchDatabase db(korva::test::ScratchDatabase::Backend::Sqlite, QStringLiteral("host"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString host = dir.filePath(QStringLiteral("korva-host"));
    QVERIFY(QFile::copy(QStringLiteral(KORVA_HOST_PATH), host));
    QVERIFY(QFile::setPermissions(host, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("traducaodevexpress.ini")));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(host,
                  {QStringLiteral("run"), QStringLiteral("--database"), db.url(), QStringLiteral("--module"),
                   QStringLiteral(KORVA_MODULE_PATH)});
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("crashed: ") + err));
    QCOMPARE(process.exitCode(), 1);
    // Qt may add warnings of its own on the way; the host's report is one line of its own.
    const QStringList lines =
        err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^korva-host")));
    QVERIFY2(lines.size() == 1, qPrintable(err));
    QVERIFY2(lines[0].startsWith(QStringLiteral("korva-host run: "))
                 && lines[0].contains(QStringLiteral("traducaodevexpress.ini")),
             qPrintable(lines[0]));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestHostEntryFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host_entry_failure.moc"
