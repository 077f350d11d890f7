#pragma once

#include <QObject>

class AddressingRows;

namespace korva {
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

// The product addressing report: the master rows of (warehouse, chamber) pairs, the detail rows of
// addresses and their contents chosen again before each master row's detail band, the two
// pipelines, the banded layout and its events. The rows, the logo and the user name come from an
// AddressingRows that the caller supplies and keeps alive as long as the report (the screen and the
// headless render use the query-backed AddressingQueryReport), so every caller prints the same report.
//
// The events are not bound here: the caller binds them once, either to this definition's handlers
// (bindEvents) or to handlers of its own that call them (the screen's named handlers).
class AddressingReport : public QObject {
    Q_OBJECT
public:
    explicit AddressingReport(AddressingRows& rows, QObject* parent = nullptr);
    ~AddressingReport() override;

    // Components, named as their objectName.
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

    // Binds the report start to ppReport1BeforePrint and the detail band to ppDetailBand1BeforePrint.
    void bindEvents();

    // Report start: the company logo once per report object (a failure is swallowed and not retried),
    // then the user caption on every run (a database failure ends the run).
    void ppReport1BeforePrint();
    // Before each master row's detail band: chooses the detail rows of that row's codes.
    void ppDetailBand1BeforePrint();

private:
    void buildLayout();

    AddressingRows& m_rows;
};
