#include "reports/addressing/AddressingQueryRows.h"

#include "core/TimingMarks.h"
#include "forms/QueryRowSource.h"
#include "reports/addressing/AddressingDetailRows.h"
#include "reports/addressing/AddressingSql.h"
#include "session/Session.h"
#include "session/U_KORVA.h"
#include "session/db/Dialect.h"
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
    // The report reads a pair's rows once, front to back: none is kept behind the current one.
    Q_SubRelatorio->setUnidirectional(true);

    if (session.dialect().joinsLaterally()) {
        m_detailStream = new korva::Query(session, this);
        m_detailStream->setObjectName(QStringLiteral("detailStream"));
        m_detailStream->setSql(korva::addressing::detailStreamStatement());
        // Read once, front to back; a run closed early (the preview closed on page 1) stops the
        // statement at the server instead of reading every pair's rows.
        m_detailStream->setUnidirectional(true);
        m_detailStream->setStopOnClose(true);
    }

    m_master = std::make_unique<korva::QueryRowSource>(Q_Relatorio);
    m_detail = std::make_unique<AddressingDetailRows>(Q_SubRelatorio, m_detailStream);
}

AddressingQueryRows::~AddressingQueryRows() = default;

void AddressingQueryRows::openMaster(double warehouse, double chamber)
{
    closeMaster();
    Q_Relatorio->setParamDouble(QStringLiteral("almoxarifado"), warehouse);
    Q_Relatorio->setParamDouble(QStringLiteral("camara"), chamber);
    Q_Relatorio->open();
    m_masterOpen = true;
    m_detailSelections = 0;
    m_filterWarehouse = warehouse;
    m_filterChamber = chamber;
    // The server starts on the first pair's rows now, while the caller builds and shows its window:
    // the first page needs them first.
    if (!Q_Relatorio->eof()) {
        Q_SubRelatorio->setParamDouble(QStringLiteral("ALMOXARIFADO"),
                                       Q_Relatorio->field(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
        Q_SubRelatorio->setParamDouble(QStringLiteral("CAMARA"),
                                       Q_Relatorio->field(QStringLiteral("CODIGO_CAMARA")).asFloat());
        Q_SubRelatorio->sendAhead();
    }
}

bool AddressingQueryRows::firstRowsUnderway() const
{
    return Q_SubRelatorio->hasAhead();
}

void AddressingQueryRows::closeMaster()
{
    m_masterOpen = false;
    Q_SubRelatorio->dropAhead();
    if (m_detailStream) {
        m_detailStream->close();
        m_detail->reset();
    }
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
    // The first master row's rows come from the detail statement alone: the one statement over every
    // pair is planned for the whole run (the server may compile it first, which takes longer than one
    // chamber's rows), and the first page must not wait for that.
    const bool firstPair = m_detailSelections++ == 0;
    if (m_detailStream && m_masterOpen && !firstPair && !m_detail->streamPast(warehouse, chamber)) {
        if (!m_detailStream->isOpen()) {
            m_detailStream->setParamDouble(QStringLiteral("ALMOXARIFADO"), m_filterWarehouse);
            m_detailStream->setParamDouble(QStringLiteral("CAMARA"), m_filterChamber);
            m_detailStream->open();
        }
        if (m_detail->showFromStream(warehouse, chamber))
            return;
    }
    m_detail->showPerPair();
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
