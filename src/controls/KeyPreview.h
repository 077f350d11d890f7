#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace korva {

// The key preview of a form: every key press meant for the form or one of the controls of its
// window is shown to the form's handler once, before the control sees it. The handler returns true
// to swallow the key. Keys of other windows (an open pop-up list, a message box) are left alone.
class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QWidget* target, QKeyEvent* event)>;

    KeyPreview(QWidget* form, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    Handler m_handler;
    const QEvent* m_lastEvent = nullptr; // compared, never read
    QPointer<QWidget> m_lastReceiver;
};

// The Enter key of the module's data-entry forms, for the control that has the focus.
enum class EnterAction {
    PassOn,   // the control keeps the key (a multi-line text box; a grid, after its column moved)
    MoveFocus // the key is swallowed and the focus goes to the next control in tab order
};
// In a grid the current column moves one to the right, from the last column back to the first; a
// grid marked with keepEnterKey gets the key unchanged.
EnterAction enterKeyRule(QWidget* focused);

// Marks a list grid that keeps its own Enter key, as the lists of the module's own forms do: Enter
// reaches it unchanged and its current cell stays where it is.
void keepEnterKey(QWidget* grid);

} // namespace korva
