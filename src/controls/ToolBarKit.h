#pragma once

#include <QMargins>
#include <QSize>
#include <QString>

class QFrame;
class QHBoxLayout;
class QIcon;
class QLabel;
class QToolBar;
class QToolButton;
class QWidget;

// The pieces of the white toolbar strip that the module's forms put across their top, made in one
// place so that every form's buttons look and behave alike.
namespace korva::toolbar {

// A white panel (the strip itself, its top margin, a plain toolbar row).
QFrame* whitePanel(QWidget* parent, const QString& name);
// The sunken line under the strip.
QFrame* bevel(QWidget* parent, const QString& name);
// A vertical divider between groups of buttons.
QFrame* divider(QWidget* parent, const QString& name, int width);

// A speed button: flat, glyph above the caption in bold navy, hint as tooltip and status tip. It
// never takes the keyboard focus (neither by Tab nor by a click), and a disabled one shows its
// caption and glyph greyed. An empty size leaves the size to the caller.
QToolButton* speedButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
                         QSize fixedSize = QSize());
// A speed button of that size put at the end of a QToolBar.
QToolButton* addSpeedButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                            QSize fixedSize);
// A flat button of a group that shows only its glyph and never takes the keyboard focus.
QToolButton* glyphButton(QWidget* parent, const QString& name, const QIcon& glyph, QSize fixedSize,
                         const QString& hint);

// A group of controls in a toolbar row: a panel with a lowered inner bevel, its caption centred
// along the top in navy and its controls in a row under it.
QFrame* groupPanel(QWidget* parent, const QString& name);
QLabel* groupCaption(QWidget* parent, const QString& name, const QString& text);
// Puts the caption at the top of the group and returns the row for its controls.
QHBoxLayout* groupRow(QFrame* group, QLabel* caption, const QMargins& margins = QMargins(6, 2, 6, 3), int spacing = 2);
// Gives a frame of its own (a group that is a class) the group's lowered inner bevel.
void lowerBevel(QFrame* frame);

// Gives the focus to the window's first control in tab order that takes it by Tab, unless a control
// other than a toolbar button has it already.
void focusFirstField(QWidget* window);

} // namespace korva::toolbar
