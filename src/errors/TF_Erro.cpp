#include "errors/TF_Erro.h"

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject*, std::exception_ptr)
{
}
