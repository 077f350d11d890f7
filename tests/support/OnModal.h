#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace korva::test {

// Runs `action` on the first modal window that appears within five seconds (the dialogs under test
// run their own event loops, so the test cannot act on them after the call that opens them). The
// returned watcher can be stopped early by deleting it.
inline QPointer<QTimer> onModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, action, started] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && started->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (modal)
            action(modal);
    });
    timer->start(20);
    return timer;
}

} // namespace korva::test
