/*
 * Pushes an application-wide override cursor and pops it on destruction; Qt stacks these, so
 * scopes may nest.
 */
#include "controls/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace korva {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace korva
