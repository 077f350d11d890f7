#include "reports/addressing/AddressingQueryRows.h"

#include "core/TimingMarks.h"
#include "forms/QueryRowSource.h"
#include "reports/addressing/AddressingSql.h"
#include "session/U_KORVA.h"
#include "session/db/Query.h"

AddressingQueryRows::AddressingQueryRows(korva::Session& session, QObject* parent) : QObject(parent), m_session(session)
{
    Q_Relatorio = new korva::Query(session, this);
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Relatorio->setSql(korva::addressing::masterStatement());

    Q_SubRelatorio = new korva::Query(session, this);
    Q_SubRelatorio->setObjectName(QStringLiteral("Q_SubRelatorio"));
    Q_SubRelatorio->setSql(korva::addressing::detailStatement());
    // Chambers range from a handful of addresses to thousands: each pair gets a plan for its own size.
    Q_SubRelatorio->setPlanEachOpen(true);

    m_master = std::make_unique<korva::QueryRowSource>(Q_Relatorio);
    m_detail = std::make_unique<korva::QueryRowSource>(Q_SubRelatorio);
}

AddressingQueryRows::~AddressingQueryRows() = default;

void AddressingQueryRows::openMaster(double warehouse, double chamber)
{
    Q_Relatorio->close();
    Q_Relatorio->setParamDouble(QStringLiteral("almoxarifado"), warehouse);
    Q_Relatorio->setParamDouble(QStringLiteral("camara"), chamber);
    Q_Relatorio->open();
}

void AddressingQueryRows::closeMaster()
{
    Q_Relatorio->close();
}

korva::report::RowSource& AddressingQueryRows::masterRows()
{
    return *m_master;
}

korva::report::RowSource& AddressingQueryRows::detailRows()
{
    return *m_detail;
}

void AddressingQueryRows::selectDetail(double warehouse, double chamber)
{
    const korva::timing::Span query("detail query");
    Q_SubRelatorio->close();
    Q_SubRelatorio->setParamDouble(QStringLiteral("ALMOXARIFADO"), warehouse);
    Q_SubRelatorio->setParamDouble(QStringLiteral("CAMARA"), chamber);
    Q_SubRelatorio->open();
}

std::unique_ptr<QImage> AddressingQueryRows::companyLogo()
{
    return korva::LogotipoEmpresa(m_session);
}

QString AddressingQueryRows::databaseUser()
{
    return korva::UsuarioBanco(m_session);
}
