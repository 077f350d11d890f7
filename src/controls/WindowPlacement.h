#pragma once

class QScreen;
class QWidget;

namespace korva {

// The screen that shows the active window; the primary screen while no window is active.
QScreen* activeScreen();

// Centres a window on the screen that shows the active window. A window larger than that screen's
// free area is first shrunk to fit it (not below its minimum size). Forms call it as they are
// shown, once their size is final.
void centreOnActiveScreen(QWidget* window);

// The window that a message box or dialog raised from `raiser` should belong to: the raiser's own
// window when it is on screen, else the active window (a hidden owner would place the box over a
// window nobody sees).
QWidget* visibleOwner(QWidget* raiser);

} // namespace korva
