// A start-up failure while the host loads the library (here: a translation file beside the host
// executable that cannot be read) must not take the host down; the next entry point reports it.
//
// The translation file is looked for beside the executable of the process, so the test runs a copy of
// itself from a scratch folder that holds an unreadable "traducaodevexpress.ini" (a folder of that
// name: the test may run as root, for whom file permissions are no obstacle).

#include "korva_module.h"

#include "core/Errors.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char* const kChildMode = "KORVA_STARTUP_FAILURE_CHILD";

// Runs in the copied executable: plays the host and prints what each entry point did.
int runAsHost(int argc, char** argv)
{
    QApplication app(argc, argv);
    korva::test::ScratchDatabase db(korva::test::ScratchDatabase::Backend::Sqlite, QStringLiteral("host"));
    QLibrary library(QStringLiteral(KORVA_MODULE_PATH));
    if (!library.load()) {
        std::printf("load failed: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    auto dbSync = reinterpret_cast<KorvaDBSyncFn>(library.resolve("DBSync"));
    auto libExit = reinterpret_cast<KorvaLibExitFn>(library.resolve("LibExit"));
    if (!dbSync || !libExit)
        return 1;
    for (int call = 1; call <= 2; ++call) {
        try {
            dbSync(nullptr, "host", nullptr);
            std::printf("DBSync %d: ok\n", call);
        } catch (const std::exception& e) {
            std::printf("DBSync %d: %s\n", call, e.what());
        }
    }
    try {
        libExit();
        std::printf("LibExit: ok\n");
    } catch (const std::exception& e) {
        std::printf("LibExit: %s\n", e.what());
    }
    library.unload();
    std::printf("host connection open: %s\n", db.db().isOpen() ? "yes" : "no");
    return 0;
}

} // namespace

class TestModuleStartupFailure : public QObject {
    Q_OBJECT
private slots:
    void unreadableTranslationFileIsReportedByTheNextEntryPoint();
};

void TestModuleStartupFailure::unreadableTranslationFileIsReportedByTheNextEntryPoint()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("host"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("traducaodevexpress.ini")));

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMode), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(copy, {});
    QVERIFY(host.waitForFinished(120000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
             qPrintable(out + QString::fromUtf8(host.readAllStandardError())));

    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // The kept failure comes out of the first call; the second tries the start-up again and fails the
    // same way, since the file is still unreadable.
    QVERIFY2(lines[0].startsWith(QStringLiteral("DBSync 1: "))
                 && lines[0].contains(QStringLiteral("traducaodevexpress.ini")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("DBSync 2: "))
                 && lines[1].contains(QStringLiteral("traducaodevexpress.ini")),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("LibExit: ok"));
    QCOMPARE(lines[3], QStringLiteral("host connection open: yes"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildMode))
        return runAsHost(argc, argv);
    QApplication app(argc, argv);
    TestModuleStartupFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_module_startup_failure.moc"
