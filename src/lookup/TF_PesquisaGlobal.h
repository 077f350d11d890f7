#pragma once

#include <QDialog>

// Basic lookup dialog: a pick list over a statement the caller writes into its own query.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal() override;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
