/*
 * Turns PDFs into plain text by running pdftotext and qpdf, and checks such text against a stored
 * file. The two readers return a failure as ordinary text, so a missing tool shows up as a
 * difference in the comparison instead of stopping the test. The comparison itself runs diff only
 * after finding the texts unequal.
 */
#include "support/GoldenText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>

namespace korva::test {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList pdfBookmarks(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("qpdf failed: %1").arg(QString::fromUtf8(p.readAllStandardError()))};
    const QJsonObject json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QStringList lines;
    // A std::function because the lambda calls itself for the children. The depth sets the indent:
    // a title "A" at depth 1 on page 3 gives "  A p3".
    std::function<void(const QJsonArray&, int)> walk = [&](const QJsonArray& items, int depth) {
        for (const QJsonValue& v : items) {
            const QJsonObject o = v.toObject();
            lines << QString(depth * 2, QLatin1Char(' ')) + o.value(QLatin1String("title")).toString()
                    + QStringLiteral(" p") + QString::number(o.value(QLatin1String("destpageposfrom1")).toInt());
            walk(o.value(QLatin1String("kids")).toArray(), depth + 1);
        }
    };
    walk(json.value(QLatin1String("outlines")).toArray(), 0);
    return lines;
}

QString compareWithGolden(const QString& actual, const QString& goldenPath, const QString& scratchDir)
{
    // Falls through to the comparison after writing, so an update run still proves the file reads
    // back equal. The block's end closes the file before it is reopened.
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
    // Flushes the text to disk before diff, a separate process, reads it.
    a.close();
    QProcess diff;
    // The exit code is not checked: diff exits with 1 when files differ, the expected case here.
    diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), goldenPath, actualPath});
    diff.waitForFinished();
    return QStringLiteral("the text differs from the golden file:\n") + QString::fromUtf8(diff.readAllStandardOutput());
}

} // namespace korva::test
