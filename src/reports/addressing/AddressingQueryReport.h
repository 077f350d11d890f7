#pragma once

#include "reports/addressing/AddressingReport.h"

#include <memory>

class AddressingQueryRows;

namespace korva {
class Query;
class Session;
} // namespace korva

// The addressing report over the host database, as the screen and the headless render run it: the
// report definition reading an AddressingQueryRows that it owns as a child (so Q_Relatorio and
// Q_SubRelatorio are found by name under the report like its other components).
class AddressingQueryReport : public AddressingReport {
    Q_OBJECT
public:
    explicit AddressingQueryReport(korva::Session& session, QObject* parent = nullptr);
    ~AddressingQueryReport() override;

    AddressingQueryRows* rows() const { return m_rows; }
    korva::Query* const Q_Relatorio;
    korva::Query* const Q_SubRelatorio;

    // Closes the master query, binds the two filter codes (0 = all) as doubles and opens it.
    void openMaster(double warehouse, double chamber);
    void closeMaster();

private:
    AddressingQueryReport(std::unique_ptr<AddressingQueryRows> rows, QObject* parent);

    AddressingQueryRows* m_rows;
};
