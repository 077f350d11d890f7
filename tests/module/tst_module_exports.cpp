// The host finds the module by exactly three names; anything else in the dynamic symbol table (a
// static library's function, a linker marker) could clash with the host's own symbols.

#include <QProcess>
#include <QTest>

class TestModuleExports : public QObject {
    Q_OBJECT
private slots:
    void exportsExactlyTheThreeEntryPoints();
};

void TestModuleExports::exportsExactlyTheThreeEntryPoints()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(KORVA_MODULE_PATH)});
    QVERIFY2(nm.waitForFinished(60000), "nm did not run");
    QCOMPARE(nm.exitCode(), 0);

    QStringList exported;
    const QStringList lines =
        QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(parts.size() == 3, qPrintable(line));
        QVERIFY2(parts[1] == QLatin1String("T"), qPrintable(line)); // code, not data or a marker
        exported << parts[2];
    }
    exported.sort();
    QCOMPARE(exported,
             (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_REnderecamentoProduto"),
                          QStringLiteral("LibExit")}));
}

QTEST_GUILESS_MAIN(TestModuleExports)
#include "tst_module_exports.moc"
