// The addressing report definition's events over rows held in memory: what the report start and the
// detail band ask of the rows, and what their failures do to a run. No database is involved, so this
// test has no PostgreSQL build.
#include "core/Errors.h"
#include "report/Document.h"
#include "report/Image.h"
#include "report/Label.h"
#include "support/MemoryAddressingReport.h"

#include <QTest>

#include <utility>
#include <vector>

using namespace korva::report;
using namespace korva::report::test;

namespace {

// Rows whose logo and user name can fail, counting what the report asked for.
struct ScriptedRows : MemoryAddressingRows {
    bool logoFails = false;
    bool userFails = false;
    int logoFetches = 0;
    int userReads = 0;
    std::vector<std::pair<double, double>> selections;

    std::unique_ptr<QImage> companyLogo() override
    {
        ++logoFetches;
        if (logoFails)
            throw korva::DatabaseError(QStringLiteral("logo: relation does not exist"));
        return MemoryAddressingRows::companyLogo();
    }
    QString databaseUser() override
    {
        ++userReads;
        if (userFails)
            throw korva::DatabaseError(QStringLiteral("server closed the connection unexpectedly"));
        return MemoryAddressingRows::databaseUser();
    }
    void selectDetail(double warehouse, double chamber) override
    {
        selections.emplace_back(warehouse, chamber);
        MemoryAddressingRows::selectDetail(warehouse, chamber);
    }
};

int images(const Document& doc)
{
    int n = 0;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const auto& item : doc.page(p).items)
            n += item.kind == PrimitiveKind::Image;
    return n;
}

} // namespace

class AddressingEventsTest : public QObject {
    Q_OBJECT

private slots:
    // A failing logo fetch is swallowed and not retried; the user caption is read on every run.
    void logoFailureIsSilentAndNotRetried()
    {
        MemoryAddressingReport<ScriptedRows> r;
        r.fill(1, 1, 3);
        r.rows.logo = MemoryAddressingRows::sampleLogo();
        r.rows.logoFails = true;
        QCOMPARE(images(*r.report.generate()), 0);
        r.rows.logoFails = false;
        r.rows.user = QStringLiteral("OUTRO");
        QCOMPARE(images(*r.report.generate()), 0);
        QCOMPARE(r.rows.logoFetches, 1);
        QCOMPARE(r.rows.userReads, 2);
        QCOMPARE(r.definition.ppNomeUsuario1->caption(), QStringLiteral("Usuário: OUTRO"));
    }

    // A failure reading the user name ends the run with that error.
    void userFailureEndsTheRun()
    {
        MemoryAddressingReport<ScriptedRows> r;
        r.fill(1, 1, 3);
        r.rows.userFails = true;
        QVERIFY_THROWS_EXCEPTION(korva::DatabaseError, r.report.generate());
    }

    // The detail rows are chosen again before each master row's band, with that row's codes.
    void detailChosenForEachMasterRow()
    {
        MemoryAddressingReport<ScriptedRows> r;
        r.fill(2, 2, 3);
        r.report.generate();
        const std::vector<std::pair<double, double>> expected = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
        QVERIFY(r.rows.selections == expected);
    }
};

QTEST_MAIN(AddressingEventsTest)
#include "tst_addressing_events.moc"
