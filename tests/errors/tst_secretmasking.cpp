// Masking of passwords in error texts before the error form shows or copies them.
#include "errors/SecretMasking.h"

#include <QTest>

class SecretMaskingTest : public QObject {
    Q_OBJECT
private slots:
    void mask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("expected");

        QTest::newRow("configured secret anywhere")
            << "role KORVA_USER identified by Pa55word failed" << QStringList{"Pa55word"}
            << "role KORVA_USER identified by **** failed";
        // Replacing "abc" first would turn "abcdef" into "****def" and leave half of the longer
        // secret readable.
        QTest::newRow("longer secret first") << "abc abcdef" << QStringList{"abc", "abcdef"} << "**** ****";
        // Replacing an empty string in a QString inserts the mask around every character, so such
        // an entry has to be skipped.
        QTest::newRow("empty secret ignored") << "nothing here" << QStringList{QString()} << "nothing here";
        // The value ends at the semicolon: x1 is masked, while ";y" and the port stay.
        QTest::newRow("key=value") << "host=db password=x1;y port=5" << QStringList{}
                                   << "host=db password=****;y port=5";
        QTest::newRow("PWD= any case") << "Uid=u;PWD=s3cr3t;" << QStringList{} << "Uid=u;PWD=****;";
        QTest::newRow("quoted key=value") << "password='a b'" << QStringList{} << "password=****";
        // Unlike the key=value form, the quotes stay around the mask. The doubled quote belongs to
        // the literal, so masking must run on to the real closing quote before VALID.
        QTest::newRow("SQL PASSWORD literal")
            << "ALTER ROLE r PASSWORD 'it''s' VALID" << QStringList{} << "ALTER ROLE r PASSWORD '****' VALID";
        QTest::newRow("URL user:pass@") << "postgresql://korva:pw@h:5432/db" << QStringList{}
                                        << "postgresql://korva:****@h:5432/db";
        QTest::newRow("URL without password untouched")
            << "postgresql://korva@h/db" << QStringList{} << "postgresql://korva@h/db";
        QTest::newRow("ordinary text untouched")
            << "ORA-00001: unique constraint" << QStringList{"zzz"} << "ORA-00001: unique constraint";
    }

    void mask()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QString, expected);
        QCOMPARE(korva::maskSecrets(text, secrets), expected);
    }
};

// maskSecrets works on strings alone, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(SecretMaskingTest)
#include "tst_secretmasking.moc"
