#pragma once

#include <QDialog>

class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5() override;
};

// The module-wide instance, created at load and destroyed by LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
