/*
 * Builds an empty dialog frame for derived screens to fill. The constructor stacks a thin top
 * panel, the tool bar and a bevel inside Panel_ToolBar, then puts that strip first in the form's
 * vertical layout, which descendants reach through formLayout(). Their buttons go into ToolBar1
 * later. A show requested by the program centres the window.
 */
#include "forms/TF_Global_Form5.h"

#include "controls/ToolBarKit.h"
#include "controls/WindowPlacement.h"

#include <QFrame>
#include <QGuiApplication>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

using korva::toolbar::whitePanel;

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);
    QPalette pal = palette();
    // Child controls without a palette of their own inherit this white text; TF_Single_Form5 sets
    // it back to black for its descendants.
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    Panel_ToolBar = whitePanel(this, QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(37);
    auto* stripLayout = new QVBoxLayout(Panel_ToolBar);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);

    Panel_TopToolBar = whitePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    stripLayout->addWidget(Panel_TopToolBar);

    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(30);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    stripLayout->addWidget(ToolBar1);

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    // Being the first item of the tool bar, it stands before the buttons that descendants append.
    ToolBar1->addWidget(Panel_Separator_1);

    Bevel_Panel = korva::toolbar::bevel(Panel_ToolBar, QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFixedHeight(3);
    stripLayout->addWidget(Bevel_Panel);

    // The strip stays at the top whatever the client area holds.
    m_layout->addWidget(Panel_ToolBar, 0, Qt::AlignTop);

    // Single fixed border, 398 x 210 client area; centred on the screen when shown, at its final size.
    setFixedSize(398, 210);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. Skipping them leaves the window where the user moved it.
    if (!event->spontaneous())
        korva::centreOnActiveScreen(this);
}
