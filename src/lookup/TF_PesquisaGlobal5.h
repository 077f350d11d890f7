#pragma once

#include "lookup/LookupDialogBase.h"

#include <QVariant>

// Single-pick lookup over a caller's SELECT: search panel, initial order, title-click ordering and
// the auto-accept of a single match. The caller's statement is wrapped as an inline view and only the
// lines after the marker comments are ever edited.
class TF_PesquisaGlobal5 : public korva::LookupDialogBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(korva::Session& session, QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5() override;

    // ResultField: column (from 1) of the caller's statement whose value is returned.
    // DefaultField: column (from 1, ROWID included) preselected in the search column list.
    // DefaultOperator: operator (from 1, in list order) preselected.
    // OrderField: column label of the initial order; blank for none.
    // Returns the value of ResultField in the accepted row; QVariant() (Null) on cancel.
    // A statement that cannot be opened throws korva::DatabaseError and the dialog is not shown.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    void B_LocalizaClick() override;

protected:
    void queryOpened() override;
};
