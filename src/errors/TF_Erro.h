#pragma once

#include <QDialog>

#include <exception>

// The error form: shows the database's friendly text for a failure and keeps the technical text.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);
    ~TF_Erro() override;

    // Application-wide exception handler; sender is not read.
    void Translate(QObject* sender, std::exception_ptr E);
};

extern TF_Erro* F_Erro;
