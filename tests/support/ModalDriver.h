#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace korva::test {

// How a ModalDriver works (the defaults: every modal window to the action, for as long as it lives).
struct ModalDriverOptions {
    // Watch this window, once it is visible, instead of the active modal window.
    QWidget* window = nullptr;
    // Message boxes are answered here instead of going to the action: their caption and text are
    // kept in `captions` and `texts`, then this button is clicked (the box's first button when it
    // has none such).
    std::optional<QMessageBox::StandardButton> answerMessageBoxes;
    // Stop after the first window and delete itself (for a driver made with new and owned by no
    // one); with giveUpAfterMs, also when none came up in that time.
    bool once = false;
    int giveUpAfterMs = -1;
    // A window that is still up this long after it was handed over is closed (rejected), so that
    // a failing test cannot hang.
    int closeLeftOpenAfterMs = -1;
    int pollMs = 20;
};

// Acts on the modal windows a test opens. A dialog under test runs its own event loop, so the test can
// reach it only from a timer: this is that timer. It looks for the active modal window (or for one given
// window, once it is shown) and hands each new one to its action once; a window that stays up is handed
// again only after another one has been up. The window that is modal when the driver starts is the
// test's own (a lookup that opens a message box): only the ones after it are new.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget*)>;
    using Options = ModalDriverOptions;

    explicit ModalDriver(Action action = {}, Options options = {}, QObject* parent = nullptr)
        : QObject(parent)
        , onWindow(std::move(action))
        , m_options(options)
    {
        if (!m_options.window)
            m_last = QApplication::activeModalWidget();
        m_started.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(m_options.pollMs);
    }

    // Options of a driver that answers message boxes with `button` (see Options::answerMessageBoxes).
    static Options answering(QMessageBox::StandardButton button)
    {
        Options options;
        options.answerMessageBoxes = button;
        return options;
    }

    // Message boxes that come up from now on are answered with `button`.
    void answerWith(QMessageBox::StandardButton button) { m_options.answerMessageBoxes = button; }

    Action onWindow;      // each window that is not a message box answered here
    QStringList captions; // of the message boxes answered, in order
    QStringList texts;

private:
    QWidget* current() const
    {
        if (!m_options.window)
            return QApplication::activeModalWidget();
        return m_options.window->isVisible() ? m_options.window : nullptr;
    }

    void poll()
    {
        QWidget* window = current();
        if (!window || window == m_last) {
            if (window && m_options.closeLeftOpenAfterMs >= 0 && m_handed.isValid()
                && m_handed.elapsed() > m_options.closeLeftOpenAfterMs)
                if (auto* dialog = qobject_cast<QDialog*>(window))
                    dialog->reject();
            if (!window && m_options.once && m_options.giveUpAfterMs >= 0
                && m_started.elapsed() > m_options.giveUpAfterMs)
                finish();
            return;
        }
        m_last = window;
        m_handed.start();
        if (m_options.once)
            finish();
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && m_options.answerMessageBoxes) {
            captions << box->windowTitle();
            texts << box->text();
            QAbstractButton* button = box->button(*m_options.answerMessageBoxes);
            (button ? button : box->buttons().value(0))->click();
        } else if (onWindow) {
            const Action action = onWindow; // may open windows of its own, or end the driver
            action(window);
        }
    }

    void finish()
    {
        m_timer.stop();
        deleteLater();
    }

    Options m_options;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    QElapsedTimer m_started;
    QElapsedTimer m_handed;
};

// Runs `action` on the first modal window that comes up within five seconds. The returned driver can be
// stopped early by deleting it.
inline QPointer<ModalDriver> onModal(ModalDriver::Action action)
{
    ModalDriver::Options options;
    options.once = true;
    options.giveUpAfterMs = 5000;
    return new ModalDriver(std::move(action), options);
}

// Hands each modal window that comes up while the returned driver lives to `action`, once: a window
// that stays up (a preview running its own loop) is handed again only after another has been up.
inline std::unique_ptr<ModalDriver> onEachModal(ModalDriver::Action action)
{
    return std::make_unique<ModalDriver>(std::move(action));
}

// Runs `action` once `dialog` is up inside its modal loop; a watchdog ends a dialog that a faulty action
// left open (done(-1)) `watchdogMs` after this call, so a failure never hangs the suite.
inline void whenShown(QDialog* dialog, std::function<void()> action, int watchdogMs = 5000)
{
    ModalDriver::Options options;
    options.window = dialog;
    options.once = true;
    options.pollMs = 10;
    new ModalDriver(
        [action = std::move(action)](QWidget*) {
            QCoreApplication::processEvents();
            action();
        },
        options, dialog);
    QTimer::singleShot(watchdogMs, dialog, [dialog] {
        if (dialog->isVisible())
            dialog->done(-1);
    });
}

} // namespace korva::test
