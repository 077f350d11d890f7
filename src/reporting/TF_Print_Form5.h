/*
 * Base dialog of the report screens, with a global form pointer.
 */
#pragma once

#include <QDialog>

class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* owner = nullptr);
    ~TF_Print_Form5() override;
};

extern TF_Print_Form5* F_Print_Form5;
