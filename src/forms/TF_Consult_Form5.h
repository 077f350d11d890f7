#pragma once

#include "forms/TF_Single_Form5.h"

class QPrintDialog;
class QTableView;

namespace korva {
class Session;
} // namespace korva

// Base of the consultation screens: locate, details, print and chart buttons, and ordering of a
// grid's query by a click on a column title.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(korva::Session& session, QWidget* owner = nullptr);
    ~TF_Consult_Form5() override;

    QAction* ToolButton1 = nullptr; // divider after B_Sair
    QToolButton* B_Localiza = nullptr;
    QToolButton* b_detalhe = nullptr;
    QToolButton* b_imprime = nullptr;
    QToolButton* b_grafico = nullptr;
    // Printer dialog for descendants, created on first use (building one queries the print system).
    QPrintDialog* PrintDialog1();

    // Takes the focus away from the active control so that its exit handling (validation, posting of
    // its value) runs before the descendant's own locate or save step.
    virtual void B_LocalizaClick(QObject* sender);

    // Re-orders the grid's query by the field of the clicked column (ascending, forms/QueryOrder.h).
    // A grid over anything but a query is left alone. Failures go to the application-wide handler.
    void CliqueTitulo(QTableView* grid, int column);

private:
    QPrintDialog* m_printDialog = nullptr;
};
