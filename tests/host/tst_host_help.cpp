// korva-host run --help without a display once printed the "no display" error instead of the help:
// the display was checked before the options were read. Every command's help works without a
// display, and `run` without one still refuses to open its screen, before it touches a database.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

Finished runWithoutDisplay(const QStringList& arguments, const QString& dataHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Where the demo database would be made: nothing may appear there.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(KORVA_HOST_PATH), arguments);
    Finished done;
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
        done.err = QStringLiteral("did not end");
        return done;
    }
    done.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -2;
    done.out = QString::fromUtf8(host.readAllStandardOutput());
    done.err = QString::fromUtf8(host.readAllStandardError());
    return done;
}

} // namespace

class TestHostHelp : public QObject {
    Q_OBJECT
private slots:
    void helpWithoutDisplay_data();
    void helpWithoutDisplay();
    void runWithoutDisplayRefusesTheScreen();
};

void TestHostHelp::helpWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // a text of that command's help
    QTest::newRow("general") << QStringList{"--help"} << "Commands:";
    QTest::newRow("run --help") << QStringList{"run", "--help"} << "--sync-only";
    QTest::newRow("run -h") << QStringList{"run", "-h"} << "--modeless";
    QTest::newRow("run --help-all") << QStringList{"run", "--help-all"} << "--module";
    QTest::newRow("run after options") << QStringList{"run", "--language", "3", "--help"} << "--company";
    QTest::newRow("default command") << QStringList{"--modeless", "--help"} << "--language";
    QTest::newRow("init-schema") << QStringList{"init-schema", "--help"} << "safe to repeat";
    QTest::newRow("seed") << QStringList{"seed", "--help"} << "--scale";
    QTest::newRow("render") << QStringList{"render", "--help"} << "--pdf";
}

void TestHostHelp::helpWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());
    const Finished done = runWithoutDisplay(arguments, dataHome.path());
    QVERIFY2(done.exitCode == 0, qPrintable(done.err));
    QVERIFY2(done.out.contains(QStringLiteral("Usage:")) && done.out.contains(expected), qPrintable(done.out));
    QVERIFY2(!done.err.contains(QStringLiteral("sem display")), qPrintable(done.err));
    QVERIFY(QDir(dataHome.path()).isEmpty());
}

void TestHostHelp::runWithoutDisplayRefusesTheScreen()
{
    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());
    for (const QStringList& arguments : {QStringList{}, QStringList{"run", "--language", "3"}}) {
        const Finished done = runWithoutDisplay(arguments, dataHome.path());
        QCOMPARE(done.exitCode, 2);
        // Qt may add warnings of its own; the host's refusal is a line of its own.
        const QStringList lines =
            done.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^korva-host")));
        QVERIFY2(lines.size() == 1 && lines[0].startsWith(QStringLiteral("korva-host run: sem display")),
                 qPrintable(done.err));
        QVERIFY(done.out.isEmpty());
    }
    QVERIFY(QDir(dataHome.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestHostHelp)
#include "tst_host_help.moc"
