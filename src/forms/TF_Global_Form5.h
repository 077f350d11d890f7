#pragma once

#include <QDialog>

class QFrame;
class QToolBar;
class QVBoxLayout;

// Frame shared by the suite's ordinary screens: a white toolbar strip across the top with a bevel
// line under it. Layout only; each screen replaces the placeholder caption.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // The form's vertical layout; the toolbar strip is its first item and descendants add their
    // client controls after it.
    QVBoxLayout* formLayout() const { return m_layout; }

private:
    QVBoxLayout* m_layout = nullptr;
};
