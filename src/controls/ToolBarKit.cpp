#include "controls/ToolBarKit.h"

#include <QFrame>
#include <QToolBar>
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
    // Navy only while enabled: the disabled group keeps the style's greyed text (the glyph greys by
    // itself through the icon's disabled mode).
    QPalette palette = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 128));
    }
    button->setPalette(palette);
    return button;
}

QToolButton* addSpeedButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                            QSize fixedSize)
{
    QToolButton* button = speedButton(bar, name, caption, hint, fixedSize);
    bar->addWidget(button);
    return button;
}

void focusFirstField(QWidget* window)
{
    QWidget* current = window->focusWidget();
    if (current && current != window && !qobject_cast<QToolButton*>(current))
        return;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace korva::toolbar
