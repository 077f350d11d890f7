// Settings sources (environment over file over default) and the module's format settings.
#include "session/FormatSettings.h"
#include "session/Settings.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using korva::FormatSettings;
using korva::Settings;

// Checks that Settings looks in the environment first, then in an ini file, then falls back to a
// default, and that FormatSettings reads and writes numbers and dates in the Brazilian form.
// Environment variables and Qt's default locale belong to the whole process, so the slots that
// change them clear them at their end for those that follow.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void environmentWinsOverFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("module.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[database]\nurl=sqlite:/from/file\nuser=fileuser\npassword=filepw\n[role]\npassword=ROLE,PW\n");
        file.close();
        qputenv("KORVA_SETTINGS_FILE", QFile::encodeName(path));
        // Variables inherited from the shell would win over the file and hide its values.
        for (const char* name :
             {"KORVA_DATABASE", "KORVA_DB_USER", "KORVA_DB_PASSWORD", "KORVA_ROLE", "KORVA_ROLE_PASSWORD"})
            qunsetenv(name);

        QCOMPARE(Settings::settingsFilePath(), path);
        QCOMPARE(Settings::databaseUrl(), QStringLiteral("sqlite:/from/file"));
        QCOMPARE(Settings::databaseUser(), QStringLiteral("fileuser"));
        QCOMPARE(Settings::databasePassword(), QStringLiteral("filepw"));
        // The file's role section holds only a password, so the name is the default.
        QCOMPARE(Settings::roleName(), QStringLiteral("KORVA_USER"));
        // A comma makes the file's value a list; the password still reads back whole.
        QCOMPARE(Settings::rolePassword(), QStringLiteral("ROLE,PW"));

        qputenv("KORVA_DATABASE", "postgresql://u@h/db");
        qputenv("KORVA_ROLE", "OUTRO");
        // The file still says sqlite, and the variable set after the first reads wins at once, so
        // an earlier answer must not be cached.
        QCOMPARE(Settings::databaseUrl(), QStringLiteral("postgresql://u@h/db"));
        QCOMPARE(Settings::roleName(), QStringLiteral("OUTRO"));

        qputenv("KORVA_SETTINGS_FILE", QFile::encodeName(dir.filePath(QStringLiteral("absent.ini"))));
        // A missing file is no error: the password has no default and comes back empty.
        QCOMPARE(Settings::rolePassword(), QString());
        qunsetenv("KORVA_DATABASE");
        qunsetenv("KORVA_ROLE");
        qunsetenv("KORVA_SETTINGS_FILE");
    }

    void numbersUnderTheProcessLocale_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << " 7 " << true << 7.0;
        QTest::newRow("decimal comma") << "7,5" << true << 7.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        // In this locale the point groups thousands, so 1.234 could be meant as 1234 or as a
        // fraction; it is refused rather than guessed.
        QTest::newRow("thousands separator refused") << "1.234" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("word") << "sete" << false << 0.0;
    }

    void numbersUnderTheProcessLocale()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Starts as the opposite of the expected result, so parseNumber must write the flag on
        // success and on failure.
        bool ok = !valid;
        QCOMPARE(FormatSettings().parseNumber(text, &ok), value);
        QCOMPARE(ok, valid);
        // This overload returns its second argument for refused text: "sete" gives 1.0, "7,5"
        // still gives 7.5.
        QCOMPARE(FormatSettings().parseNumber(text, 1.0), valid ? value : 1.0);
        QLocale::setDefault(QLocale::c());
    }

    void formats()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // No thousands separator is written, as parseNumber would refuse it on the way back.
        QCOMPARE(FormatSettings().formatNumber(1234.5), QStringLiteral("1234,5"));
        QCOMPARE(FormatSettings().formatNumber(7), QStringLiteral("7"));
        QLocale::setDefault(QLocale::c());
        // The default locale is C again here, so the day-first format does not depend on it.
        QCOMPARE(FormatSettings().shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(FormatSettings().formatDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        // Midnight is shown as a bare date.
        QCOMPARE(FormatSettings().formatDateTime(QDateTime(QDate(2026, 3, 5), QTime(0, 0))),
                 QStringLiteral("05/03/2026"));
        QCOMPARE(FormatSettings().formatDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))),
                 QStringLiteral("05/03/2026 14:07:09"));
        QCOMPARE(FormatSettings().parseDate(QStringLiteral("05/03/2026")), QDate(2026, 3, 5));
        QVERIFY(!FormatSettings().parseDate(QStringLiteral("2026-03-05")).isValid());
        // An invalid date becomes empty text.
        QCOMPARE(FormatSettings().formatDate(QDate()), QString());
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
