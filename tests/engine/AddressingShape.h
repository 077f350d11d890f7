/*
 * Builds a complete master/detail report in its constructor and generates the data for it with
 * fill(). Each master row is one chamber and carries its running number in ROW; fill() stores a
 * slice of address lines at the same index. While printing, the detail band's event reads ROW and
 * selects that slice, and the sub-report then walks through it by way of detailPipe. Call fill()
 * once, after construction and before printing. The events capture the object's address, so it
 * must stay where it was built as long as the report is used.
 */
#pragma once

// A report of the product addressing report's shape (page header with logo and filter captions,
// warehouse and chamber groups, a detail band holding a 4-column sub-report of address groups,
// page footer) over in-memory rows. Used by the PDF golden test and by the engine benchmark.

#include "reporting/engine/Band.h"
#include "reporting/engine/DBText.h"
#include "reporting/engine/DataPipeline.h"
#include "reporting/engine/Group.h"
#include "reporting/engine/Image.h"
#include "reporting/engine/Label.h"
#include "reporting/engine/Line.h"
#include "reporting/engine/MemoryTable.h"
#include "reporting/engine/Report.h"
#include "reporting/engine/RowSource.h"
#include "reporting/engine/Shape.h"
#include "reporting/engine/SubReport.h"
#include "reporting/engine/SystemVariable.h"

#include <QImage>
#include <QPainter>

#include <vector>

namespace korva::report::test {

// Address lines of every master row, stored once; the detail band's event selects the slice of
// the current master row (as the real screen re-runs its detail query).
class AddressLines : public RowSource {
public:
    std::vector<QString> addresses; // one per address
    std::vector<QString> products;  // product names
    // Indexes into addresses and products.
    struct Line {
        int address;
        int product;
    };
    // The lines of one address stand side by side, as the sub-report groups on the address text.
    std::vector<Line> lines;
    // The index is the ROW value of the master row. An empty slice has equal ends and is at its
    // end at once.
    std::vector<std::pair<size_t, size_t>> slices; // per master row: [begin, end) of lines

    // Moves both bounds and the cursor together, so no position from the previous master row
    // survives. masterRow must be an index into slices; it is not checked.
    void select(int masterRow)
    {
        m_begin = slices[size_t(masterRow)].first;
        m_end = slices[size_t(masterRow)].second;
        m_row = m_begin;
        m_open = true;
    }

    bool isOpen() const override { return m_open; }
    // Leaves the cursor and the slice alone. Before the first select() the slice is [0, 0), so an
    // opened source has no rows.
    void open() override { m_open = true; }
    // Back to the start of the slice, not of all lines, so reading again stays within the current
    // master row.
    void first() override { m_row = m_begin; }
    void next() override { ++m_row; }
    // A closed source also counts as ended. Check this before text(), which reads lines[m_row]
    // without a test of its own.
    bool eof() const override { return !m_open || m_row >= m_end; }
    // Names match in any letter case; -1 stands for an unknown field. The numbers returned here
    // are the ones text() expects.
    int fieldIndex(const QString& name) const override
    {
        if (name.compare(QLatin1String("DESCRICAO_ENDERECO"), Qt::CaseInsensitive) == 0)
            return 0;
        if (name.compare(QLatin1String("DESCRICAO_PRODUTO"), Qt::CaseInsensitive) == 0)
            return 1;
        return -1;
    }
    // Field 0 is the address and any other number reads the product, so a -1 from fieldIndex()
    // must be caught by the caller.
    QString text(int field) const override
    {
        const Line& l = lines[m_row];
        return field == 0 ? addresses[size_t(l.address)] : products[size_t(l.product)];
    }
    QVariant value(int field) const override { return text(field); }
    // Both fields are text, so there is no number to give.
    double number(int) const override { return 0; }

private:
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_row = 0;
    bool m_open = false;
};

struct AddressingShape {
    Report report;
    DataPipeline master;
    DataPipeline detailPipe;
    // Not owned: the table belongs to the master pipeline, and fill() adds its rows through this
    // pointer.
    MemoryTable* masterRows = nullptr;
    AddressLines lines;
    // The constructor only places the image and sets no picture; sampleLogo() can supply one.
    Image* logo = nullptr;
    // Kept because the report's event changes the caption at print time.
    Label* user = nullptr;

    // Positions and sizes are in millimetres from the given band, the font size is in points.
    // autoSize is on unless a caller turns it off, as the two group captions do to keep their
    // stated width.
    static Label* label(Band* b, const char* name, const QString& text, double l, double t, double w, double h,
                        double pt, bool bold, bool italic, TextAlignment a, bool autoSize = true)
    {
        auto* x = b->add<Label>(QString::fromLatin1(name), text);
        x->setGeometryMm(l, t, w, h);
        x->setFont(QStringLiteral("Arial"), pt, bold, italic);
        x->setAlignment(a);
        x->setAutoSize(autoSize);
        return x;
    }
    // Takes a field name where label() takes fixed text, so a misspelt name is not caught by the
    // compiler.
    static DBText* dbText(Band* b, const char* name, const char* field, double l, double t, double w, double h,
                          double pt, bool bold, TextAlignment a)
    {
        auto* x = b->add<DBText>(QString::fromLatin1(name), QString::fromLatin1(field));
        x->setGeometryMm(l, t, w, h);
        x->setFont(QStringLiteral("Arial"), pt, bold);
        x->setAlignment(a);
        return x;
    }
    // All rules share one weight; callers vary only the rectangle and the position.
    static Line* line(Band* b, const char* name, double l, double t, double w, double h, Line::Position pos)
    {
        auto* x = b->add<Line>(QString::fromLatin1(name));
        x->setGeometryMm(l, t, w, h);
        x->setPosition(pos);
        x->setWeightPt(0.75);
        return x;
    }

    AddressingShape()
    {
        using A = TextAlignment;
        report.setObjectName(QStringLiteral("ppReport1"));
        report.setMarginsMm(6.35, 6.35, 6.35, 6.35);
        masterRows = static_cast<MemoryTable*>(nullptr);
        // fill() passes its values in exactly this order. ROW is not printed; it only links a
        // master row to its slice.
        auto table = std::make_unique<MemoryTable>(QStringList{"CODIGO_ALMOXARIFADO", "DESCRICAO_ALMOXARIFADO",
                                                               "CODIGO_CAMARA", "DESCRICAO_CAMARA", "P_ALMOXARIFADO",
                                                               "P_CAMARA", "ROW"});
        // Taken before the move below, after which the unique_ptr is empty.
        masterRows = table.get();
        master.setSource(std::move(table));
        master.setObjectName(QStringLiteral("ppDBPipeline1"));
        // Passes a plain pointer to a member, in contrast to the table above, whose ownership
        // moves into the pipeline.
        detailPipe.setSource(&lines);
        detailPipe.setObjectName(QStringLiteral("ppBDEPipeline2"));
        report.setDataPipeline(&master);

        Band* h = report.pageHeader();
        // The last line starts at 31.221 and is 1.058 high, which adds up to this height. Content
        // moved further down needs a taller band.
        h->setHeightMm(32.279);
        logo = h->add<Image>(QStringLiteral("ppImage1"));
        logo->setGeometryMm(0.529, 0.265, 42.069, 18.255);
        label(h, "ppLabel1", QStringLiteral("Endereçamento de Produtos"), 111.919, 12.700, 84.931, 5.556, 14, true,
              false, A::Right);
        line(h, "ppLine11", 0, 19.315, 197.644, 0.265, Line::Position::Top);
        label(h, "ppLabel5", QStringLiteral("Almoxarifado:"), 0.265, 21.696, 17.992, 3.703, 8, false, true, A::Right);
        dbText(h, "ppDBText9", "P_ALMOXARIFADO", 19.315, 21.696, 122.502, 3.683, 8, false, A::Left);
        label(h, "ppLabel6", QStringLiteral("Câmara:"), 7.144, 25.929, 11.113, 3.704, 8, false, true, A::Right);
        dbText(h, "ppDBText8", "P_CAMARA", 19.315, 25.929, 122.502, 3.683, 8, false, A::Left);
        auto* shape = h->add<Shape>(QStringLiteral("ppShape43"));
        // The box reaches from 183.092 to 197.644 mm, and ppLabel62 below lies inside it at
        // 185.209 to 195.792. Move them together.
        shape->setGeometryMm(183.092, 26.723, 14.552, 5.292);
        shape->setFillColor(QColor(230, 230, 230));
        shape->setOutline(false);
        label(h, "ppLabel62", QStringLiteral("EST10"), 185.209, 27.252, 10.583, 4.057, 10, true, false, A::Left);
        line(h, "ppLine1", 0, 31.221, 197.300, 1.058, Line::Position::Bottom);

        // Chamber names start again in each warehouse. With one chamber per warehouse,
        // DESCRICAO_CAMARA reads "Câmara Fria 1" on each master row, and only this field tells the
        // warehouses apart.
        Group* g1 = report.addGroup(QStringLiteral("DESCRICAO_ALMOXARIFADO"));
        g1->setObjectName(QStringLiteral("ppGroup1"));
        g1->setNewPage(true);
        g1->setReprintOnSubsequentPage(true);
        Band* gh1 = g1->header();
        gh1->setHeightMm(4.498);
        label(gh1, "ppLabel18", QStringLiteral("Almoxarifado:"), 1.058, 0.529, 20.638, 3.175, 8, true, false, A::Right,
              false);
        dbText(gh1, "ppDBText19", "CODIGO_ALMOXARIFADO", 22.490, 0.529, 11.642, 3.175, 8, true, A::Right);
        label(gh1, "ppLabel21", QStringLiteral("-"), 34.396, 0.529, 0.847, 3.175, 8, true, false, A::Right);
        dbText(gh1, "ppDBText20", "DESCRICAO_ALMOXARIFADO", 35.454, 0.529, 101.600, 3.175, 8, true, A::Left);

        Group* g2 = report.addGroup(QStringLiteral("DESCRICAO_CAMARA"));
        g2->setObjectName(QStringLiteral("ppGroup2"));
        // More than a chamber header, an address header and one product line take together: 4.763
        // + 5.556 + 3.175 = 13.494 mm.
        g2->setNewPageThresholdMm(25.4);
        g2->setReprintOnSubsequentPage(true);
        Band* gh2 = g2->header();
        gh2->setHeightMm(4.763);
        line(gh2, "ppLine3", 0, 0, 197.300, 1.058, Line::Position::Top);
        label(gh2, "ppLabel2", QStringLiteral("Câmara:"), 1.058, 0.794, 20.638, 3.175, 8, true, false, A::Right, false);
        dbText(gh2, "ppDBText1", "CODIGO_CAMARA", 22.490, 0.794, 11.642, 3.175, 8, true, A::Right);
        label(gh2, "ppLabel3", QStringLiteral("-"), 34.396, 0.794, 0.794, 3.175, 8, true, false, A::Right);
        dbText(gh2, "ppDBText2", "DESCRICAO_CAMARA", 35.454, 0.794, 101.600, 3.175, 8, true, A::Left);
        line(gh2, "ppLine2", 0, 3.704, 197.300, 1.058, Line::Position::Bottom);

        Band* d = report.detail();
        d->setHeightMm(3.175);
        // The height fits a single product line, while the sub-report's length changes with each
        // slice, so the band has to grow.
        d->setStretch(true);
        d->setObjectName(QStringLiteral("ppDetailBand1"));
        auto* sub = d->add<SubReport>(QStringLiteral("ppSubReport1"));
        sub->setGeometryMm(0, 0, 197.3, 3.175);
        sub->setPipeline(&detailPipe);
        // 4 x 49.325 gives the sub-report's full 197.3 mm. The texts are 48.154 wide, which leaves
        // about 1.2 mm between columns, so change these numbers together.
        sub->setColumns(4);
        sub->setColumnWidthMm(49.325);
        Group* g3 = sub->addGroup(QStringLiteral("DESCRICAO_ENDERECO"));
        g3->setObjectName(QStringLiteral("ppGroup3"));
        g3->setKeepTogether(true);
        g3->header()->setHeightMm(5.556);
        dbText(g3->header(), "ppDBText3", "DESCRICAO_ENDERECO", 0, 1.323, 48.154, 3.175, 7, true, A::Left);
        sub->detail()->setHeightMm(3.175);
        dbText(sub->detail(), "ppDBText4", "DESCRICAO_PRODUTO", 0, 0, 48.154, 3.175, 7, false, A::Left);
        // The slice has to be chosen before the sub-report reads its first line, or it would print
        // the previous chamber's addresses. With 2 chambers per warehouse, the first chamber of
        // the second warehouse has ROW 2 and gets slices[2].
        d->setBeforePrint([this] { lines.select(int(master.fieldDouble(QStringLiteral("ROW")))); });

        Band* f = report.pageFooter();
        f->setHeightMm(5.821);
        line(f, "ppLine5", 0, 0, 197.300, 1.058, Line::Position::Top);
        label(f, "ppLabel10", QStringLiteral("Quilvaro - Sistemas Corporativos"), 0.794, 0.529, 42.333, 3.260, 8,
              false, false, A::Left);
        // The caption given here is a placeholder until the event below replaces it.
        user = label(f, "ppNomeUsuario1", QStringLiteral("NomeUsuario1"), 67.733, 0.529, 30.427, 3.440, 8, false,
                     false, A::Left);
        label(f, "ppLabel11", QStringLiteral("Emissão"), 133.615, 0.529, 10.583, 3.440, 8, false, false, A::Left);
        auto* now = f->add<SystemVariable>(QStringLiteral("ppSystemVariable1"), SystemVariable::Kind::PrintDateTime);
        now->setGeometryMm(145.521, 0.529, 26.194, 3.440);
        now->setFont(QStringLiteral("Arial"), 8);
        auto* page = f->add<SystemVariable>(QStringLiteral("ppSystemVariable4"),
                                            SystemVariable::Kind::PageNumberWithWord);
        page->setGeometryMm(181.769, 0.529, 14.817, 3.440);
        page->setFont(QStringLiteral("Arial"), 8);
        page->setAlignment(A::Right);

        // Runs when printing starts, so a caption set on user before that is overwritten.
        report.setBeforePrint([this] { user->setCaption(QStringLiteral("Usuário: KORVA_TESTE")); });
    }

    // warehouses x chambers master rows; each chamber gets `addressesPerChamber` addresses with
    // 1 to 3 products (deterministic), lines counted in the total.
    size_t fill(int warehouses, int chambers, int addressesPerChamber)
    {
        // Entry 0 is reserved for addresses with a single line. The others are picked with 1 + n %
        // 7, so this list must keep eight entries or the formula below must change with it.
        lines.products = {QStringLiteral("-"), QStringLiteral("Misto"), QStringLiteral("Carcaça Bovina Inteira"),
                          QStringLiteral("Dianteiro Bovino"), QStringLiteral("Traseiro Serrote"),
                          QStringLiteral("Costela Bovina Congelada"), QStringLiteral("Fígado Bovino"),
                          QStringLiteral("Picanha Resfriada Embalada a Vácuo Peça Inteira Extra")};
        // Counts on across the warehouses, in step with slices. It starts at 0 on each call while
        // the stored lines and slices keep growing, so a second call would not match them.
        int row = 0;
        for (int w = 1; w <= warehouses; ++w) {
            for (int c = 1; c <= chambers; ++c) {
                const QString wName = QStringLiteral("Almoxarifado %1").arg(w);
                const QString cName = QStringLiteral("Câmara Fria %1").arg(c);
                masterRows->addRow({double(w), wName, double(c), cName, QStringLiteral("<Todos>"),
                                    QStringLiteral("<Todas>"), double(row)});
                const size_t begin = lines.lines.size();
                for (int a = 0; a < addressesPerChamber; ++a) {
                    // Forty buildings to a street, with the chamber as the level. For a = 45 and c
                    // = 2 this gives 45 / 40 + 1 = 2 and 45 % 40 + 1 = 6: "Rua 02 - Prédio 06 -
                    // Nível 2".
                    lines.addresses.push_back(QStringLiteral("Rua %1 - Prédio %2 - Nível %3")
                                                  .arg(a / 40 + 1, 2, 10, QChar('0'))
                                                  .arg(a % 40 + 1, 2, 10, QChar('0'))
                                                  .arg(c));
                    const int address = int(lines.addresses.size()) - 1;
                    // Cycles through three counts. For c = 1 the first addresses get 1 + 1 % 3 =
                    // 2, 1 + 8 % 3 = 3 and 1 + 15 % 3 = 1 lines.
                    const int count = 1 + (a * 7 + c) % 3;
                    // Steps of 3 modulo 7 never repeat a product within an address. For a = 1 with
                    // three lines the indexes are 2, 5 and 1.
                    for (int p = 0; p < count; ++p)
                        lines.lines.push_back({address, count == 1 ? 0 : 1 + (a + p * 3) % 7});
                }
                // Stored even when the chamber got no addresses, so the slice index and ROW stay
                // equal. Three addresses in chamber 1 make 2 + 3 + 1 = 6 lines, so the first slice
                // is [0, 6).
                lines.slices.emplace_back(begin, lines.lines.size());
                ++row;
            }
        }
        return lines.lines.size();
    }

    // Painted in code, so the picture is the same on each run and needs no image file. Its 160 x
    // 70 pixels come close to the proportions of the logo's 42.069 x 18.255 mm.
    static QImage sampleLogo()
    {
        QImage img(160, 70, QImage::Format_RGB32);
        img.fill(QColor(20, 60, 120));
        QPainter p(&img);
        p.fillRect(10, 10, 60, 50, QColor(220, 180, 40));
        return img;
    }
};

} // namespace korva::report::test
