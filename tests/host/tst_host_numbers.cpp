// korva-host refuses a code that is not an ordinary number before it touches any database or file:
// "nan" and "inf" parse as doubles and 1e308 is finite, yet none of them is a code.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestHostNumbers : public QObject {
    Q_OBJECT
private slots:
    void renderRefusesNumbersThatAreNoCodes_data();
    void renderRefusesNumbersThatAreNoCodes();
};

void TestHostNumbers::renderRefusesNumbersThatAreNoCodes_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    for (const char* option : {"warehouse", "chamber", "company"})
        for (const char* value : {"nan", "NaN", "inf", "-inf", "infinity", "1e308", "1e16", "abc"})
            QTest::addRow("--%s %s", option, value) << QString::fromLatin1(option) << QString::fromLatin1(value);
}

void TestHostNumbers::renderRefusesNumbersThatAreNoCodes()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QProcess host;
    // A database that does not exist: a refused number must stop the command before it is opened.
    host.start(QStringLiteral(KORVA_HOST_PATH),
               {QStringLiteral("render"), QStringLiteral("--%1").arg(option), value, QStringLiteral("--pdf"), pdf,
                QStringLiteral("--database"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("none"))});
    QVERIFY(host.waitForFinished(60000));
    const QString errors = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(host.exitCode() != 0, qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("--%1: número inválido").arg(option)), qPrintable(errors));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_GUILESS_MAIN(TestHostNumbers)
#include "tst_host_numbers.moc"
