#pragma once

#include <QDialog>

class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal2() override;
};

// The module-wide instance, created at load and destroyed by LibExit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
