/*
 * Builds toolbar widgets and hands back plain pointers to them; the parent given to each
 * constructor owns the widget through Qt's object tree. Some pieces rest on others: addSpeedButton
 * gets its button from speedButton, and groupPanel gets its look from lowerBevel. A captioned
 * group is made with groupPanel, then groupCaption, then groupRow, which lays out the first two.
 * focusFirstField builds nothing and works on a window that already has its controls.
 */
#include "controls/ToolBarKit.h"

#include "controls/Colours.h"

#include <QBoxLayout>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace korva::toolbar {

QFrame* whitePanel(QWidget* parent, const QString& name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    // A plain child widget does not paint its own background, so without this flag the white set
    // below would not show.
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
    // The default QSize() is -1 by -1 and thus invalid, which leaves the size open. A size of 0 by
    // 0 counts as valid and would be applied.
    if (fixedSize.isValid())
        button->setFixedSize(fixedSize);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    // Navy only while enabled: the disabled group keeps the style's greyed text (the glyph greys by
    // itself through the icon's disabled mode).
    QPalette palette = button->palette();
    // Inactive is set too, so the caption keeps its colour when the window loses activation.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ButtonText, Navy);
        palette.setColor(group, QPalette::WindowText, Navy);
    }
    button->setPalette(palette);
    return button;
}

QToolButton* addSpeedButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                            QSize fixedSize)
{
    QToolButton* button = speedButton(bar, name, caption, hint, fixedSize);
    // The bar wraps the button in an action and shows or hides it through that action, not through
    // the button's own setVisible.
    bar->addWidget(button);
    return button;
}

QToolButton* glyphButton(QWidget* parent, const QString& name, const QIcon& glyph, QSize fixedSize, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(fixedSize);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(glyph);
    button->setToolTip(hint);
    return button;
}

QFrame* groupPanel(QWidget* parent, const QString& name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    lowerBevel(panel);
    return panel;
}

QLabel* groupCaption(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Navy);
    label->setPalette(palette);
    return label;
}

QHBoxLayout* groupRow(QFrame* group, QLabel* caption, const QMargins& margins, int spacing)
{
    // Constructing the layout with the group installs it there, so the group must not have a
    // layout yet: Qt keeps the first one and ignores a second.
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(margins);
    column->setSpacing(3);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    // The row has no owner until this call makes it a child of the column; the caller fills it but
    // must not delete it.
    column->addLayout(row);
    return row;
}

void lowerBevel(QFrame* frame)
{
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setLineWidth(1);
}

void focusFirstField(QWidget* window)
{
    // focusWidget() also names the child that is due to get the focus once the window is
    // activated, so a choice made before showing is respected.
    QWidget* current = window->focusWidget();
    if (current && current != window && !qobject_cast<QToolButton*>(current))
        return;
    // The focus chain is a ring: coming back to the window means that no control qualified, and
    // the focus stays as it was.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // StrongFocus contains the TabFocus bit and passes, ClickFocus does not. isVisibleTo
        // ignores whether the window itself is shown yet, so this also works before the first
        // show.
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace korva::toolbar
