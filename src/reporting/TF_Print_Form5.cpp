#include "reporting/TF_Print_Form5.h"

TF_Print_Form5* F_Print_Form5 = nullptr;

TF_Print_Form5::TF_Print_Form5(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
}

TF_Print_Form5::~TF_Print_Form5() = default;
