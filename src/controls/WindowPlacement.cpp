/*
 * Chooses screen positions and dialog owners from the window that is active at the moment of the
 * call. centreOnActiveScreen gets its screen from activeScreen and works in desktop coordinates,
 * where a second screen need not start at 0.
 */
#include "controls/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace korva {

QScreen* activeScreen()
{
    if (const QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        if (QScreen* screen = active->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

void centreOnActiveScreen(QWidget* window)
{
    const QScreen* screen = activeScreen();
    if (!window || !screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is known once the window has been on screen; before that only the client area is.
    const QSize frameExtra = window->frameGeometry().size() - window->size();
    const QSize room = area.size() - frameExtra;
    if (window->width() > room.width() || window->height() > room.height()) {
        const QSize fitted(std::max(window->minimumWidth(), std::min(window->width(), room.width())),
                           std::max(window->minimumHeight(), std::min(window->height(), room.height())));
        window->resize(fitted);
    }
    // Measured after the resize. An area starting at x 1920 and 1920 wide puts an 800 wide window
    // at 1920 + 560 = 2480.
    const QSize outer = window->size() + frameExtra;
    QPoint topLeft(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    // A minimum size can keep the window larger than the area: 1200 in 1000 gives -100 from the
    // left edge. The clamp keeps the title bar's start reachable.
    topLeft.rx() = std::max(topLeft.x(), area.left());
    topLeft.ry() = std::max(topLeft.y(), area.top());
    window->move(topLeft);
}

QWidget* visibleOwner(QWidget* raiser)
{
    if (raiser && raiser->window()->isVisible())
        return raiser->window();
    return QApplication::activeWindow();
}

} // namespace korva
