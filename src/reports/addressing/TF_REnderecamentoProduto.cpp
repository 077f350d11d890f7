#include "reports/addressing/TF_REnderecamentoProduto.h"

TF_REnderecamentoProduto* F_REnderecamentoProduto = nullptr;

TF_REnderecamentoProduto::TF_REnderecamentoProduto(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_REnderecamentoProduto"));
    setWindowTitle(QStringLiteral("Endereçamento de Produtos"));
}

TF_REnderecamentoProduto::~TF_REnderecamentoProduto() = default;
