// The two decisions of the entry points that need no window or database: the clock comparison of
// the modal screen and the language number taken from the session parameters.

#include "module/EntryPointRules.h"

#include <QTest>

class TestModuleRules : public QObject {
    Q_OBJECT
private slots:
    void clockComparison_data();
    void clockComparison();
    void unreadableServerTimeWarns();
    void sessionLanguage_data();
    void sessionLanguage();
};

void TestModuleRules::clockComparison_data()
{
    QTest::addColumn<qint64>("serverMinusLocalMs");
    QTest::addColumn<bool>("tooFar");
    const qint64 threeHours = 3LL * 3600 * 1000;
    QTest::newRow("same time") << qint64(0) << false;
    QTest::newRow("server exactly 3 h ahead") << threeHours << false;
    QTest::newRow("server exactly 3 h behind") << -threeHours << false;
    QTest::newRow("server 3 h 1 s ahead") << threeHours + 1000 << true;
    QTest::newRow("server 3 h 1 s behind") << -threeHours - 1000 << true;
    QTest::newRow("server 3 h 1 ms ahead") << threeHours + 1 << true;
    QTest::newRow("server 3 h 1 ms behind") << -threeHours - 1 << true;
    QTest::newRow("a day apart") << qint64(24) * 3600 * 1000 << true;
}

void TestModuleRules::clockComparison()
{
    QFETCH(qint64, serverMinusLocalMs);
    QFETCH(bool, tooFar);
    // Late in the evening, so that a difference also moves the date.
    const QDateTime local(QDate(2026, 12, 15), QTime(22, 30, 15, 250));
    QCOMPARE(korva::serverClockTooFarFromLocal(local.addMSecs(serverMinusLocalMs), local), tooFar);
}

void TestModuleRules::unreadableServerTimeWarns()
{
    QVERIFY(korva::serverClockTooFarFromLocal(QDateTime(), QDateTime::currentDateTime()));
}

void TestModuleRules::sessionLanguage_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("language");
    QTest::newRow("Spanish") << "2" << 2;
    QTest::newRow("English") << "3" << 3;
    QTest::newRow("blanks around") << " 2 " << 2;
    QTest::newRow("missing entry") << QString() << 1;
    QTest::newRow("empty value") << "" << 1;
    QTest::newRow("not a number") << "ES" << 1;
    QTest::newRow("not whole") << "2.5" << 1;
    QTest::newRow("trailing text") << "2x" << 1;
    // A whole number that names no language: the switch never holds it, the host reads 1.
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("past the last language") << "4" << 1;
}

void TestModuleRules::sessionLanguage()
{
    QFETCH(QString, value);
    QFETCH(int, language);
    QCOMPARE(korva::languageNumber(korva::sessionLanguage(value)), language);
}

QTEST_GUILESS_MAIN(TestModuleRules)
#include "tst_module_rules.moc"
