#pragma once

#include <QObject>

#include <functional>

namespace korva {
class Query;
class Session;
namespace report {
class Band;
class DataPipeline;
class DBText;
class Group;
class Image;
class Label;
class Report;
class SubReport;
} // namespace report
} // namespace korva

// The product addressing report: the master query of (warehouse, chamber) pairs, the detail query
// of addresses and their contents re-run before each master row's detail band, the two pipelines,
// the banded layout and its events. Used by the addressing screen and by the headless PDF render,
// so both print the same report.
class AddressingReport : public QObject {
    Q_OBJECT
public:
    explicit AddressingReport(korva::Session& session, QObject* parent = nullptr);
    ~AddressingReport() override;

    // Components, named as their objectName.
    korva::Query* Q_Relatorio = nullptr;
    korva::Query* Q_SubRelatorio = nullptr;
    korva::report::DataPipeline* ppDBPipeline1 = nullptr;
    korva::report::DataPipeline* ppBDEPipeline2 = nullptr;
    korva::report::Report* ppReport1 = nullptr;

    korva::report::Band* ppHeaderBand1 = nullptr;
    korva::report::Image* ppImage1 = nullptr;
    korva::report::Group* ppGroup1 = nullptr;
    korva::report::Group* ppGroup2 = nullptr;
    korva::report::Band* ppDetailBand1 = nullptr;
    korva::report::SubReport* ppSubReport1 = nullptr;
    korva::report::Group* ppGroup3 = nullptr;
    korva::report::Label* ppNomeUsuario1 = nullptr;

    // Closes the master query, binds the two filter codes (0 = all) as doubles and opens it.
    void openMaster(double warehouse, double chamber);
    void closeMaster();

    // Report start: the company logo once per report object (a failure is swallowed and not retried),
    // then the user caption on every run (a database failure ends the run).
    void ppReport1BeforePrint();
    // Before each master row's detail band: re-runs the detail query for that row's codes.
    void ppDetailBand1BeforePrint();

private:
    void buildLayout();

    korva::Session& m_session;
};
