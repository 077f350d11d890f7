#pragma once

#include "reports/addressing/AddressingRows.h"

#include <QObject>

#include <memory>

class AddressingDetailRows;

namespace korva {
class Query;
class QueryRowSource;
class Session;
} // namespace korva

// The addressing report's rows over the host database: Q_Relatorio gives the master rows for the
// filter codes, Q_SubRelatorio is run again for each master row's warehouse and chamber, the logo
// and the user name come from the helper routines. The queries are children of this object.
//
// Where the server joins laterally, the detail rows of a report run come instead from one statement
// over every master row (detailStream), opened at the second master row and read as the layout goes:
// the server plans it once and keeps sending rows while the layout and the writer work. A pair chosen
// again or out of order is run alone in Q_SubRelatorio, as everywhere else.
class AddressingQueryRows : public QObject, public AddressingRows {
    Q_OBJECT
public:
    explicit AddressingQueryRows(korva::Session& session, QObject* parent = nullptr);
    ~AddressingQueryRows() override;

    // Components, named as their objectName.
    korva::Query* Q_Relatorio = nullptr;
    korva::Query* Q_SubRelatorio = nullptr;

    // Closes the master query, binds the two filter codes (0 = all) as doubles and opens it; where the
    // server can work on a statement while the caller goes on, the first master row's detail statement
    // is sent at once (the next selectDetail of that row takes its rows).
    void openMaster(double warehouse, double chamber);
    void closeMaster();

    korva::report::RowSource& masterRows() override;
    korva::report::RowSource& detailRows() override;
    // Closes the detail query, binds the two codes as doubles and opens it.
    void selectDetail(double warehouse, double chamber) override;
    // Whether the first master row's detail statement, sent when the master rows opened, is still
    // running at the server or waiting to be read.
    bool firstRowsUnderway() const override;
    std::unique_ptr<QImage> companyLogo() override;
    QString databaseUser() override;

private:
    korva::Session& m_session;
    std::unique_ptr<korva::QueryRowSource> m_master;
    std::unique_ptr<AddressingDetailRows> m_detail;
    korva::Query* m_detailStream = nullptr; // null where the server does not join laterally
    bool m_masterOpen = false;
    int m_detailSelections = 0; // since the master rows were opened
    double m_filterWarehouse = 0;
    double m_filterChamber = 0;
};
