/*
 * Builds a banded A4 page in code and fills it from two row sources. The constructor wires one
 * pipeline to the master rows and one to the detail rows, then lays out the bands. During a run,
 * control returns through two handlers: the report start sets the logo and the user caption, and
 * the main detail band passes the current master row's codes to selectDetail, which changes what
 * the second pipeline delivers to the four-column sub-report. Both sides share m_rows, so the
 * handlers must be bound before a run.
 */
#include "reports/addressing/AddressingReport.h"

#include "report/Band.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/Group.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "report/SubReport.h"
#include "report/SystemVariable.h"
#include "reports/addressing/AddressingRows.h"

using namespace korva::report;

namespace {

const QString kArial = QStringLiteral("Arial");
// Paper width less both side margins: 210.0 - 2 * 6.35 = 197.3. A change to the paper or the
// margins set in the constructor has to be carried over here by hand.
constexpr double kPrintableWidthMm = 197.3;

// Returns the element it was given, with its concrete type, so that adding and positioning fit in
// one expression and the caller can still reach setters of that type.
template <typename T>
T* place(T* element, double left, double top, double width, double height)
{
    element->setGeometryMm(left, top, width, height);
    return element;
}

// The name goes through fromLatin1 and so has to stay plain Latin-1, while the caption is a
// QString because captions carry accents, as in "Câmara:". The fixed-width captions of the
// warehouse and chamber headers pass autoSize as false.
Label* label(Band* band, const char* name, const QString& caption, double left, double top, double width, double height,
             double points, bool bold, bool italic, TextAlignment alignment, bool autoSize = true)
{
    auto* l = place(band->add<Label>(QString::fromLatin1(name), caption), left, top, width, height);
    l->setFont(kArial, points, bold, italic);
    l->setAlignment(alignment);
    l->setAutoSize(autoSize);
    return l;
}

// The field is a column name given as text, so a misspelling is not caught when compiling. Bands
// of ppReport1 name columns of masterRows; bands of ppSubReport1 name columns of detailRows.
DBText* dbText(Band* band, const char* name, const char* field, double left, double top, double width, double height,
               double points, bool bold, TextAlignment alignment)
{
    auto* t = place(band->add<DBText>(QString::fromLatin1(name), QString::fromLatin1(field)), left, top, width, height);
    t->setFont(kArial, points, bold);
    t->setAlignment(alignment);
    return t;
}

Line* line(Band* band, const char* name, double left, double top, double width, double height, Line::Position position)
{
    auto* l = place(band->add<Line>(QString::fromLatin1(name)), left, top, width, height);
    l->setPosition(position);
    l->setWeightPt(0.75);
    return l;
}

} // namespace

// masterRows() and detailRows() are called here already, so the rows object must be fully
// constructed first. The events stay unbound until bindEvents or the caller's own binding.
AddressingReport::AddressingReport(AddressingRows& rows, QObject* parent) : QObject(parent), m_rows(rows)
{
    ppDBPipeline1 = new DataPipeline(this);
    ppDBPipeline1->setObjectName(QStringLiteral("ppDBPipeline1"));
    ppDBPipeline1->setUserName(QStringLiteral("DBPipeline1"));
    ppDBPipeline1->setSource(&m_rows.masterRows());

    ppBDEPipeline2 = new DataPipeline(this);
    ppBDEPipeline2->setObjectName(QStringLiteral("ppBDEPipeline2"));
    ppBDEPipeline2->setUserName(QStringLiteral("DBPipeline2"));
    ppBDEPipeline2->setSource(&m_rows.detailRows());

    ppReport1 = new Report(this);
    ppReport1->setObjectName(QStringLiteral("ppReport1"));
    ppReport1->setPaperSizeMm(210.0, 297.0);
    ppReport1->setOrientation(Report::Orientation::Portrait);
    ppReport1->setMarginsMm(6.35, 6.35, 6.35, 6.35);
    ppReport1->setDocumentName(QStringLiteral("Report"));
    ppReport1->setAllowPrintToFile(true);
    ppReport1->setDataPipeline(ppDBPipeline1);
    // The lambda asks m_rows anew at each call, because the answer changes while a run proceeds; a
    // value taken here would be stale.
    ppReport1->setRowsUnderway([this] { return m_rows.firstRowsUnderway(); });

    // Comes last: the layout adds its bands to ppReport1 and hands ppBDEPipeline2 to the
    // sub-report, so both must exist.
    buildLayout();
}

AddressingReport::~AddressingReport() = default;

// Meant to run once, from the constructor, since each call adds its elements and groups to the
// report again.
void AddressingReport::buildLayout()
{
    // Page header.
    ppHeaderBand1 = ppReport1->pageHeader();
    ppHeaderBand1->setObjectName(QStringLiteral("ppHeaderBand1"));
    ppHeaderBand1->setHeightMm(32.279);
    // Added without a picture; ppReport1BeforePrint supplies it when a run starts.
    ppImage1 = place(ppHeaderBand1->add<Image>(QStringLiteral("ppImage1")), 0.529, 0.265, 42.069, 18.255);
    label(ppHeaderBand1, "ppLabel1", QStringLiteral("Endereçamento de Produtos"), 111.919, 12.700, 84.931, 5.556, 14,
          true, false, TextAlignment::Right);
    line(ppHeaderBand1, "ppLine11", 0, 19.315, 197.644, 0.265, Line::Position::Top);
    label(ppHeaderBand1, "ppLabel5", QStringLiteral("Almoxarifado:"), 0.265, 21.696, 17.992, 3.703, 8, false, true,
          TextAlignment::Right);
    dbText(ppHeaderBand1, "ppDBText9", "P_ALMOXARIFADO", 19.315, 21.696, 122.502, 3.683, 8, false, TextAlignment::Left);
    label(ppHeaderBand1, "ppLabel6", QStringLiteral("Câmara:"), 7.144, 25.929, 11.113, 3.704, 8, false, true,
          TextAlignment::Right);
    dbText(ppHeaderBand1, "ppDBText8", "P_CAMARA", 19.315, 25.929, 122.502, 3.683, 8, false, TextAlignment::Left);
    // The grey box spans 183.092 to 197.644 mm across and encloses the "EST10" label, which spans
    // 185.209 to 195.792.
    auto* shape = place(ppHeaderBand1->add<Shape>(QStringLiteral("ppShape43")), 183.092, 26.723, 14.552, 5.292);
    shape->setFillColor(QColor(230, 230, 230));
    shape->setOutline(false);
    label(ppHeaderBand1, "ppLabel62", QStringLiteral("EST10"), 185.209, 27.252, 10.583, 4.057, 10, true, false,
          TextAlignment::Left);
    // The line's box ends at 31.221 + 1.058 = 32.279 mm, exactly the band height, so the two
    // values move together.
    line(ppHeaderBand1, "ppLine1", 0, 31.221, kPrintableWidthMm, 1.058, Line::Position::Bottom);

    // Warehouse group: a new page for each warehouse name, its header again on following pages.
    ppGroup1 = ppReport1->addGroup(QStringLiteral("DESCRICAO_ALMOXARIFADO"));
    ppGroup1->setObjectName(QStringLiteral("ppGroup1"));
    ppGroup1->setNewPage(true);
    ppGroup1->setReprintOnSubsequentPage(true);
    Band* gh1 = ppGroup1->header();
    gh1->setObjectName(QStringLiteral("ppGroupHeaderBand1"));
    gh1->setHeightMm(4.498);
    label(gh1, "ppLabel18", QStringLiteral("Almoxarifado:"), 1.058, 0.529, 20.638, 3.175, 8, true, false,
          TextAlignment::Right, false);
    // The code is right-aligned in a box ending at 22.490 + 11.642 = 34.132 mm, just before the
    // dash at 34.396, so short and long codes both end beside it.
    dbText(gh1, "ppDBText19", "CODIGO_ALMOXARIFADO", 22.490, 0.529, 11.642, 3.175, 8, true, TextAlignment::Right);
    label(gh1, "ppLabel21", QStringLiteral("-"), 34.396, 0.529, 0.847, 3.175, 8, true, false, TextAlignment::Right);
    dbText(gh1, "ppDBText20", "DESCRICAO_ALMOXARIFADO", 35.454, 0.529, 101.600, 3.175, 8, true, TextAlignment::Left);
    ppGroup1->footer()->setObjectName(QStringLiteral("ppGroupFooterBand1"));
    ppGroup1->footer()->setHeightMm(0);

    // Chamber group: a new page when less than an inch remains, its header again on following pages.
    ppGroup2 = ppReport1->addGroup(QStringLiteral("DESCRICAO_CAMARA"));
    ppGroup2->setObjectName(QStringLiteral("ppGroup2"));
    ppGroup2->setNewPageThresholdMm(25.4);
    ppGroup2->setReprintOnSubsequentPage(true);
    Band* gh2 = ppGroup2->header();
    gh2->setObjectName(QStringLiteral("ppGroupHeaderBand2"));
    gh2->setHeightMm(4.763);
    line(gh2, "ppLine3", 0, 0, kPrintableWidthMm, 1.058, Line::Position::Top);
    label(gh2, "ppLabel2", QStringLiteral("Câmara:"), 1.058, 0.794, 20.638, 3.175, 8, true, false, TextAlignment::Right,
          false);
    dbText(gh2, "ppDBText1", "CODIGO_CAMARA", 22.490, 0.794, 11.642, 3.175, 8, true, TextAlignment::Right);
    label(gh2, "ppLabel3", QStringLiteral("-"), 34.396, 0.794, 0.794, 3.175, 8, true, false, TextAlignment::Right);
    dbText(gh2, "ppDBText2", "DESCRICAO_CAMARA", 35.454, 0.794, 101.600, 3.175, 8, true, TextAlignment::Left);
    line(gh2, "ppLine2", 0, 3.704, kPrintableWidthMm, 1.058, Line::Position::Bottom);
    ppGroup2->footer()->setObjectName(QStringLiteral("ppGroupFooterBand2"));
    ppGroup2->footer()->setHeightMm(0);

    // Detail: the four-column sub-report of the master row's addresses.
    ppDetailBand1 = ppReport1->detail();
    ppDetailBand1->setObjectName(QStringLiteral("ppDetailBand1"));
    ppDetailBand1->setHeightMm(3.175);
    // The height above is just a starting value of one text row; stretching lets the band grow
    // with the number of addresses in the sub-report.
    ppDetailBand1->setStretch(true);
    ppSubReport1 = place(ppDetailBand1->add<SubReport>(QStringLiteral("ppSubReport1")), 0, 0, kPrintableWidthMm, 3.175);
    ppSubReport1->setPipeline(ppBDEPipeline2);
    ppSubReport1->setColumns(4);
    // Four columns of 49.325 mm fill the printable width: 4 * 49.325 = 197.3. The texts inside are
    // 48.154 wide, which leaves 1.171 mm between columns.
    ppSubReport1->setColumnWidthMm(49.325);

    // Relies on rows of one address being adjacent, which detailStatement ensures by sorting on
    // DESCRICAO_ENDERECO first. An address without stock still brings one row, with "-" as its
    // product.
    ppGroup3 = ppSubReport1->addGroup(QStringLiteral("DESCRICAO_ENDERECO"));
    ppGroup3->setObjectName(QStringLiteral("ppGroup3"));
    ppGroup3->setKeepTogether(true);
    ppGroup3->setReprintOnSubsequentPage(false);
    Band* gh3 = ppGroup3->header();
    gh3->setObjectName(QStringLiteral("ppGroupHeaderBand3"));
    gh3->setHeightMm(5.556);
    dbText(gh3, "ppDBText3", "DESCRICAO_ENDERECO", 0, 1.323, 48.154, 3.175, 7, true, TextAlignment::Left);
    ppGroup3->footer()->setObjectName(QStringLiteral("ppGroupFooterBand3"));
    ppGroup3->footer()->setHeightMm(0);
    Band* d2 = ppSubReport1->detail();
    d2->setObjectName(QStringLiteral("ppDetailBand2"));
    d2->setHeightMm(3.175);
    dbText(d2, "ppDBText4", "DESCRICAO_PRODUTO", 0, 0, 48.154, 3.175, 7, false, TextAlignment::Left);

    // Summary: nothing.
    ppReport1->summary()->setObjectName(QStringLiteral("ppSummaryBand1"));
    ppReport1->summary()->setHeightMm(0);

    // Page footer.
    Band* footer = ppReport1->pageFooter();
    footer->setObjectName(QStringLiteral("ppFooterBand1"));
    footer->setHeightMm(5.821);
    line(footer, "ppLine5", 0, 0, kPrintableWidthMm, 1.058, Line::Position::Top);
    label(footer, "ppLabel10", QStringLiteral("Quilvaro - Sistemas Corporativos"), 0.794, 0.529, 42.333, 3.260, 8,
          false, false, TextAlignment::Left);
    // Kept in a member because the caption here is a placeholder that ppReport1BeforePrint
    // replaces.
    ppNomeUsuario1 = label(footer, "ppNomeUsuario1", QStringLiteral("NomeUsuario1"), 67.733, 0.529, 30.427, 3.440, 8,
                           false, false, TextAlignment::Left);
    label(footer, "ppLabel11", QStringLiteral("Emissão"), 133.615, 0.529, 10.583, 3.440, 8, false, false,
          TextAlignment::Left);
    auto* now =
        place(footer->add<SystemVariable>(QStringLiteral("ppSystemVariable1"), SystemVariable::Kind::PrintDateTime),
              145.521, 0.529, 26.194, 3.440);
    now->setFont(kArial, 8);
    now->setAlignment(TextAlignment::Left);
    auto* page = place(
        footer->add<SystemVariable>(QStringLiteral("ppSystemVariable4"), SystemVariable::Kind::PageNumberWithWord),
        181.769, 0.529, 14.817, 3.440);
    page->setFont(kArial, 8);
    page->setAlignment(TextAlignment::Right);
}

// Without these bindings, or handlers that call the same two methods, nothing here chooses detail
// rows and the footer keeps its placeholder user name.
void AddressingReport::bindEvents()
{
    ppReport1->setBeforePrint([this] { ppReport1BeforePrint(); });
    ppDetailBand1->setBeforePrint([this] { ppDetailBand1BeforePrint(); });
}

void AddressingReport::ppReport1BeforePrint()
{
    // Tag 0 means the logo has not been tried yet. A hidden image keeps tag 0, so a later run that
    // shows it still fetches the logo.
    if (ppImage1->isVisible() && ppImage1->tag() == 0) {
        // Marked before the fetch, so an exception from companyLogo also counts as the one
        // attempt.
        ppImage1->setTag(1);
        try {
            // A null logo clears the picture, whereas an exception leaves the image as it was.
            const std::unique_ptr<QImage> logo = m_rows.companyLogo();
            if (logo)
                ppImage1->setPicture(*logo);
            else
                ppImage1->clearPicture();
        } catch (...) {
            // The report prints without the logo.
        }
    }
    // Outside the try block, so an exception from databaseUser reaches the caller. The whole
    // caption is rebuilt, so repeated runs do not pile up prefixes.
    ppNomeUsuario1->setCaption(QStringLiteral("Usuário: ") + m_rows.databaseUser());
}

// Has to run before the band prints, because the sub-report inside it reads the rows chosen here.
// The codes come from the master pipeline's current row, and an exception from selectDetail is
// passed on.
void AddressingReport::ppDetailBand1BeforePrint()
{
    m_rows.selectDetail(ppDBPipeline1->fieldDouble(QStringLiteral("CODIGO_ALMOXARIFADO")),
                        ppDBPipeline1->fieldDouble(QStringLiteral("CODIGO_CAMARA")));
}
