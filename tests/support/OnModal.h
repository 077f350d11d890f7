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

// Hands each modal window that comes up while the returned watcher lives to `action`, once: a window
// that stays up (a preview running its own loop) is handed again only after another has been up.
// Unlike onModal it keeps watching, so a test can count what came up.
inline std::unique_ptr<QTimer> onEachModal(std::function<void(QWidget*)> action)
{
    auto timer = std::make_unique<QTimer>();
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer.get(), &QTimer::timeout, [action, last] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last->data())
            return;
        *last = modal;
        action(modal);
    });
    timer->start(20);
    return timer;
}

} // namespace korva::test
