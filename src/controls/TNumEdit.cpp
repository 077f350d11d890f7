#include "controls/TNumEdit.h"

#include "controls/NumEditRules.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

using namespace korva::numedit;

namespace {

// QLineEdit keeps this many pixels between its contents rectangle and the text.
constexpr int HorizontalMargin = 2;

// The control that is taking the focus back after a failed range check: the focus events this
// causes are neither entries nor exits.
TNumEdit* refocusing = nullptr;

bool isWindowSwitch(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

TextAlignment horizontal(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return TextAlignment::Center;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return TextAlignment::Right;
    return TextAlignment::Left;
}

// The character a key press types, as the key rules see it; null for keys that type nothing
// (navigation, Delete, function keys), which go to the line edit unchanged.
QChar typedCharacter(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy))
        return QChar(CtrlC);
    if (event->matches(QKeySequence::Paste))
        return QChar(CtrlV);
    if (event->matches(QKeySequence::Cut))
        return QChar(CtrlX);
    if (event->matches(QKeySequence::SelectAll))
        return {};
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QChar(Backspace);
    // Enter, Escape and Tab belong to the window (default button, closing, focus chain).
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return QChar(char16_t(event->key() - Qt::Key_A + 1)); // a control code: rejected by the rules
    const QString text = event->text();
    if (text.isEmpty() || text.front().unicode() < 32 || text.front().unicode() == 127)
        return {};
    return text.front();
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Dropped text would bypass the key rules.
    setAcceptDrops(false);
}

TNumEdit::~TNumEdit()
{
    if (refocusing == this)
        refocusing = nullptr;
}

long double TNumEdit::value() const
{
    const QString current = text();
    if (!objectName().isEmpty() && current == objectName())
        return 0;
    return TextToValue(current, Separators::current());
}

void TNumEdit::setValue(long double v)
{
    setText(FixedForm(v, m_decimals, Separators::current()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    const long double current = value();
    m_decimals = std::clamp(decimals, 0, MaxDecimals);
    setText(FixedForm(current, m_decimals, Separators::current()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    if (alignment == this->alignment())
        return;
    QLineEdit::setAlignment(alignment);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

void TNumEdit::Clear()
{
    clear();
    update();
}

QString TNumEdit::unfocusedText() const
{
    const Separators separators = Separators::current();
    return m_showSeparator ? GroupedForm(value(), m_decimals, separators) : FixedForm(value(), m_decimals, separators);
}

bool TNumEdit::checkRange()
{
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const long double v = value();
    return m_minValue <= v && v <= m_maxValue;
}

bool TNumEdit::event(QEvent* e)
{
    // Undo and redo would restore texts the key rules never saw; leave those shortcuts to the window.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
            return false;
    }
    return QLineEdit::event(e);
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    emit OnKeyDown(event->key(), event->modifiers());

    const QChar typed = typedCharacter(event);
    if (typed.isNull() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    const EditState before{text(), hasSelectedText() ? selectionStart() : cursorPosition(),
                           hasSelectedText() ? int(selectedText().size()) : 0};
    const KeyOutcome outcome = ApplyKeyRules(before, typed, m_decimals, Separators::current());
    const char16_t key = outcome.key.unicode();
    const bool printable = !outcome.key.isNull() && key >= 32;

    // The field does not scroll: a character that would not fit is refused as a whole.
    if (printable && !fitsWidth(InsertKey(outcome.state, outcome.key).text)) {
        QApplication::beep();
        event->accept();
        return;
    }

    if (outcome.state != before) {
        if (outcome.state.text != before.text)
            setText(outcome.state.text);
        if (outcome.state.selLength > 0)
            setSelection(outcome.state.selStart, outcome.state.selLength);
        else
            setCursorPosition(outcome.state.selStart);
    }
    if (outcome.beep)
        QApplication::beep();

    if (outcome.key.isNull()) {
        event->accept();
    } else if (printable) {
        insert(QString(outcome.key));
        event->accept();
    } else {
        QLineEdit::keyPressEvent(event); // backspace and the clipboard keys
    }
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    // A window or popup switch hands the focus back to a control that never left: no new entry.
    // The first focus of a freshly shown window also comes as a window switch, and is an entry.
    if (refocusing || (isWindowSwitch(event->reason()) && m_entered)) {
        QLineEdit::focusInEvent(event);
        return;
    }
    m_entered = true;
    setText(FixedForm(value(), m_decimals, Separators::current()));
    QLineEdit::focusInEvent(event);
    emit OnEnter();
    selectAll();
    // The mouse press that brought the focus comes next and would place the caret.
    m_selectAllOnPress = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
    if (refocusing || isWindowSwitch(event->reason()))
        return;
    if (checkRange()) {
        m_entered = false;
        emit OnExit();
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange(this);
    else
        QApplication::beep();
    selectAll();
    if (isVisible() && isEnabled() && !refocusing) {
        refocusing = this;
        setFocus(Qt::OtherFocusReason);
        selectAll();
        if (refocusing == this)
            refocusing = nullptr;
    }
}

void TNumEdit::hideEvent(QHideEvent* event)
{
    // The next showing of the window enters the control afresh.
    m_entered = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    const bool selectAllAfter = m_selectAllOnPress && event->button() == Qt::LeftButton;
    m_selectAllOnPress = false;
    QLineEdit::mousePressEvent(event);
    if (selectAllAfter)
        selectAll();
}

QRect TNumEdit::textRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
}

bool TNumEdit::fitsWidth(const QString& candidate) const
{
    return fontMetrics().horizontalAdvance(candidate) <= textRect().width() - 2 * HorizontalMargin;
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect rect = textRect();
    const QString shown = unfocusedText();
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(shown);
    const int x =
        DisplayTextLeft(horizontal(alignment()), rect.left(), rect.left() + rect.width(), width, HorizontalMargin);
    const int top = rect.top() + (rect.height() - metrics.height() + 1) / 2;

    painter.setClipRect(rect);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(x, top + metrics.ascent(), shown);
}
