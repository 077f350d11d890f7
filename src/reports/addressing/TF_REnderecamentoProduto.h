#pragma once

#include <QDialog>

// The product addressing screen: warehouse and chamber filters and the addressing report.
class TF_REnderecamentoProduto : public QDialog {
    Q_OBJECT
public:
    explicit TF_REnderecamentoProduto(QWidget* owner = nullptr);
    ~TF_REnderecamentoProduto() override;
};

// The module-wide instance; created and destroyed by the module's entry point.
extern TF_REnderecamentoProduto* F_REnderecamentoProduto;
