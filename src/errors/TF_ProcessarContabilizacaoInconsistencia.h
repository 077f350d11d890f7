#pragma once

#include "forms/TF_Single_Form5.h"

#include <QDate>

class QLabel;
class QTableView;

namespace korva {
class Query;
class QueryTableModel;
class Session;
namespace report {
class DataPipeline;
class Label;
class Report;
} // namespace report
} // namespace korva

// List of the accounting inconsistencies the session has recorded, with a printable report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(korva::Session& session, QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QToolButton* B_Imprime = nullptr;
    QTableView* cxGrid1 = nullptr;
    QLabel* cxGrid1Footer = nullptr; // row count under the "Empresa" column
    korva::QueryTableModel* DS_Inconsistencia = nullptr;
    korva::Query* Q_Inconsistencia = nullptr;
    korva::report::DataPipeline* Q_Relatorio = nullptr;
    korva::report::Report* Relatorio = nullptr;
    korva::report::Label* pplbEmpresa = nullptr;
    korva::report::Label* pplbPeriodo = nullptr;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    virtual void B_ImprimeClick(QObject* sender);
    virtual void RelatorioBeforePrint(QObject* sender);

    // "from a to" in the session's short date format.
    QString periodText(const QDate& from, const QDate& to) const;

private:
    korva::Session& m_session;
    void buildReport();
    void refreshFooter();
};
