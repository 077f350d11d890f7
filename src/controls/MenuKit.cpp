/*
 * Builds a menu entry as a QAction whose parent is the menu, so the shortcutScope widget lists the
 * entry without owning it.
 */
#include "controls/MenuKit.h"

#include <QAction>
#include <QMenu>

namespace korva::menu {

QAction* item(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
              Qt::ShortcutContext context, QWidget* shortcutScope)
{
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(context);
    menu->addAction(action);
    if (shortcutScope)
        shortcutScope->addAction(action);
    return action;
}

} // namespace korva::menu
