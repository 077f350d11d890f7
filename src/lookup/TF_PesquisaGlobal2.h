#pragma once

#include "lookup/LookupDialogBase.h"

#include <QVariant>

// Single-pick lookup with the search panel and title-click ordering; the search only re-opens the list.
class TF_PesquisaGlobal2 : public korva::LookupDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(korva::Session& session, QWidget* owner = nullptr);
    ~TF_PesquisaGlobal2() override;

    QToolButton*& B_Pesquisa = B_Localiza;

    // As TF_PesquisaGlobal5::Open, without an initial order. DefaultOperator 1 is "Contendo".
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_LocalizaClick() override;
};
