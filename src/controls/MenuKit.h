#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace korva::menu {

// An item of a popup menu (which owns it): named, with its caption and shortcut key. The shortcut
// applies in `context`; a shortcutScope is given the item too, so that the key works there while
// the menu is closed.
QAction* item(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
              Qt::ShortcutContext context, QWidget* shortcutScope = nullptr);

} // namespace korva::menu
