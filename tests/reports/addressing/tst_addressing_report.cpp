// The addressing report laid out on the fixture, on SQLite (tst_addressing_report) and on PostgreSQL
// (tst_addressing_report_pg): every element of the page at its place, the addresses and their
// contents in four columns, the group breaks (name, 25.4 mm threshold, new page), an address moving
// to the next column, the logo fetched once per report object, the empty report, and the headless
// PDF (its bookmarks, an unwritable path). The headless PDF against a checked-in text is compared on
// SQLite only.
#include "AddressingFixture.h"

#include "core/Errors.h"
#include "report/Document.h"
#include "report/Image.h"
#include "report/Report.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "reports/addressing/HeadlessRender.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "support/GoldenText.h"
#include "support/ScratchSession.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using korva::report::Document;
using korva::report::PlacedText;
using korva::report::PrimitiveKind;
using korva::test::ScratchDatabase;

namespace {

// Page geometry of the report, in millimetres from the page's top-left corner.
constexpr double kLeft = 6.35;
constexpr double kBodyTop = 6.35 + 32.279;           // below the page header
constexpr double kSubTop = kBodyTop + 4.498 + 4.763; // below both group headers
constexpr double kColumn = 49.325;
constexpr double kFooterTop = 297.0 - 6.35 - 5.821;
constexpr double kTol = 0.01;

bool near(double a, double b)
{
    return std::abs(a - b) < kTol;
}

QString describe(const PlacedText& t)
{
    return QStringLiteral("'%1' x=%2 right=%3 y=%4 %5pt%6%7")
        .arg(t.text)
        .arg(t.xMm, 0, 'f', 3)
        .arg(t.xMm + t.widthMm, 0, 'f', 3)
        .arg(t.yMm, 0, 'f', 3)
        .arg(t.font.pointSize)
        .arg(t.font.bold ? QStringLiteral(" bold") : QString())
        .arg(t.font.italic ? QStringLiteral(" italic") : QString());
}

const PlacedText* findText(const std::vector<PlacedText>& texts, const QString& text, int occurrence = 0)
{
    for (const PlacedText& t : texts)
        if (t.text == text && occurrence-- == 0)
            return &t;
    return nullptr;
}

int countText(const Document& doc, const QString& text)
{
    int n = 0;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PlacedText& t : doc.texts(p))
            n += t.text == text;
    return n;
}

// (page, text) of every text of `doc` whose font has `points`.
QStringList textsOfSize(const Document& doc, double points)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PlacedText& t : doc.texts(p))
            if (t.font.pointSize == points)
                out << QStringLiteral("%1:%2").arg(p + 1).arg(t.text);
    return out;
}

void insertProducts(const ScratchDatabase& db, int addressId, int firstId, int count)
{
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        db.exec(QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, descricao) VALUES (%1, 'P%2')")
                    .arg(id)
                    .arg(id, 4, 10, QLatin1Char('0')));
        db.exec(QStringLiteral("INSERT INTO korva_pcp.pallet (id_pallet, id_endereco_almoxarifado, sequencial_produto, "
                               "tipo) VALUES (%1, %2, %1, 'N')")
                    .arg(id)
                    .arg(addressId));
        db.exec(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_pallet, expedido, cancelado) "
                               "VALUES (%1, %1, 0, 0)")
                    .arg(id));
    }
}

void insertAddress(const ScratchDatabase& db, int id, int chamberId, int warehouse, const QString& description)
{
    db.exec(QStringLiteral("INSERT INTO korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, id_camara, "
                           "codigo_almoxarifado, busca, descricao, ativo) VALUES (%1, %2, %3, 'K%1', '%4', 1)")
                .arg(id)
                .arg(chamberId)
                .arg(warehouse)
                .arg(description));
}

QByteArray bitmap(const QColor& color)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void setCompanyLogo(const ScratchDatabase& db, const QVariant& logo)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("UPDATE korva_fis.empresa SET logotipo = ? WHERE codigo_empresa = 1"));
    q.addBindValue(logo);
    if (!q.exec())
        throw DatabaseError(q.lastError().text());
}

int imagesOnFirstPage(const Document& doc)
{
    int n = 0;
    for (const auto& item : doc.page(0).items)
        n += item.kind == PrimitiveKind::Image;
    return n;
}

std::shared_ptr<Document> layout(AddressingQueryReport& r, double warehouse, double chamber)
{
    r.openMaster(warehouse, chamber);
    auto doc = r.ppReport1->generate();
    r.closeMaster();
    return doc;
}

} // namespace

class AddressingReportTest : public QObject, korva::test::ScratchSession {
    Q_OBJECT

private:
    QTemporaryDir dir;

    // A fresh fixture database for each test: some add rows of their own.
    void use()
    {
        openScratch(korva::test::testBackend(), QStringLiteral("tst_addr_report"));
        korva::test::insertAddressingFixture(*host);
    }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        // The embedded database reports the account's name as the database user.
        qputenv("USER", "korva");
    }

    void cleanup() { closeScratch(); }

    // Every text of the page header, the group headers and the page footer at its place.
    void pageElements()
    {
        use();
        AddressingQueryReport r(*session);
        r.bindEvents();
        r.ppReport1->setFixedPrintDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15)));
        const auto doc = layout(r, 5, 10);
        QCOMPARE(doc->pageCount(), 1);
        QCOMPARE(doc->pageWidthMm(), 210.0);
        QCOMPARE(doc->pageHeightMm(), 297.0);
        const std::vector<PlacedText> texts = doc->texts(0);

        struct Expected {
            QString text;
            double edgeMm; // left edge, or right edge when right-aligned
            bool right;
            double topMm;
            double points;
            bool bold;
            bool italic;
        };
        const double gh1 = kBodyTop;
        const double gh2 = kBodyTop + 4.498;
        const Expected expected[] = {
            {QStringLiteral("Endereçamento de Produtos"), kLeft + 196.850, true, kLeft + 12.700, 14, true, false},
            {QStringLiteral("Almoxarifado:"), kLeft + 18.257, true, kLeft + 21.696, 8, false, true},
            {QStringLiteral("5 - Central"), kLeft + 19.315, false, kLeft + 21.696, 8, false, false},
            {QStringLiteral("Câmara:"), kLeft + 18.257, true, kLeft + 25.929, 8, false, true},
            {QStringLiteral("10 - Câmara Fria 1"), kLeft + 19.315, false, kLeft + 25.929, 8, false, false},
            {QStringLiteral("EST10"), kLeft + 185.209, false, kLeft + 27.252, 10, true, false},
            // Warehouse header: fixed-size caption, code right-aligned in its box, dash, name.
            {QStringLiteral("Almoxarifado:"), kLeft + 1.058 + 20.638, true, gh1 + 0.529, 8, true, false},
            {QStringLiteral("5"), kLeft + 22.490 + 11.642, true, gh1 + 0.529, 8, true, false},
            {QStringLiteral("-"), kLeft + 34.396 + 0.847, true, gh1 + 0.529, 8, true, false},
            {QStringLiteral("Central"), kLeft + 35.454, false, gh1 + 0.529, 8, true, false},
            {QStringLiteral("Câmara:"), kLeft + 1.058 + 20.638, true, gh2 + 0.794, 8, true, false},
            {QStringLiteral("10"), kLeft + 22.490 + 11.642, true, gh2 + 0.794, 8, true, false},
            {QStringLiteral("-"), kLeft + 34.396 + 0.794, true, gh2 + 0.794, 8, true, false},
            {QStringLiteral("Câmara Fria 1"), kLeft + 35.454, false, gh2 + 0.794, 8, true, false},
            {QStringLiteral("Quilvaro - Sistemas Corporativos"), kLeft + 0.794, false, kFooterTop + 0.529, 8, false,
             false},
            {QStringLiteral("Emissão"), kLeft + 133.615, false, kFooterTop + 0.529, 8, false, false},
            {QStringLiteral("05/03/2026 14:30:15"), kLeft + 145.521, false, kFooterTop + 0.529, 8, false, false},
            {QStringLiteral("Página 1"), kLeft + 196.586, true, kFooterTop + 0.529, 8, false, false},
        };
        QHash<QString, int> seen;
        for (const Expected& e : expected) {
            const PlacedText* t = findText(texts, e.text, seen[e.text]++);
            QVERIFY2(t, qPrintable(e.text));
            const double edge = e.right ? t->xMm + t->widthMm : t->xMm;
            QVERIFY2(near(edge, e.edgeMm) && near(t->yMm, e.topMm) && t->font.pointSize == e.points
                         && t->font.bold == e.bold && t->font.italic == e.italic
                         && t->font.family == QLatin1String("Arial"),
                     qPrintable(describe(*t)));
        }
        // The user caption is rewritten at the start of every run.
        const PlacedText* user = nullptr;
        for (const PlacedText& t : texts)
            if (t.text.startsWith(QStringLiteral("Usuário: ")))
                user = &t;
        QVERIFY(user);
        QVERIFY(user->text.size() > 9);
        QVERIFY(near(user->xMm, kLeft + 67.733) && near(user->yMm, kFooterTop + 0.529));

        // Rules and the grey box: (edge of the box the rule runs along, x, width). A 0.75 pt rule lies
        // inside its box, its centre half its weight away from that edge.
        const double halfPen = 0.75 * 25.4 / 72 / 2;
        struct Rule {
            double y, x, width;
        };
        const Rule rules[] = {
            {kLeft + 19.315 + halfPen, kLeft, 197.644},       // under the logo and title, top of its box
            {kLeft + 31.221 + 1.058 - halfPen, kLeft, 197.3}, // bottom of the page header
            {gh2 + halfPen, kLeft, 197.3},                    // chamber header: top
            {gh2 + 3.704 + 1.058 - halfPen, kLeft, 197.3},    // chamber header: bottom
            {kFooterTop + halfPen, kLeft, 197.3},             // page footer
        };
        std::vector<report::Primitive> lines, rects;
        for (const auto& item : doc->page(0).items) {
            if (item.kind == PrimitiveKind::Line)
                lines.push_back(item);
            if (item.kind == PrimitiveKind::Rect)
                rects.push_back(item);
        }
        QCOMPARE(int(lines.size()), int(std::size(rules)));
        for (const Rule& rule : rules) {
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const report::Primitive& l) {
                return near(l.yMm, rule.y) && near(l.xMm, rule.x) && near(l.widthMm, rule.width)
                    && std::abs(l.penWidthPt - 0.75f) < 1e-6;
            });
            QVERIFY2(found, qPrintable(QStringLiteral("rule at y=%1").arg(rule.y)));
        }
        QCOMPARE(int(rects.size()), 1);
        QVERIFY(near(rects[0].xMm, kLeft + 183.092) && near(rects[0].yMm, kLeft + 26.723));
        QVERIFY(near(rects[0].widthMm, 14.552) && near(rects[0].heightMm, 5.292));
        QCOMPARE(rects[0].color, qRgb(230, 230, 230));
        QCOMPARE(int(rects[0].flags), int(report::RectFilled));
    }

    // The addresses of warehouse 5, chamber 10 with their contents: bold address lines, one line per
    // product in code-point order, "-" for an address without stock.
    void addressContents()
    {
        use();
        AddressingQueryReport r(*session);
        r.bindEvents();
        const auto doc = layout(r, 5, 10);
        const std::vector<std::pair<QString, QStringList>> expected = {
            {QStringLiteral("A-01"), {QStringLiteral("Acem"), QStringLiteral("MOCOTO"), QStringLiteral("Misto")}},
            {QStringLiteral("A-02"), {QStringLiteral("-")}},
            {QStringLiteral("A-03"), {QStringLiteral("PICANHA")}},
            {QStringLiteral("A-04"), {QStringLiteral("-")}},
            {QStringLiteral("A-05"), {QStringLiteral("-")}},
            {QStringLiteral("A-07"), {QStringLiteral("-")}},
            {QStringLiteral("B-01"), {QStringLiteral("alcatra")}},
        };
        std::vector<PlacedText> sub;
        for (const PlacedText& t : doc->texts(0))
            if (t.font.pointSize == 7)
                sub.push_back(t);
        std::sort(sub.begin(), sub.end(), [](const PlacedText& a, const PlacedText& b) { return a.yMm < b.yMm; });
        size_t i = 0;
        double top = kSubTop;
        for (const auto& [address, products] : expected) {
            QVERIFY(i < sub.size());
            QCOMPARE(sub[i].text, address);
            QVERIFY2(sub[i].font.bold && near(sub[i].xMm, kLeft) && near(sub[i].yMm, top + 1.323),
                     qPrintable(describe(sub[i])));
            ++i;
            top += 5.556;
            for (const QString& product : products) {
                QVERIFY(i < sub.size());
                QCOMPARE(sub[i].text, product);
                QVERIFY2(!sub[i].font.bold && near(sub[i].xMm, kLeft) && near(sub[i].yMm, top),
                         qPrintable(describe(sub[i])));
                ++i;
                top += 3.175;
            }
        }
        QCOMPARE(i, sub.size());
    }

    // Warehouses 5 and 7 share the name "Central" and follow each other: one warehouse group, no
    // page break; the chamber group breaks on the name, so chamber 10 of warehouse 7 is a new group.
    void groupsBreakOnNames()
    {
        use();
        AddressingQueryReport r(*session);
        r.bindEvents();
        const auto doc = layout(r, 0, 0);
        QCOMPARE(doc->pageCount(), 2);
        QCOMPARE(textsOfSize(*doc, 7).filter(QStringLiteral("2:")),
                 QStringList{QStringLiteral("2:Z-01")} << QStringLiteral("2:-"));
        const std::vector<PlacedText> first = doc->texts(0);
        int warehouseHeaders = 0, chamberHeaders = 0;
        for (const PlacedText& t : first) {
            warehouseHeaders += t.text == QStringLiteral("Almoxarifado:") && t.font.bold;
            chamberHeaders += t.text == QStringLiteral("Câmara:") && t.font.bold;
        }
        QCOMPARE(warehouseHeaders, 1);
        QCOMPARE(chamberHeaders, 3);
        QCOMPARE(countText(*doc, QStringLiteral("X-01")), 1);
        QVERIFY(findText(doc->texts(1), QStringLiteral("Ânfora")));
        QVERIFY(findText(first, QStringLiteral("<Todos>")));
    }

    // A chamber group starts on a new page when less than 25.4 mm remain below the previous one,
    // with the page header and the warehouse header printed again there.
    void chamberThreshold_data()
    {
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("pageOfNextChamber");
        // 5.556 + 64 x 3.175 leaves 28.183 mm; one more line leaves 25.008 mm.
        QTest::newRow("28.2 mm left: same page") << 64 << 1;
        QTest::newRow("25.0 mm left: next page") << 65 << 2;
    }
    void chamberThreshold()
    {
        QFETCH(int, products);
        QFETCH(int, pageOfNextChamber);
        use();
        host->exec(QStringLiteral("INSERT INTO korva_mat.almoxarifado VALUES (20, 'Limite', 1)"));
        host->exec(
            QStringLiteral("INSERT INTO korva_mat.camara VALUES (5, 50, 'Cheia', 5, 1), (6, 60, 'Seguinte', 6, 1)"));
        insertAddress(*host, 100, 5, 20, QStringLiteral("F-01"));
        insertAddress(*host, 101, 6, 20, QStringLiteral("G-01"));
        insertProducts(*host, 100, 1000, products);
        AddressingQueryReport r(*session);
        r.bindEvents();
        const auto doc = layout(r, 20, 0);
        QCOMPARE(doc->pageCount(), pageOfNextChamber);
        const std::vector<PlacedText> page = doc->texts(pageOfNextChamber - 1);
        QVERIFY(findText(page, QStringLiteral("Seguinte")));
        QVERIFY(findText(page, QStringLiteral("G-01")));
        QVERIFY(findText(page, QStringLiteral("Endereçamento de Produtos")));
        QVERIFY(findText(page, QStringLiteral("Limite"))); // warehouse header, reprinted on a new page
    }

    // An address that does not fit in the rest of a column moves whole to the next column; one
    // taller than a column starts at the top of the next column and continues in the one after it
    // without its header.
    void addressesAcrossColumns()
    {
        use();
        host->exec(QStringLiteral("INSERT INTO korva_mat.almoxarifado VALUES (21, 'Colunas', 1)"));
        host->exec(QStringLiteral("INSERT INTO korva_mat.camara VALUES (7, 70, 'Longa', 7, 1)"));
        insertAddress(*host, 110, 7, 21, QStringLiteral("E-01"));
        insertAddress(*host, 111, 7, 21, QStringLiteral("E-02"));
        insertAddress(*host, 112, 7, 21, QStringLiteral("E-03"));
        insertProducts(*host, 110, 2000, 70); // 227.8 mm: 9.1 mm of the column left
        insertProducts(*host, 111, 3000, 2);  // 11.9 mm: does not fit there
        insertProducts(*host, 112, 4000, 80); // 259.6 mm: taller than a column
        AddressingQueryReport r(*session);
        r.bindEvents();
        const auto doc = layout(r, 21, 70);
        QCOMPARE(doc->pageCount(), 1);
        const std::vector<PlacedText> texts = doc->texts(0);
        const PlacedText* e02 = findText(texts, QStringLiteral("E-02"));
        QVERIFY(e02);
        QVERIFY2(near(e02->xMm, kLeft + kColumn) && near(e02->yMm, kSubTop + 1.323), qPrintable(describe(*e02)));
        const PlacedText* e03 = findText(texts, QStringLiteral("E-03"));
        QVERIFY(e03);
        QVERIFY2(near(e03->xMm, kLeft + 2 * kColumn) && near(e03->yMm, kSubTop + 1.323), qPrintable(describe(*e03)));
        QCOMPARE(countText(*doc, QStringLiteral("E-03")), 1);
        // The rest of E-03 goes on at the top of the fourth column.
        const PlacedText* last = findText(texts, QStringLiteral("P4079"));
        QVERIFY(last);
        QVERIFY2(near(last->xMm, kLeft + 3 * kColumn), qPrintable(describe(*last)));
        double fourthColumnTop = 1e9;
        for (const PlacedText& t : texts)
            if (near(t.xMm, kLeft + 3 * kColumn))
                fourthColumnTop = std::min(fourthColumnTop, t.yMm);
        QVERIFY(near(fourthColumnTop, kSubTop));
    }

    // The logo is fetched at the first run of a report object only: a later change of the logo, or
    // a logo that appears after a failed first fetch, is not seen by that object.
    void logoFetchedOnce()
    {
        use();
        host->exec(
            QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa')"));
        const Dialect& dialect = session->database().dialect();
        Query setCompany(*session);
        setCompany.setSqlText(
            dialect.callProcedureSql(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), {QStringLiteral(":empresa")}));
        setCompany.setParamDouble(QStringLiteral("empresa"), 1);
        setCompany.execSql();

        setCompanyLogo(*host, bitmap(Qt::red));
        AddressingQueryReport withLogo(*session);
        withLogo.bindEvents();
        QCOMPARE(imagesOnFirstPage(*layout(withLogo, 5, 10)), 1);
        QCOMPARE(withLogo.ppImage1->tag(), 1);
        QCOMPARE(withLogo.ppImage1->picture().pixelColor(0, 0), QColor(Qt::red));
        setCompanyLogo(*host, QByteArray("not a bitmap"));
        QCOMPARE(imagesOnFirstPage(*layout(withLogo, 5, 10)), 1);
        QCOMPARE(withLogo.ppImage1->picture().pixelColor(0, 0), QColor(Qt::red));

        AddressingQueryReport failedFirst(*session); // the first fetch finds no decodable logo
        failedFirst.bindEvents();
        QCOMPARE(imagesOnFirstPage(*layout(failedFirst, 5, 10)), 0);
        setCompanyLogo(*host, bitmap(Qt::blue));
        QCOMPARE(imagesOnFirstPage(*layout(failedFirst, 5, 10)), 0);
        QCOMPARE(failedFirst.ppImage1->tag(), 1);
    }

    // A filter without rows prints one blank page.
    void emptyReport()
    {
        use();
        AddressingQueryReport r(*session);
        r.bindEvents();
        const auto doc = layout(r, 5, 30);
        QCOMPARE(doc->pageCount(), 1);
        QCOMPARE(doc->page(0).items.size(), size_t(0));
    }

    // The headless render of the whole fixture through pdftotext, against the checked-in text
    // (date, time and user masked). The text is that of the SQLite build, whose database user is
    // "korva": pdftotext places its columns from the texts of the page, so another user name (the
    // cluster's role on PostgreSQL) moves the right-aligned texts of the header.
    void headlessPdfGolden()
    {
        if (korva::test::testBackend() != ScratchDatabase::Backend::Sqlite)
            QSKIP("checked-in text of the SQLite build's user name: SQLite only");
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        use();
        const QString pdf = dir.filePath(QStringLiteral("addressing.pdf"));
        renderAddressingReportPdf(*session, 0, 0, pdf);
        QString actual = korva::test::pdfText(pdf);
        actual.replace(QRegularExpression(QStringLiteral("Quilvaro - Sistemas Corporativos +Usuário: \\S+ +Emissão +"
                                                         "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d +(Página \\d+)")),
                       QStringLiteral("Quilvaro - Sistemas Corporativos Usuário: <usuário> Emissão <data e hora> \\1"));

        const QString mismatch = korva::test::compareWithGolden(
            actual, QStringLiteral(KORVA_SOURCE_DIR "/tests/data/addressing_golden.txt"), dir.path());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The headless render's bookmarks are the preview's outline: the same titles, levels and pages.
    void headlessPdfBookmarksFollowTheOutline()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
            QSKIP("qpdf is not installed");
        use();
        AddressingQueryReport r(*session);
        r.bindEvents();
        const auto doc = layout(r, 0, 0);
        QStringList expected;
        for (const korva::report::OutlineEntry& e : doc->outline())
            expected << QString(e.level * 2, QLatin1Char(' ')) + doc->outlineTitle(e) + QStringLiteral(" p")
                    + QString::number(e.pageIndex + 1);
        QVERIFY(expected.size() > doc->pageCount()); // group nodes as well as page nodes

        const QString pdf = dir.filePath(QStringLiteral("bookmarks.pdf"));
        renderAddressingReportPdf(*session, 0, 0, pdf);
        QCOMPARE(korva::test::pdfBookmarks(pdf), expected);
    }

    // A path that cannot be written: a clear error, no file left behind.
    void headlessPdfUnwritable()
    {
        use();
        const QString pdf = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
        QVERIFY_THROWS_EXCEPTION(korva::Error, renderAddressingReportPdf(*session, 0, 0, pdf));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY_THROWS_EXCEPTION(korva::Error, renderAddressingReportPdf(*session, 0, 0, QString()));
    }
};

QTEST_MAIN(AddressingReportTest)
#include "tst_addressing_report.moc"
