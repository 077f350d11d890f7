#include "controls/ToolBarKit.h"

#include <QFrame>
#include <QToolButton>

namespace korva::toolbar {

QFrame* whitePanel(QWidget* parent, const QString& name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

QFrame* bevel(QWidget* parent, const QString& name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QFrame* divider(QWidget* parent, const QString& name, int width)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(width);
    return line;
}

QToolButton* speedButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
                         QSize fixedSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    if (!hint.isEmpty()) {
        button->setToolTip(hint);
        button->setStatusTip(hint);
    }
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    if (fixedSize.isValid())
        button->setFixedSize(fixedSize);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    button->setPalette(palette);
    return button;
}

} // namespace korva::toolbar
