#include "controls/KeyPreview.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace korva {

KeyPreview::KeyPreview(QWidget* form, Handler handler) : QObject(form), m_form(form), m_handler(std::move(handler))
{
    // A key travels from the focused control up through its parents; watching the application
    // lets the form see it once, on its first delivery, whichever control it is.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_handler)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != m_form && !m_form->isAncestorOf(widget))
        return false;
    // A key the receiver ignores is delivered again to its parent, as the same event: that is not a
    // new key. Keys start at the focused control (or wherever they are sent directly).
    const auto strictAncestor = [widget](const QWidget* of) { return of && of != widget && widget->isAncestorOf(of); };
    const bool propagated =
        strictAncestor(QApplication::focusWidget()) || (event == m_lastEvent && strictAncestor(m_lastReceiver.data()));
    m_lastEvent = event;
    m_lastReceiver = widget;
    if (propagated)
        return false;
    return m_handler(widget, static_cast<QKeyEvent*>(event));
}

namespace {
const char* const kKeepsEnterKey = "korvaKeepsEnterKey";
}

void keepEnterKey(QWidget* grid)
{
    grid->setProperty(kKeepsEnterKey, true);
}

EnterAction enterKeyRule(QWidget* focused)
{
    if (focused && focused->property(kKeepsEnterKey).toBool())
        return EnterAction::PassOn;
    if (auto* grid = qobject_cast<QTableView*>(focused)) {
        QAbstractItemModel* model = grid->model();
        if (model && model->columnCount() > 0) {
            const QModelIndex current = grid->currentIndex();
            const int row = current.isValid() ? current.row() : 0;
            int column = current.isValid() ? current.column() + 1 : 0;
            if (column >= model->columnCount())
                column = 0;
            if (row < model->rowCount())
                grid->setCurrentIndex(model->index(row, column));
        }
        return EnterAction::PassOn;
    }
    if (qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        return EnterAction::PassOn;
    return EnterAction::MoveFocus;
}

} // namespace korva
