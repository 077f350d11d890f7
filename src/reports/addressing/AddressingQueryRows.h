#pragma once

#include "reports/addressing/AddressingRows.h"

#include <QObject>

#include <memory>

namespace korva {
class Query;
class QueryRowSource;
class Session;
} // namespace korva

// The addressing report's rows over the host database: Q_Relatorio gives the master rows for the
// filter codes, Q_SubRelatorio is run again for each master row's warehouse and chamber, the logo
// and the user name come from the helper routines. The queries are children of this object.
class AddressingQueryRows : public QObject, public AddressingRows {
    Q_OBJECT
public:
    explicit AddressingQueryRows(korva::Session& session, QObject* parent = nullptr);
    ~AddressingQueryRows() override;

    // Components, named as their objectName.
    korva::Query* Q_Relatorio = nullptr;
    korva::Query* Q_SubRelatorio = nullptr;

    // Closes the master query, binds the two filter codes (0 = all) as doubles and opens it.
    void openMaster(double warehouse, double chamber);
    void closeMaster();

    korva::report::RowSource& masterRows() override;
    korva::report::RowSource& detailRows() override;
    // Closes the detail query, binds the two codes as doubles and opens it.
    void selectDetail(double warehouse, double chamber) override;
    std::unique_ptr<QImage> companyLogo() override;
    QString databaseUser() override;

private:
    korva::Session& m_session;
    std::unique_ptr<korva::QueryRowSource> m_master;
    std::unique_ptr<korva::QueryRowSource> m_detail;
};
