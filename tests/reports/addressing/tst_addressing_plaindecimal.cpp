// The plain numerals that the addressing statements are written with: no exponent, no grouping, a full
// stop whatever the locale, and no numeral at all for what is no number. Needs no database, so it runs
// once (the statements themselves run on both databases in tst_addressing_sql).
#include "core/Errors.h"
#include "reports/addressing/AddressingSql.h"

#include <QTest>

#include <limits>

using namespace korva;

class AddressingPlainDecimalTest : public QObject {
    Q_OBJECT

private slots:
    void plainDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 5.0 << QStringLiteral("5");
        QTest::newRow("no grouping") << 1234.0 << QStringLiteral("1234");
        QTest::newRow("negative") << -3.0 << QStringLiteral("-3");
        QTest::newRow("fraction with a full stop") << 5.5 << QStringLiteral("5.5");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("no exponent") << 1e20 << QStringLiteral("100000000000000000000");
        QTest::newRow("small fraction") << 0.001 << QStringLiteral("0.001");
    }

    void plainDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(addressing::plainDecimal(value), expected);
    }

    void plainDecimalRefusesNonNumbers()
    {
        QVERIFY_THROWS_EXCEPTION(ConversionError, addressing::plainDecimal(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(ConversionError, addressing::plainDecimal(std::numeric_limits<double>::infinity()));
    }
};

QTEST_GUILESS_MAIN(AddressingPlainDecimalTest)
#include "tst_addressing_plaindecimal.moc"
