#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace korva::report {
class RowSource;
}

// What the product addressing report reads, supplied by whoever runs it: over the host database
// (AddressingQueryReport) or over rows held in memory (tests, benchmarks).
class AddressingRows {
public:
    virtual ~AddressingRows() = default;

    // One row per (warehouse, chamber): CODIGO_ALMOXARIFADO, DESCRICAO_ALMOXARIFADO, CODIGO_CAMARA,
    // DESCRICAO_CAMARA, P_ALMOXARIFADO, P_CAMARA.
    virtual korva::report::RowSource& masterRows() = 0;
    // The addresses of one chamber and what is stored at them: DESCRICAO_ENDERECO,
    // DESCRICAO_PRODUTO (and the chamber's columns), as chosen by the last selectDetail.
    virtual korva::report::RowSource& detailRows() = 0;
    // Chooses the detail rows of one master row's warehouse and chamber codes (may throw).
    virtual void selectDetail(double warehouse, double chamber) = 0;

    // Whether the rows of the first master row are being made ready elsewhere (a statement running at
    // the server) while the caller goes on.
    virtual bool firstRowsUnderway() const { return false; }

    // The company logo, or none (may throw: the report then prints without it).
    virtual std::unique_ptr<QImage> companyLogo() = 0;
    // The name of the connected database user (may throw: the run ends).
    virtual QString databaseUser() = 0;
};
