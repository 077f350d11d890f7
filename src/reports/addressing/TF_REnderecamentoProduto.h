#pragma once

#include "forms/TF_Print_Form5.h"
#include "reports/addressing/AddressingQueryReport.h"

#include <Qt>

class QLabel;
class QToolButton;
class TF_PesquisaGlobal5Report;
class TNumEdit;

// The product addressing screen: a warehouse and a cold-chamber filter (0 = all), each validated
// against the database when its field is left and picked from the report lookup dialog with the
// magnifier button or F3 (in the module's report lookup dialog); Visualiza previews and Imprime
// prints the addressing report.
class TF_REnderecamentoProduto : public TF_Print_Form5 {
    Q_OBJECT
public:
    TF_REnderecamentoProduto(korva::Session& session, TF_PesquisaGlobal5Report& reportLookup, QWidget* owner = nullptr);
    ~TF_REnderecamentoProduto() override;

    // Controls, named as their objectName.
    QLabel* Label2 = nullptr;
    TNumEdit* edtAlmoxarifado = nullptr;
    QToolButton* b_Almoxarifado = nullptr;
    QLabel* lblAlmoxarifado = nullptr;
    QLabel* Label1 = nullptr;
    TNumEdit* edtCamara = nullptr;
    QToolButton* b_Camara = nullptr;
    QLabel* lblCamara = nullptr;

    // The report: queries Q_Relatorio / Q_SubRelatorio, pipelines and ppReport1.
    AddressingQueryReport* report() const { return m_report; }

    // Event handlers (each runs its body guarded: failures reach the application-wide handler).
    void b_AlmoxarifadoClick(QObject* Sender);
    void edtAlmoxarifadoExit(QObject* Sender);
    void b_CamaraClick(QObject* Sender);
    void edtCamaraExit(QObject* Sender);
    void edtAlmoxarifadoKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void edtCamaraKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    void B_VisualizaClick(QObject* Sender) override;
    void ppReport1BeforePrint(QObject* Sender);
    void ppDetailBand1BeforePrint(QObject* Sender);

private:
    void showWarning(const QString& message);

    TF_PesquisaGlobal5Report& m_reportLookup;
    AddressingQueryReport* m_report = nullptr;
};
