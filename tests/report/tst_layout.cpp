#include "support/EngineFixtures.h"

#include "core/Errors.h"
#include "report/DBMemo.h"
#include "report/LayoutRun.h"
#include "report/Line.h"
#include "report/SystemVariable.h"

#include <QTest>

#include <array>

using namespace korva::report;
using namespace korva::report::test;

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void noRowsGivesOneBlankPage_data();
    void noRowsGivesOneBlankPage();
    void headerAndFooterOnEveryPage();
    void groupNewPage();
    void groupHeaderReprint_data();
    void groupHeaderReprint();
    void reprintedHeaderShowsTheContinuingRow();
    void newPageThreshold_data();
    void newPageThreshold();
    void subReportFillsColumnsTopToBottom();
    void keepTogetherMovesToNextColumnAndPage();
    void groupTallerThanColumnContinuesWithoutHeader();
    void keepTogetherInShortColumns_data();
    void keepTogetherInShortColumns();
    void subReportOpensPipelineAfterBandEvent();
    void memoStretchesBand();
    void autoSizeLabelGrowth_data();
    void autoSizeLabelGrowth();
    void fixedBoxCutsText();
    void progressiveLayoutMatchesGenerate();
    void outlineFollowsHeadersAndPages();
    void eventFailureEndsRun();
    void elementsFoundByName();
};

// An empty or missing pipeline must not print headers or footers: the page stays blank.
void TestLayout::noRowsGivesOneBlankPage_data()
{
    QTest::addColumn<bool>("withPipeline");
    QTest::newRow("empty pipeline") << true;
    QTest::newRow("no pipeline") << false;
}

void TestLayout::noRowsGivesOneBlankPage()
{
    QFETCH(bool, withPipeline);
    Report r;
    DataPipeline pipe;
    table(&pipe, {QStringLiteral("A")});
    if (withPipeline)
        r.setDataPipeline(&pipe);
    r.pageHeader()->setHeightMm(10);
    r.pageHeader()->add<Label>("h", "Header");
    r.pageFooter()->setHeightMm(10);
    r.pageFooter()->add<Label>("f", "Footer");
    int started = 0;
    r.setBeforePrint([&] { ++started; });
    auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 1);
    QCOMPARE(doc->page(0).items.size(), size_t(0));
    QCOMPARE(started, 1);
    QVERIFY(doc->isComplete());
}

void TestLayout::headerAndFooterOnEveryPage()
{
    Report r;
    r.setMarginsMm(10, 10, 10, 10);
    DataPipeline pipe;
    MemoryTable* t = table(&pipe, {QStringLiteral("N")});
    for (int i = 0; i < 100; ++i)
        t->addRow({QString::number(i)});
    r.setDataPipeline(&pipe);
    r.pageHeader()->setHeightMm(20);
    r.pageHeader()->add<Label>("h", "Header");
    r.pageFooter()->setHeightMm(10);
    auto* pageNo = r.pageFooter()->add<SystemVariable>("pn", SystemVariable::Kind::PageNumberWithWord);
    pageNo->setGeometryMm(150, 1, 30, 4);
    r.detail()->setHeightMm(10);
    field(r.detail(), QStringLiteral("N"), 0, 4);

    auto doc = r.generate();
    // Body: 297 - 10 - 10 - 20 (header) - 10 (footer) = 247 mm = 24 rows a page.
    QCOMPARE(doc->pageCount(), 5);
    for (int p = 0; p < doc->pageCount(); ++p) {
        const QStringList lines = doc->textLines(p);
        QCOMPARE(lines.first(), QStringLiteral("Header"));
        QCOMPARE(lines.last(), QStringLiteral("Página %1").arg(p + 1));
        const auto footer = find(*doc, QStringLiteral("Página %1").arg(p + 1));
        QCOMPARE(footer.size(), size_t(1));
        QCOMPARE(footer[0].text.yMm, 297.0 - 10 - 10 + 1); // anchored to the bottom margin
    }
    QCOMPARE(find(*doc, QStringLiteral("24"))[0].page, 1);
    QCOMPARE(find(*doc, QStringLiteral("24"))[0].text.yMm, 30.0);
    QCOMPARE(find(*doc, QStringLiteral("99"))[0].page, 4);
}

// Build: groups on G (header "G=<value>"), details with N, 10 mm each.
static void groupedReport(Report& r, DataPipeline& pipe, const std::vector<std::pair<QString, int>>& groups,
                          double detailHeight = 10)
{
    shortPage(r);
    MemoryTable* t = table(&pipe, {QStringLiteral("G"), QStringLiteral("N")});
    int n = 0;
    for (const auto& [g, count] : groups)
        for (int i = 0; i < count; ++i)
            t->addRow({g, QStringLiteral("n%1").arg(n++)});
    r.setDataPipeline(&pipe);
    r.pageHeader()->setHeightMm(5);
    r.pageHeader()->add<Label>("ph", "PH");
    Group* g = r.addGroup(QStringLiteral("G"));
    g->header()->setHeightMm(5);
    field(g->header(), QStringLiteral("G"), 0, 4);
    r.detail()->setHeightMm(detailHeight);
    field(r.detail(), QStringLiteral("N"), 0, 4, 50);
}

void TestLayout::groupNewPage()
{
    Report r;
    DataPipeline pipe;
    groupedReport(r, pipe, {{"A", 2}, {"B", 2}, {"B2", 1}});
    r.groups()[0]->setNewPage(true);
    auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 3);
    QCOMPARE(doc->textLines(0), QStringList({"PH", "A", "n0", "n1"}));
    QCOMPARE(doc->textLines(1), QStringList({"PH", "B", "n2", "n3"}));
    QCOMPARE(doc->textLines(2), QStringList({"PH", "B2", "n4"}));
    QCOMPARE(find(*doc, "B")[0].text.yMm, 15.0); // right under the page header
}

void TestLayout::groupHeaderReprint_data()
{
    QTest::addColumn<bool>("reprint");
    QTest::newRow("reprinted") << true;
    QTest::newRow("not reprinted") << false;
}

void TestLayout::groupHeaderReprint()
{
    QFETCH(bool, reprint);
    Report r;
    DataPipeline pipe;
    // Body 80 mm: page header 5, group header 5, then 7 rows of 10 mm; 18 rows run over 3 pages.
    groupedReport(r, pipe, {{"A", 18}, {"B", 1}});
    r.groups()[0]->setReprintOnSubsequentPage(reprint);
    auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 3);
    QCOMPARE(doc->textLines(1).value(1), reprint ? QStringLiteral("A") : QStringLiteral("n7"));
    QCOMPARE(find(*doc, "A").size(), size_t(reprint ? 3 : 1));
    // A new group is printed once, not as a reprint of the old one.
    QCOMPARE(find(*doc, "B").size(), size_t(1));
    QVERIFY(!doc->textLines(2).contains("A") || reprint);
}

// A group that would start with less than the threshold left moves to the next page, where the
// page header and the reprinted outer group header come first.
// Two warehouses of the same name form one group (the break is on the name); the header reprinted on
// the second one's pages showed the first one's code.
void TestLayout::reprintedHeaderShowsTheContinuingRow()
{
    Report r;
    shortPage(r);
    DataPipeline pipe;
    MemoryTable* t = table(&pipe, {QStringLiteral("G"), QStringLiteral("CODE"), QStringLiteral("N")});
    for (int n = 0; n < 18; ++n)
        t->addRow({QStringLiteral("Expedição"), n < 9 ? QStringLiteral("cod2") : QStringLiteral("cod3"),
                   QStringLiteral("n%1").arg(n)});
    r.setDataPipeline(&pipe);
    r.pageHeader()->setHeightMm(5);
    r.pageHeader()->add<Label>("ph", "PH");
    Group* g = r.addGroup(QStringLiteral("G"));
    g->setReprintOnSubsequentPage(true);
    g->header()->setHeightMm(5);
    field(g->header(), QStringLiteral("G"), 0, 4);
    field(g->header(), QStringLiteral("CODE"), 0, 4, 50);
    r.detail()->setHeightMm(10);
    field(r.detail(), QStringLiteral("N"), 0, 4, 100);

    // 7 rows a page: page 2 goes on with row 7 (cod2), page 3 with row 14 (cod3).
    auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 3);
    QCOMPARE(doc->textLines(0).mid(0, 3), QStringList({"PH", "Expedição cod2", "n0"}));
    QCOMPARE(doc->textLines(1).mid(0, 3), QStringList({"PH", "Expedição cod2", "n7"}));
    QCOMPARE(doc->textLines(2).mid(0, 3), QStringList({"PH", "Expedição cod3", "n14"}));
}

void TestLayout::newPageThreshold_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("expectedPage");
    // Body 80 mm; page header, warehouse and chamber headers take 15 mm, then 10 mm rows.
    QTest::newRow("35 mm left stays") << 3 << 0;
    QTest::newRow("25 mm left moves") << 4 << 1;
    QTest::newRow("15 mm left moves") << 5 << 1;
    QTest::newRow("exactly 25.4 mm left stays") << 0 << 0; // one row sized to leave 25.4 mm
}

void TestLayout::newPageThreshold()
{
    QFETCH(int, rowsBefore);
    QFETCH(int, expectedPage);
    Report r;
    shortPage(r);
    DataPipeline pipe;
    MemoryTable* t = table(&pipe, {QStringLiteral("W"), QStringLiteral("C"), QStringLiteral("N")});
    double firstDetail = 10;
    if (rowsBefore == 0)
        firstDetail = 80 - 5 - 5 - 5 - 25.4;
    for (int i = 0; i < std::max(rowsBefore, 1); ++i)
        t->addRow({"W1", "C1", QStringLiteral("n%1").arg(i)});
    t->addRow({"W1", "C2", "last"});
    r.setDataPipeline(&pipe);
    r.pageHeader()->setHeightMm(5);
    r.pageHeader()->add<Label>("ph", "PH");
    Group* w = r.addGroup("W");
    w->setReprintOnSubsequentPage(true);
    w->header()->setHeightMm(5);
    field(w->header(), "W", 0, 4);
    Group* c = r.addGroup("C");
    c->setNewPageThresholdMm(25.4);
    c->header()->setHeightMm(5);
    field(c->header(), "C", 0, 4);
    r.detail()->setHeightMm(10);
    field(r.detail(), "N", 0, 4, 50);
    if (rowsBefore == 0)
        r.detail()->setBeforePrint([&] { r.detail()->setHeightMm(pipe.fieldText("N") == "n0" ? firstDetail : 10); });
    auto doc = r.generate();
    const auto c2 = find(*doc, "C2");
    QCOMPARE(c2.size(), size_t(1));
    QCOMPARE(c2[0].page, expectedPage);
    if (expectedPage == 1) {
        QCOMPARE(doc->textLines(1), QStringList({"PH", "W1", "C2", "last"}));
        QCOMPARE(c2[0].text.yMm, 20.0);
    }
}

// Sub-report fixture: one master row whose detail band holds a 4-column sub-report; the
// sub-report groups on ADDR (header 5 mm) with one 3 mm detail per row.
struct SubFixture {
    Report report;
    DataPipeline master;
    DataPipeline lines;
    MemoryTable* rows = nullptr;
    SubReport* sub = nullptr;
    Group* group = nullptr;

    SubFixture()
    {
        shortPage(report); // body 80 mm: columns 80 mm tall
        table(&master, {"M"})->addRow({"m"});
        report.setDataPipeline(&master);
        rows = table(&lines, {"ADDR", "PROD"});
        report.detail()->setHeightMm(3);
        sub = report.detail()->add<SubReport>("sub");
        sub->setGeometryMm(0, 0, 190, 3);
        sub->setPipeline(&lines);
        sub->setColumns(4);
        sub->setColumnWidthMm(47.5);
        group = sub->addGroup("ADDR");
        group->setKeepTogether(true);
        group->header()->setHeightMm(5);
        field(group->header(), "ADDR", 1, 3);
        sub->detail()->setHeightMm(3);
        field(sub->detail(), "PROD", 0, 3);
    }
    void addGroup(const QString& addr, int products)
    {
        for (int i = 0; i < products; ++i)
            rows->addRow({addr, QStringLiteral("%1-p%2").arg(addr).arg(i)});
    }
    static int column(const Found& f) { return int((f.text.xMm - 10 + 0.01) / 47.5); }
};

void TestLayout::subReportFillsColumnsTopToBottom()
{
    SubFixture f;
    for (int g = 0; g < 12; ++g)
        f.addGroup(QStringLiteral("g%1").arg(g, 2, 10, QChar('0')), 3); // 14 mm a group: 5 per column
    auto doc = f.report.generate();
    QCOMPARE(doc->pageCount(), 1);
    for (int g = 0; g < 12; ++g) {
        const auto h = find(*doc, QStringLiteral("g%1").arg(g, 2, 10, QChar('0')));
        QCOMPARE(h.size(), size_t(1));
        QCOMPARE(SubFixture::column(h[0]), g / 5);
        QCOMPARE(h[0].text.yMm, 10 + (g % 5) * 14 + 1.0);
    }
}

void TestLayout::keepTogetherMovesToNextColumnAndPage()
{
    SubFixture f;
    for (int g = 0; g < 5; ++g)
        f.addGroup(QStringLiteral("a%1").arg(g), 3); // column 0: 70 mm used, 10 left
    f.addGroup("big", 2);                            // 11 mm: does not fit in 10, moves whole
    for (int g = 0; g < 14; ++g)
        f.addGroup(QStringLiteral("b%1").arg(g), 3); // fills columns 1..3, 10 mm left in column 3
    f.addGroup("next", 3);                           // 14 mm: after the fourth column, next page
    auto doc = f.report.generate();
    for (const QString& t : {QStringLiteral("big"), QStringLiteral("big-p0"), QStringLiteral("big-p1")}) {
        const auto found = find(*doc, t);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(SubFixture::column(found[0]), 1);
        QCOMPARE(found[0].page, 0);
    }
    QCOMPARE(find(*doc, "big")[0].text.yMm, 11.0);
    QCOMPARE(doc->pageCount(), 2);
    const auto next = find(*doc, "next");
    QCOMPARE(next[0].page, 1);
    QCOMPARE(SubFixture::column(next[0]), 0);
    QCOMPARE(next[0].text.yMm, 11.0);
}

void TestLayout::groupTallerThanColumnContinuesWithoutHeader()
{
    SubFixture f;
    f.addGroup("small", 1);
    f.addGroup("tall", 30); // 5 + 90 mm > 80 mm column
    auto doc = f.report.generate();
    const auto header = find(*doc, "tall");
    QCOMPARE(header.size(), size_t(1));
    QCOMPARE(SubFixture::column(header[0]), 1); // starts at the top of the next column
    QCOMPARE(header[0].text.yMm, 11.0);
    // 25 products fill column 1 (5 + 25 * 3 = 80); the 26th starts column 2 at the very top.
    const auto p25 = find(*doc, "tall-p25");
    QCOMPARE(SubFixture::column(p25[0]), 2);
    QCOMPARE(p25[0].text.yMm, 10.0);
    QCOMPARE(SubFixture::column(find(*doc, "tall-p24")[0]), 1);
}

// A sub-report that starts low on the page has short columns there: a keep-together group that
// fits none of them moves on to the first column of the next page instead of being split.
void TestLayout::keepTogetherInShortColumns_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("headerY");
    QTest::newRow("fits the short column") << 3 << 0 << 70 + 1.0; // 14 mm in 20
    QTest::newRow("moves to next page") << 6 << 1 << 10 + 1.0;    // 23 mm in 20
}

void TestLayout::keepTogetherInShortColumns()
{
    QFETCH(int, products);
    QFETCH(int, page);
    QFETCH(double, headerY);
    SubFixture f;
    Group* g = f.report.addGroup("M");
    g->header()->setHeightMm(60); // the sub-report starts at 70: 20 mm columns on the first page
    f.addGroup("addr", products);
    auto doc = f.report.generate();
    const auto h = find(*doc, "addr");
    QCOMPARE(h.size(), size_t(1));
    QCOMPARE(h[0].page, page);
    QCOMPARE(SubFixture::column(h[0]), 0);
    QCOMPARE(h[0].text.yMm, headerY);
    QCOMPARE(find(*doc, QStringLiteral("addr-p%1").arg(products - 1))[0].page, page);
}

// The band's event re-runs the sub-report's rows for the master row; the sub-report reads them
// from the first row after that event.
void TestLayout::subReportOpensPipelineAfterBandEvent()
{
    SubFixture f;
    MemoryTable* master = table(&f.master, {"M"});
    master->addRow({"x"});
    master->addRow({"y"});
    f.report.detail()->setBeforePrint([&] {
        const QString m = f.master.fieldText("M");
        f.rows->close();
        f.rows->clear();
        f.addGroup(m + "-addr", 2);
        f.rows->open();
    });
    auto doc = f.report.generate();
    QCOMPARE(doc->textLines(0), QStringList({"x-addr", "x-addr-p0", "x-addr-p1", "y-addr", "y-addr-p0", "y-addr-p1"}));
    // The second master row's band starts below the first one's sub-report.
    QCOMPARE(find(*doc, "y-addr")[0].text.yMm, 10 + 11 + 1.0);
}

void TestLayout::memoStretchesBand()
{
    Report r;
    DataPipeline pipe;
    MemoryTable* t = table(&pipe, {"TXT", "N"});
    t->addRow({"short", "r1"});
    t->addRow({"a long description of an accounting inconsistency that cannot fit on one line of the memo", "r2"});
    t->addRow({"x", "r3"});
    r.setDataPipeline(&pipe);
    r.detail()->setHeightMm(4);
    r.detail()->setStretch(true);
    auto* memo = r.detail()->add<DBMemo>("memo", "TXT");
    memo->setGeometryMm(20, 0, 40, 3.5);
    memo->setFont("Arial", 8);
    field(r.detail(), "N", 0, 3.5, 0, 15);
    auto doc = r.generate();
    const double y1 = find(*doc, "r1")[0].text.yMm;
    const double y2 = find(*doc, "r2")[0].text.yMm;
    const double y3 = find(*doc, "r3")[0].text.yMm;
    QCOMPARE(y2 - y1, 4.0); // one line: the design height
    // The long text wraps into several lines, all within the memo's width, and pushes r3 down.
    int lines = 0;
    double lastY = 0;
    for (const PlacedText& pt : doc->texts(0)) {
        if (pt.xMm >= 26 && pt.yMm >= y2 && pt.yMm < y3) {
            ++lines;
            QVERIFY(pt.xMm + pt.widthMm <= 6.35 + 60.01);
            lastY = pt.yMm;
        }
    }
    QVERIFY2(lines >= 3, qPrintable(QString::number(lines)));
    QVERIFY(y3 > lastY);
    QVERIFY(y3 - y2 > 4.0 * 2);
}

// Auto-sized labels grow from their left edge, or leftwards from their right edge when
// right-aligned; the other edge never moves.
void TestLayout::autoSizeLabelGrowth_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("caption");
    const QString longText = QStringLiteral("Usuário: um nome bem comprido de usuário do banco");
    QTest::newRow("right short") << int(TextAlignment::Right) << QStringLiteral("Câmara:");
    QTest::newRow("right long") << int(TextAlignment::Right) << longText;
    QTest::newRow("left short") << int(TextAlignment::Left) << QStringLiteral("Câmara:");
    QTest::newRow("left long") << int(TextAlignment::Left) << longText;
}

void TestLayout::autoSizeLabelGrowth()
{
    QFETCH(int, alignment);
    QFETCH(QString, caption);
    Report r;
    DataPipeline pipe;
    table(&pipe, {"A"})->addRow({"1"});
    r.setDataPipeline(&pipe);
    r.detail()->setHeightMm(5);
    auto* l = r.detail()->add<Label>("l", caption);
    l->setGeometryMm(100, 0, 20, 3.7);
    l->setFont("Arial", 8, false, true);
    l->setAlignment(TextAlignment(alignment));
    auto doc = r.generate();
    const auto t = find(*doc, caption);
    QCOMPARE(t.size(), size_t(1));
    QCOMPARE(t[0].text.text, caption); // never cut
    const double left = r.marginLeftMm() + 100;
    if (TextAlignment(alignment) == TextAlignment::Right)
        QVERIFY(qAbs(t[0].text.xMm + t[0].text.widthMm - (left + 20)) < 1e-9);
    else
        QCOMPARE(t[0].text.xMm, left);
}

void TestLayout::fixedBoxCutsText()
{
    Report r;
    DataPipeline pipe;
    table(&pipe, {"A"})->addRow({"DESCRICAO MUITO LONGA PARA A CAIXA"});
    r.setDataPipeline(&pipe);
    r.detail()->setHeightMm(5);
    auto* t = field(r.detail(), "A", 0, 3, 10, 15);
    t->setAlignment(TextAlignment::Right);
    auto doc = r.generate();
    const auto texts = doc->texts(0);
    QCOMPARE(texts.size(), size_t(1));
    QVERIFY(texts[0].text.size() < 34);
    QVERIFY(QStringLiteral("DESCRICAO MUITO LONGA PARA A CAIXA").startsWith(texts[0].text));
    QVERIFY(texts[0].widthMm <= 15.01);
    QVERIFY(qAbs(texts[0].xMm + texts[0].widthMm - (6.35 + 25)) < 1e-9);
}

static QStringList outlineRows(const Document& doc)
{
    QStringList out;
    for (const OutlineEntry& e : doc.outline())
        out << QStringLiteral("%1%2 p%3 y%4")
                   .arg(QString(e.level * 2, u' '), doc.outlineTitle(e))
                   .arg(e.pageIndex + 1)
                   .arg(e.yMm);
    return out;
}

void TestLayout::progressiveLayoutMatchesGenerate()
{
    SubFixture f;
    for (int g = 0; g < 400; ++g)
        f.addGroup(QStringLiteral("g%1").arg(g), 2);
    auto whole = f.report.generate();
    QVERIFY(whole->pageCount() > 3);

    auto run = f.report.startLayout();
    auto doc = run->document();
    int steps = 0;
    int pagesSeenBeforeEnd = 0;
    while (!run->step(0)) {
        ++steps;
        if (!doc->isComplete())
            pagesSeenBeforeEnd = std::max(pagesSeenBeforeEnd, doc->finishedPageCount());
    }
    QVERIFY(steps > 1);
    QVERIFY(pagesSeenBeforeEnd > 1); // pages were there to show before the end
    QCOMPARE(doc->pageCount(), whole->pageCount());
    for (int p = 0; p < doc->pageCount(); ++p)
        QCOMPARE(doc->textLines(p), whole->textLines(p));
    // Sub-report groups make no outline nodes: one node per page.
    QCOMPARE(outlineRows(*doc), outlineRows(*whole));
    QCOMPARE(int(doc->outline().size()), doc->pageCount());

    // A preview asks for its first page: the step ends as soon as that page is made, whatever the
    // time left, and the run goes on from there to the same pages.
    auto first = f.report.startLayout();
    QVERIFY(!first->step(60000, 1));
    QCOMPARE(first->document()->finishedPageCount(), 1);
    QCOMPARE(first->document()->pageCount(), 2);
    first->runToEnd();
    QCOMPARE(first->document()->pageCount(), whole->pageCount());
    QCOMPARE(first->document()->textLines(1), whole->textLines(1));

    auto cancelled = f.report.startLayout();
    cancelled->step(0);
    cancelled->cancel();
    QVERIFY(cancelled->isFinished());
    QVERIFY(cancelled->document()->isComplete());
    QVERIFY(cancelled->document()->pageCount() < whole->pageCount());
    QCOMPARE(cancelled->document()->outline().back().pageIndex, cancelled->document()->pageCount() - 1);
}

// Warehouse (new page, reprinted) and chamber (reprinted, moves on with less than 25.4 mm left)
// groups on the short page: body 15..90 mm, headers 5 mm, rows 10 mm.
static void warehouseChamberReport(Report& r, DataPipeline& pipe, const std::vector<std::array<QString, 3>>& rows)
{
    shortPage(r);
    MemoryTable* t = table(&pipe, {QStringLiteral("W"), QStringLiteral("C"), QStringLiteral("N")});
    for (const auto& row : rows)
        t->addRow({row[0], row[1], row[2]});
    r.setDataPipeline(&pipe);
    r.pageHeader()->setHeightMm(5);
    r.pageHeader()->add<Label>("ph", "PH");
    Group* w = r.addGroup("W");
    w->setNewPage(true);
    w->setReprintOnSubsequentPage(true);
    w->header()->setHeightMm(5);
    w->header()->add<Label>("wl", QStringLiteral("Almoxarifado:"))->setGeometryMm(0, 0, 20, 4);
    field(w->header(), "W", 0, 4, 25);
    Group* c = r.addGroup("C");
    c->setNewPageThresholdMm(25.4);
    c->setReprintOnSubsequentPage(true);
    c->header()->setHeightMm(5);
    field(c->header(), "C", 0, 4);
    r.detail()->setHeightMm(10);
    field(r.detail(), "N", 0, 4, 50);
}

// The outline holds each warehouse and chamber where its header first prints (reprints add
// nothing), and each page under the groups open at its top; a group that starts a page comes
// before that page's node. A progressive run ends with the same outline.
void TestLayout::outlineFollowsHeadersAndPages()
{
    Report r;
    DataPipeline pipe;
    std::vector<std::array<QString, 3>> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({"W1", "C1", QStringLiteral("n%1").arg(i)});
    rows.push_back({"W1", "C2", "c2"}); // 25 mm left on page 2: starts page 3 under the reprinted W1
    rows.push_back({"W2", "C3", "c3a"});
    rows.push_back({"W2", "C4", "c4"}); // half-way down page 4
    warehouseChamberReport(r, pipe, rows);
    auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 4);
    QCOMPARE(doc->textLines(2).mid(0, 3), QStringList({"PH", "Almoxarifado: W1", "C2"}));
    QCOMPARE(outlineRows(*doc),
             QStringList({
                 "Almoxarifado: W1 p1 y15",
                 "  C1 p1 y20",
                 "    Página 1 p1 y0",
                 "    Página 2 p2 y0",
                 "  C2 p3 y20",
                 "    Página 3 p3 y0",
                 "Almoxarifado: W2 p4 y15",
                 "  C3 p4 y20",
                 "    Página 4 p4 y0",
                 "  C4 p4 y35",
             }));

    auto run = r.startLayout();
    size_t seen = 0;
    while (!run->step(0)) {
        const auto& outline = run->document()->outline();
        for (size_t i = seen; i < outline.size(); ++i)
            QVERIFY(outline[i].pageIndex < run->document()->pageCount());
        seen = outline.size();
    }
    QCOMPARE(outlineRows(*run->document()), outlineRows(*doc));

    // No rows: the blank page has its node.
    Report empty;
    DataPipeline none;
    warehouseChamberReport(empty, none, {});
    QCOMPARE(outlineRows(*empty.generate()), QStringList({"Página 1 p1 y0"}));
}

// A failing band event ends the run with the error; the partial document is complete.
void TestLayout::eventFailureEndsRun()
{
    SubFixture f;
    f.addGroup("a", 1);
    f.report.detail()->setBeforePrint([] { throw korva::Error("falhou"); });
    auto run = f.report.startLayout();
    QVERIFY_THROWS_EXCEPTION(korva::Error, run->runToEnd());
    QVERIFY(run->isFinished());
    QVERIFY(run->document()->isComplete());
    QVERIFY_THROWS_EXCEPTION(korva::Error, f.report.generate());
}

void TestLayout::elementsFoundByName()
{
    SubFixture f;
    f.report.pageFooter()->add<Label>("ppNomeUsuario1", "NomeUsuario1");
    QVERIFY(f.report.findChild<Label*>("ppNomeUsuario1"));
    QVERIFY(f.report.findChild<DBText*>("t_PROD")); // inside the sub-report
    QVERIFY(f.report.findChild<SubReport*>("sub"));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
