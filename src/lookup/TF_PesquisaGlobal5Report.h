#pragma once

#include <QDialog>

class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5Report() override;
};

// The module-wide instance, created at load and destroyed by LibExit.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
