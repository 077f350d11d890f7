// The text of a value in a lookup grid cell and in a field's display text (what exports write) is
// one text, and a date reads the same in a report. The two used to differ for date-times that carry a zone: one showed the reading, the
// other moved it through the local clock and showed nothing for a reading inside a daylight-saving gap.
#include "forms/QueryTableModel.h"
#include "session/Session.h"
#include "session/db/Query.h"
#include "support/TestSession.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace korva;

class DisplayTextTest : public QObject {
    Q_OBJECT

    const QString host = QStringLiteral("tst_displaytext_host");
    std::unique_ptr<Session> session;
    QByteArray previousZone;

private slots:
    void initTestCase()
    {
        // A zone with a daylight-saving gap: 2018-11-04 00:00 to 01:00 did not exist in local time.
        previousZone = qgetenv("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), host);
        sqlite.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(sqlite.open());
        session = korva::test::adoptedSession(host);
    }

    void cleanupTestCase()
    {
        session.reset();
        QSqlDatabase::database(host, false).close();
        QSqlDatabase::removeDatabase(host);
        if (previousZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previousZone);
        tzset();
    }

    void sameTextInGridAndField_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("needsGap");
        const QDate day(2026, 3, 7);
        const QDate gapDay(2018, 11, 4);
        QTest::newRow("null") << QVariant() << "" << false;
        QTest::newRow("double: decimal comma, no grouping") << QVariant(1234567.25) << "1234567,25" << false;
        QTest::newRow("whole double") << QVariant(7.0) << "7" << false;
        QTest::newRow("integer") << QVariant(qlonglong(1234567)) << "1234567" << false;
        QTest::newRow("date") << QVariant(day) << "07/03/2026" << false;
        QTest::newRow("date-time at midnight") << QVariant(day.startOfDay()) << "07/03/2026" << false;
        QTest::newRow("date-time") << QVariant(QDateTime(day, QTime(10, 20, 30))) << "07/03/2026 10:20:30" << false;
        QTest::newRow("date-time with a zone: the reading")
            << QVariant(QDateTime(day, QTime(10, 20, 30), QTimeZone(-4 * 3600))) << "07/03/2026 10:20:30" << false;
        QTest::newRow("UTC reading that the local clock skips")
            << QVariant(QDateTime(gapDay, QTime(0, 30), Qt::UTC)) << "04/11/2018 00:30:00" << true;
        QTest::newRow("local reading that the local clock skips")
            << QVariant(QDateTime(gapDay, QTime(0, 30))) << "04/11/2018 00:30:00" << true;
        QTest::newRow("time of day: to the second") << QVariant(QTime(10, 30, 0, 250)) << "10:30:00" << false;
        QTest::newRow("bytes as UTF-8") << QVariant(QByteArray("Ação")) << "Ação" << false;
    }

    void sameTextInGridAndField()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(bool, needsGap);
        if (needsGap && QDateTime(QDate(2018, 11, 4), QTime(0, 30)).isValid())
            QSKIP("the America/Sao_Paulo zone is not installed");
        Query query(*session);
        QueryTableModel model(&query);
        query.setSqlText(QStringLiteral("SELECT 0 AS c"));
        query.open();
        // The value as a driver hands it over, kept in the query's copy of the row.
        query.setLocalValue(0, 0, value);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), text);
        QCOMPARE(query.field(0).displayText(), text);
        // Reports print a field's text: dates and times read the same there.
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime
            || value.typeId() == QMetaType::QTime)
            QCOMPARE(query.field(0).asString(), text);
    }
};

QTEST_MAIN(DisplayTextTest)
#include "tst_displaytext.moc"
