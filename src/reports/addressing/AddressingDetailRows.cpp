/*
 * Serves one pair's detail rows from either of two queries behind a single row interface.
 * showPerPair() or showFromStream() chooses the source, and the reading methods then follow
 * m_fromStream. In stream mode the end of the pair is found by comparing the current row's codes
 * with the pair shown. This relies on the stream being sorted by warehouse, then chamber, and on
 * pairs being asked for in that order.
 */
#include "reports/addressing/AddressingDetailRows.h"

#include "core/Errors.h"
#include "session/db/Query.h"

#include <array>

namespace {

// The detail statement's columns; the stream has the same after the pair's two codes.
constexpr int kStreamLead = 2;
// The position here is the field index: 0 is column 0 of the detail query and column 2 of the
// stream.
const std::array<QLatin1String, 5> kFields = {
    QLatin1String("CODIGO_CAMARA"),      QLatin1String("DESCRICAO_CAMARA"),  QLatin1String("CODIGO_ENDERECAMENTO"),
    QLatin1String("DESCRICAO_ENDERECO"), QLatin1String("DESCRICAO_PRODUTO"),
};

// Strict order by warehouse, then chamber: (1, 5) comes before (2, 1), but not before itself.
bool before(double warehouseA, double chamberA, double warehouseB, double chamberB)
{
    return warehouseA < warehouseB || (warehouseA == warehouseB && chamberA < chamberB);
}

} // namespace

AddressingDetailRows::AddressingDetailRows(korva::Query* perPair, korva::Query* stream)
    : m_perPair(perPair)
    , m_stream(stream)
{}

// The last pair's codes stay behind but count for nothing while m_streamUsed is false.
void AddressingDetailRows::reset()
{
    m_fromStream = false;
    m_started = false;
    m_streamUsed = false;
}

void AddressingDetailRows::showPerPair()
{
    m_fromStream = false;
}

// After (2, 3) was shown, (2, 3) and (1, 9) are past and (2, 4) is not. Before the stream's first
// use no pair is past.
bool AddressingDetailRows::streamPast(double warehouse, double chamber) const
{
    return m_streamUsed && !before(m_lastWarehouse, m_lastChamber, warehouse, chamber);
}

bool AddressingDetailRows::showFromStream(double warehouse, double chamber)
{
    if (streamPast(warehouse, chamber))
        return false;
    // Stops at the first row at or after the pair. If the pair has no rows, the stream rests on a
    // later pair and eof() is true at once.
    while (!m_stream->eof()) {
        const double w = m_stream->currentValueRef(0).toDouble();
        const double c = m_stream->currentValueRef(1).toDouble();
        if (!before(w, c, warehouse, chamber))
            break;
        m_stream->next();
    }
    m_fromStream = true;
    m_warehouse = warehouse;
    m_chamber = chamber;
    m_started = false;
    m_streamUsed = true;
    m_lastWarehouse = warehouse;
    m_lastChamber = chamber;
    return true;
}

korva::Query* AddressingDetailRows::active() const
{
    return m_fromStream ? m_stream : m_perPair;
}

int AddressingDetailRows::column(int field) const
{
    return m_fromStream ? field + kStreamLead : field;
}

bool AddressingDetailRows::streamOnPair() const
{
    return m_stream->isOpen() && !m_stream->eof() && m_stream->currentValueRef(0).toDouble() == m_warehouse
        && m_stream->currentValueRef(1).toDouble() == m_chamber;
}

bool AddressingDetailRows::isOpen() const
{
    return active()->isOpen();
}

// In stream mode the query was opened by the caller, and reopening it would lose its position.
void AddressingDetailRows::open()
{
    if (!m_fromStream)
        m_perPair->open();
}

void AddressingDetailRows::first()
{
    if (!m_fromStream) {
        m_perPair->first();
        return;
    }
    // The stream reads forward only: a pair is read once, from its first row.
    if (m_started)
        throw korva::Error(
            QStringLiteral("As linhas de um almoxarifado e câmara já lidas não podem ser lidas de novo"));
}

void AddressingDetailRows::next()
{
    if (!m_fromStream) {
        m_perPair->next();
        return;
    }
    // At the pair's end the stream must stay put, since its current row is the first of a later
    // pair.
    if (!streamOnPair())
        return;
    m_started = true;
    m_stream->next();
}

bool AddressingDetailRows::eof() const
{
    // A detail query that is not open counts as having no rows.
    if (!m_fromStream)
        return !m_perPair->isOpen() || m_perPair->eof();
    return !streamOnPair();
}

int AddressingDetailRows::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < kFields.size(); ++i) {
        if (name.compare(kFields[i], Qt::CaseInsensitive) == 0)
            return int(i);
    }
    // An unknown name gives -1, which value(), text() and number() do not check for.
    return -1;
}

QVariant AddressingDetailRows::value(int field) const
{
    return active()->field(column(field)).value();
}

QString AddressingDetailRows::text(int field) const
{
    return active()->field(column(field)).asString();
}

double AddressingDetailRows::number(int field) const
{
    return active()->field(column(field)).asFloat();
}
