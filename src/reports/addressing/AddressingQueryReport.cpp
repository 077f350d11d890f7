#include "reports/addressing/AddressingQueryReport.h"

#include "reports/addressing/AddressingQueryRows.h"

AddressingQueryReport::AddressingQueryReport(korva::Session& session, QObject* parent)
    : AddressingQueryReport(std::make_unique<AddressingQueryRows>(session), parent)
{}

// The rows exist before the definition that reads them; once the definition is built they become
// its child.
AddressingQueryReport::AddressingQueryReport(std::unique_ptr<AddressingQueryRows> rows, QObject* parent)
    : AddressingReport(*rows, parent)
    , Q_Relatorio(rows->Q_Relatorio)
    , Q_SubRelatorio(rows->Q_SubRelatorio)
    , m_rows(rows.get())
{
    rows.release()->setParent(this);
    m_rows->setObjectName(QStringLiteral("rows"));
}

AddressingQueryReport::~AddressingQueryReport() = default;

void AddressingQueryReport::openMaster(double warehouse, double chamber)
{
    m_rows->openMaster(warehouse, chamber);
}

void AddressingQueryReport::closeMaster()
{
    m_rows->closeMaster();
}
