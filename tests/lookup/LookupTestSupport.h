#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace lookup_test {

// Runs `action` once `dialog` is up inside its modal loop; a watchdog ends a dialog that a faulty
// action left open (done(-1)), so a failure never hangs the suite.
inline void whenShown(QDialog* dialog, std::function<void()> action, int watchdogMs = 5000)
{
    auto* timer = new QTimer(dialog);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, action] {
        if (!dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QCoreApplication::processEvents();
        action();
    });
    timer->start();
    QTimer::singleShot(watchdogMs, dialog, [dialog] {
        if (dialog->isVisible())
            dialog->done(-1);
    });
}

// The modal message box that is up now, if any.
template <class Box>
Box* activeModal()
{
    return qobject_cast<Box*>(QApplication::activeModalWidget());
}

} // namespace lookup_test
