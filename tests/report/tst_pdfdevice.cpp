// The PDF file device read back with the tools users and printers read PDF files with (poppler,
// qpdf): text where the layout put it and extractable as typed, subset fonts with Unicode maps,
// bookmarks, document information, images once per file.
#include "support/MemoryAddressingReport.h"

#include "report/Document.h"
#include "report/PdfWriter.h"
#include "report/TextMeasurer.h"
#include "support/GoldenText.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace korva::report;

namespace {

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolResult run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

struct Word {
    QString text;
    double xMinMm, yMinMm, xMaxMm;
};

// The words of one page as `pdftotext -bbox` places them, in millimetres.
std::vector<Word> wordsOf(const QString& pdf, int page, QString* warnings)
{
    const ToolResult r = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                              QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    *warnings += r.err;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    std::vector<Word> words;
    constexpr double kMmPerPt = 25.4 / 72.0;
    for (const auto& m : word.globalMatch(r.out)) {
        QString text = m.captured(4);
        for (const auto& [entity, c] :
             {std::pair{"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
            text.replace(QLatin1String(entity), QLatin1String(c));
        words.push_back({text, m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt,
                         m.captured(3).toDouble() * kMmPerPt});
    }
    return words;
}

bool toolsMissing()
{
    for (const char* tool : {"pdftotext", "pdffonts", "pdfinfo", "pdfimages", "qpdf"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return true;
    return false;
}

} // namespace

class TestPdfDevice : public QObject {
    Q_OBJECT

private slots:
    void init();
    void textWhereTheLayoutPutIt();
    void validFileWithSubsetFonts();
    void bookmarksFromTheOutline();
    void imageOncePerFile();
    void printToFileWritesThePageRange();

private:
    QTemporaryDir m_dir;
};

void TestPdfDevice::init()
{
    if (toolsMissing())
        QSKIP("poppler-utils and qpdf are needed");
}

// Glyphs placed by the writer's own shaping must land where the layout measured them: the start,
// the end (measured by Qt at the size Qt rounded to whole pixels) and the top of every text, for
// every style and several sizes; and the text must read back exactly, accents and kerned pairs
// included.
void TestPdfDevice::textWhereTheLayoutPutIt()
{
    Document doc(210, 297);
    TextMeasurer measurer(doc);
    const QStringList samples = {QStringLiteral("Endereçamento de Produtos"), QStringLiteral("Câmara Frigorífica Nº 3"),
                                 QStringLiteral("AVATAR WAVE Tý Yo"), QStringLiteral("ÁÉÍÓÚ àèìòù ãõ âêô ç ü"),
                                 QStringLiteral("Misto 1.234,56 (kg) \"x\" -")};
    Page& page = doc.appendPage();
    double y = 10;
    struct Placed {
        QString text;
        double x, y, width;
    };
    std::vector<Placed> placed;
    for (bool bold : {false, true})
        for (bool italic : {false, true})
            for (double size : {7.0, 8.5, 12.0}) {
                const std::uint16_t font = doc.internFont({QStringLiteral("Arial"), size, bold, italic});
                for (const QString& text : samples) {
                    Primitive p;
                    p.kind = PrimitiveKind::Text;
                    p.xMm = 12.3 + placed.size() % 7;
                    p.yMm = y;
                    p.font = font;
                    p.ref = doc.internText(text);
                    p.widthMm = measurer.widthMm(font, text);
                    p.heightMm = measurer.heightMm(font);
                    page.items.push_back(p);
                    placed.push_back({text, p.xMm, p.yMm, p.widthMm});
                    y += p.heightMm + 0.5;
                }
            }
    doc.setComplete(true);

    const QString pdf = m_dir.filePath(QStringLiteral("positions.pdf"));
    PdfWriter writer(pdf, doc.pageWidthMm(), doc.pageHeightMm(), {});
    writer.writePage(doc, 0);
    writer.finish(doc);

    QString warnings;
    const std::vector<Word> words = wordsOf(pdf, 1, &warnings);
    QCOMPARE(warnings, QString());
    size_t w = 0;
    constexpr double kToleranceMm = 0.02;
    for (const Placed& t : placed) {
        const QStringList expected = t.text.split(QLatin1Char(' '));
        QVERIFY2(w + size_t(expected.size()) <= words.size(), qPrintable(t.text));
        const Word& first = words[w];
        const Word& last = words[w + size_t(expected.size()) - 1];
        QStringList read;
        for (qsizetype k = 0; k < expected.size(); ++k)
            read << words[w + size_t(k)].text;
        QCOMPARE(read, expected);
        QVERIFY2(std::abs(first.xMinMm - t.x) <= kToleranceMm,
                 qPrintable(
                     QStringLiteral("%1: starts at %2 mm, laid out at %3 mm").arg(t.text).arg(first.xMinMm).arg(t.x)));
        QVERIFY2(std::abs(last.xMaxMm - (t.x + t.width)) <= kToleranceMm,
                 qPrintable(QStringLiteral("%1: ends at %2 mm, measured to end at %3 mm")
                                .arg(t.text)
                                .arg(last.xMaxMm)
                                .arg(t.x + t.width)));
        QVERIFY2(
            std::abs(first.yMinMm - t.y) <= kToleranceMm,
            qPrintable(QStringLiteral("%1: top at %2 mm, laid out at %3 mm").arg(t.text).arg(first.yMinMm).arg(t.y)));
        w += size_t(expected.size());
    }
    QCOMPARE(w, words.size());
}

// A whole report: qpdf finds no fault, poppler reads it without a warning, and every font is an
// embedded subset with a Unicode map.
void TestPdfDevice::validFileWithSubsetFonts()
{
    test::MemoryAddressingReport<> shape;
    shape.fill(2, 2, 40);
    shape.rows.logo = test::MemoryAddressingRows::sampleLogo();
    shape.report.setDocumentName(QStringLiteral("Endereçamento de Produtos"));
    const QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    shape.report.printToPdf(pdf);

    const ToolResult check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    QCOMPARE(check.err, QString());
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(check.out.contains(QLatin1String("No syntax or stream encoding errors found")), qPrintable(check.out));

    const ToolResult text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QCOMPARE(text.err, QString());
    QCOMPARE(text.exitCode, 0);

    const ToolResult fonts = run(QStringLiteral("pdffonts"), {pdf});
    QCOMPARE(fonts.err, QString());
    const QStringList lines = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!lines.isEmpty());
    static const QRegularExpression row(
        QStringLiteral("^[A-Z]{6}\\+LiberationSans\\S*\\s+CID TrueType\\s+Identity-H\\s+yes yes yes "));
    for (const QString& line : lines)
        QVERIFY2(row.match(line).hasMatch(), qPrintable(fonts.out));

    const ToolResult info = run(QStringLiteral("pdfinfo"), {pdf});
    QCOMPARE(info.err, QString());
    QVERIFY2(info.out.contains(QStringLiteral("Title:           Endereçamento de Produtos\n")), qPrintable(info.out));
    QVERIFY2(info.out.contains(QStringLiteral("Creator:         Korva\n")), qPrintable(info.out));
    QVERIFY2(info.out.contains(QStringLiteral("Pages:           %1\n").arg(shape.report.generate()->pageCount())),
             qPrintable(info.out));
    static const QRegularExpression created(QStringLiteral("CreationDate:\\s+\\S.*\\d{4}"));
    QVERIFY2(created.match(info.out).hasMatch(), qPrintable(info.out));
}

// The outline is a flat list with levels; the bookmarks must come back as the same tree, each
// pointing at its page, with the entries of pages not written left out.
void TestPdfDevice::bookmarksFromTheOutline()
{
    Document doc(210, 297);
    for (int i = 0; i < 4; ++i)
        doc.appendPage();
    doc.setComplete(true);
    doc.appendOutline(QStringLiteral("Almoxarifado 1"), 0, 10, 0);
    doc.appendOutline(QStringLiteral("Câmara 1"), 0, 30, 1);
    doc.appendOutline(QStringLiteral("Câmara 2"), 1, 20, 1);
    doc.appendOutline(QStringLiteral("Almoxarifado 2"), 2, 10, 0);
    doc.appendOutline(QStringLiteral("Câmara 3"), 3, 50, 1);

    const QString pdf = m_dir.filePath(QStringLiteral("outline.pdf"));
    PdfWriter writer(pdf, doc.pageWidthMm(), doc.pageHeightMm(), {});
    for (int i = 0; i < 3; ++i) // the last page is not written
        writer.writePage(doc, i);
    writer.finish(doc);

    QCOMPARE(korva::test::pdfBookmarks(pdf),
             QStringList({QStringLiteral("Almoxarifado 1 p1"), QStringLiteral("  Câmara 1 p1"),
                          QStringLiteral("  Câmara 2 p2"), QStringLiteral("Almoxarifado 2 p3")}));
    const ToolResult info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.out.contains(QRegularExpression(QStringLiteral("Pages: +3\\n"))), qPrintable(info.out));
}

// The logo of every page is one image object of the file.
void TestPdfDevice::imageOncePerFile()
{
    test::MemoryAddressingReport<> shape;
    shape.fill(3, 2, 30);
    shape.rows.logo = test::MemoryAddressingRows::sampleLogo();
    const QString pdf = m_dir.filePath(QStringLiteral("logo.pdf"));
    auto doc = shape.report.generate();
    QVERIFY(doc->pageCount() >= 3);
    shape.report.printToPdf(pdf, doc);
    const ToolResult r = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QCOMPARE(r.err, QString());
    const QStringList rows = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QCOMPARE(rows.size(), doc->pageCount());
    QSet<QString> objects;
    for (const QString& row : rows)
        objects.insert(row.simplified().section(QLatin1Char(' '), 10, 11)); // object and generation
    QCOMPARE(objects.size(), 1);
}

// The print dialog's "print to file" hands a PDF printer over: the file is the PDF device's, with
// the pages of the range chosen.
void TestPdfDevice::printToFileWritesThePageRange()
{
    test::MemoryAddressingReport<> shape;
    shape.fill(3, 2, 30);
    auto doc = shape.report.generate();
    QVERIFY(doc->pageCount() >= 4);
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    shape.report.printToPrinter(printer, doc);

    const ToolResult fonts = run(QStringLiteral("pdffonts"), {pdf});
    QVERIFY2(fonts.out.contains(QLatin1String("+LiberationSans")), qPrintable(fonts.out));
    const ToolResult info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.out.contains(QLatin1String("Pages:           2\n")), qPrintable(info.out));
    // A text found on the second page of the document only must be on the first printed page.
    auto textsOf = [&](int page) {
        QSet<QString> texts;
        for (const PlacedText& t : doc->texts(page))
            texts.insert(t.text);
        return texts;
    };
    const QSet<QString> second = textsOf(1) - textsOf(0) - textsOf(2);
    QVERIFY(!second.isEmpty());
    const QString printed = run(QStringLiteral("pdftotext"),
                                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                 pdf, QStringLiteral("-")})
                                .out;
    QVERIFY2(printed.contains(*second.constBegin()), qPrintable(*second.constBegin()));
}

QTEST_MAIN(TestPdfDevice)
#include "tst_pdfdevice.moc"
