#include "support/GoldenText.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace korva::test {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString compareWithGolden(const QString& actual, const QString& goldenPath, const QString& scratchDir)
{
    if (qEnvironmentVariableIsSet("KORVA_UPDATE_GOLDEN")) {
        QFile out(goldenPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(actual.toUtf8()) < 0)
            return QStringLiteral("cannot write the golden file %1").arg(goldenPath);
    }
    QFile in(goldenPath);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the golden file %1").arg(goldenPath);
    if (QString::fromUtf8(in.readAll()) == actual)
        return {};

    const QString actualPath = QDir(scratchDir).filePath(QStringLiteral("actual.txt"));
    QFile a(actualPath);
    if (a.open(QIODevice::WriteOnly))
        a.write(actual.toUtf8());
    a.close();
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), goldenPath, actualPath});
    diff.waitForFinished();
    return QStringLiteral("the text differs from the golden file:\n") + QString::fromUtf8(diff.readAllStandardOutput());
}

} // namespace korva::test
