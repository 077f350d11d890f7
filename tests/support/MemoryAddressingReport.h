/*
 * Feeds the addressing report from vectors instead of queries. Filling appends the detail lines of
 * all chambers to one list and records which stretch belongs to each warehouse and chamber pair.
 * Selecting a pair moves the single detail cursor to its stretch, and the row source then walks
 * just those lines. Rows must be filled before the report runs, and each new selection replaces
 * the previous one, since there is only one cursor.
 */
#pragma once

// The product addressing report's real definition over rows held in memory, for the engine tests
// and the benchmarks: fill() makes warehouses x chambers master rows, each chamber with its
// addresses and 1 to 3 products per address (deterministic).

#include "report/MemoryTable.h"
#include "report/Report.h"
#include "report/RowSource.h"
#include "reports/addressing/AddressingReport.h"
#include "reports/addressing/AddressingRows.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace korva::report::test {

// Address lines of every master row, stored once; selectDetail picks the slice of one chamber (as
// the query-backed rows run the detail query again).
class AddressLines : public RowSource {
public:
    std::vector<QString> addresses; // one per address
    std::vector<QString> products;  // product names
    struct Line {
        // Both members are indexes into the vectors above, so repeated names are stored once and a
        // line stays small.
        int address;
        int product;
    };
    std::vector<Line> lines;

    // Takes the half-open range [begin, end), rewinds to its start and opens the source. With (0,
    // 0) eof() is true at once.
    void select(size_t begin, size_t end)
    {
        m_begin = begin;
        m_end = end;
        m_row = begin;
        m_open = true;
    }

    bool isOpen() const override { return m_open; }
    // Keeps the current row and selection; first() is what rewinds, and it goes to the start of
    // the slice, not of all lines.
    void open() override { m_open = true; }
    void first() override { m_row = m_begin; }
    void next() override { ++m_row; }
    bool eof() const override { return !m_open || m_row >= m_end; }
    int fieldIndex(const QString& name) const override
    {
        if (name.compare(QLatin1String("DESCRICAO_ENDERECO"), Qt::CaseInsensitive) == 0)
            return 0;
        if (name.compare(QLatin1String("DESCRICAO_PRODUTO"), Qt::CaseInsensitive) == 0)
            return 1;
        return -1;
    }
    QString text(int field) const override
    {
        // No bounds check: valid only while eof() is false.
        const Line& l = lines[m_row];
        return field == 0 ? addresses[size_t(l.address)] : products[size_t(l.product)];
    }
    QVariant value(int field) const override { return text(field); }
    double number(int) const override { return 0; }

private:
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_row = 0;
    bool m_open = false;
};

class MemoryAddressingRows : public AddressingRows {
public:
    MemoryTable master{QStringList{"CODIGO_ALMOXARIFADO", "DESCRICAO_ALMOXARIFADO", "CODIGO_CAMARA", "DESCRICAO_CAMARA",
                                   "P_ALMOXARIFADO", "P_CAMARA"}};
    AddressLines detail;
    // The keys are doubles to match selectDetail's arguments; the whole numbers used by fill()
    // compare exactly. The second pair is a half-open range of line indexes.
    std::map<std::pair<double, double>, std::pair<size_t, size_t>> slices; // (warehouse, chamber) -> lines
    std::optional<QImage> logo;
    QString user = QStringLiteral("KORVA_TESTE");

    RowSource& masterRows() override { return master; }
    RowSource& detailRows() override { return detail; }
    void selectDetail(double warehouse, double chamber) override
    {
        // A pair that was never filled selects an empty range, so the lines of the previous
        // chamber do not show under it.
        const auto found = slices.find({warehouse, chamber});
        if (found == slices.end())
            detail.select(0, 0);
        else
            detail.select(found->second.first, found->second.second);
    }
    // Hands the caller its own copy, so the stored logo survives repeated runs; null when none is
    // set.
    std::unique_ptr<QImage> companyLogo() override { return logo ? std::make_unique<QImage>(*logo) : nullptr; }
    QString databaseUser() override { return user; }

    // warehouses x chambers master rows; each chamber gets `addressesPerChamber` addresses with
    // 1 to 3 products; returns the number of detail lines.
    size_t fill(int warehouses, int chambers, int addressesPerChamber)
    {
        // Entry 0 is kept for addresses with a single product; the formula below picks from
        // entries 1 to 7, so the list needs all eight.
        detail.products = {QStringLiteral("-"),
                           QStringLiteral("Misto"),
                           QStringLiteral("Carcaça Bovina Inteira"),
                           QStringLiteral("Dianteiro Bovino"),
                           QStringLiteral("Traseiro Serrote"),
                           QStringLiteral("Costela Bovina Congelada"),
                           QStringLiteral("Fígado Bovino"),
                           QStringLiteral("Picanha Resfriada Embalada a Vácuo Peça Inteira Extra")};
        for (int w = 1; w <= warehouses; ++w) {
            for (int c = 1; c <= chambers; ++c) {
                const QString wName = QStringLiteral("Almoxarifado %1").arg(w);
                const QString cName = QStringLiteral("Câmara Fria %1").arg(c);
                master.addRow(
                    {double(w), wName, double(c), cName, QStringLiteral("<Todos>"), QStringLiteral("<Todas>")});
                const size_t begin = detail.lines.size();
                for (int a = 0; a < addressesPerChamber; ++a) {
                    // Forty buildings to a street: a = 39 gives "Rua 01 - Prédio 40" and a = 40
                    // gives "Rua 02 - Prédio 01".
                    detail.addresses.push_back(QStringLiteral("Rua %1 - Prédio %2 - Nível %3")
                                                   .arg(a / 40 + 1, 2, 10, QChar('0'))
                                                   .arg(a % 40 + 1, 2, 10, QChar('0'))
                                                   .arg(c));
                    // The address list runs on across chambers, so the index comes from its size
                    // and not from a, which restarts at 0.
                    const int address = int(detail.addresses.size()) - 1;
                    // For chamber 1, a = 0, 1, 2 give 2, 3 and 1 products. At a = 1 the entries
                    // are 2, 5 and 1: steps of 3 modulo 7 never repeat within three products.
                    const int count = 1 + (a * 7 + c) % 3;
                    for (int p = 0; p < count; ++p)
                        detail.lines.push_back({address, count == 1 ? 0 : 1 + (a + p * 3) % 7});
                }
                slices[{double(w), double(c)}] = {begin, detail.lines.size()};
            }
        }
        // The total over all calls: filling again appends master rows and lines, and a repeated
        // pair then points at its newest slice.
        return detail.lines.size();
    }

    static QImage sampleLogo()
    {
        QImage img(160, 70, QImage::Format_RGB32);
        img.fill(QColor(20, 60, 120));
        QPainter p(&img);
        p.fillRect(10, 10, 60, 50, QColor(220, 180, 40));
        return img;
    }
};

// The definition over its rows, its events bound to its own handlers.
template <typename Rows = MemoryAddressingRows>
struct MemoryAddressingReport {
    // The order of these members matters: the definition is built on a reference to the rows, and
    // the report reference is taken from the definition.
    Rows rows;
    AddressingReport definition{rows};
    Report& report = *definition.ppReport1;

    MemoryAddressingReport() { definition.bindEvents(); }
    size_t fill(int warehouses, int chambers, int addressesPerChamber)
    {
        return rows.fill(warehouses, chambers, addressesPerChamber);
    }
};

} // namespace korva::report::test
