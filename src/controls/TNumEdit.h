#pragma once

#include <QLineEdit>

class QFocusEvent;
class QHideEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace korva::numedit {
struct Separators;
}

// Single-line edit that holds one number. The text is the only storage: Value is parsed from it on
// every read, and the text is only ever written in the fixed form (Decimals digits behind the
// locale's decimal separator, no grouping). While unfocused the control shows the grouped form
// (ShowSeparator) or the fixed form, whatever the raw text is; the raw text itself is kept.
// Separators come from the process-wide default QLocale, read at each use.
//
// Events are Qt signals; screens bind their handlers with lambda connects, e.g.
//   connect(edtCamara, &TNumEdit::OnExit, this, [this] { edtCamaraExit(edtCamara); });
//   OnEnter      - the focus came in (after the text was normalised, before select-all)
//   OnExit       - the focus went out and the range check passed
//   OnKeyDown    - every key press, before the key rules; the key is not consumed
//   OnOutOfRange - the range check failed; when nothing is connected the control beeps
//
// A read-only control applies no key rules: it never changes its text from the keyboard.
class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ valueAsDouble WRITE setValueAsDouble)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ minValueAsDouble WRITE setMinValueAsDouble)
    Q_PROPERTY(double MaxValue READ maxValueAsDouble WRITE setMaxValueAsDouble)

public:
    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    long double value() const;
    void setValue(long double value);

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // Hides QLineEdit::setAlignment so that a focused control keeps its whole text selected.
    void setAlignment(Qt::Alignment alignment);

    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // Both bounds 0: no range. Otherwise MinValue <= Value <= MaxValue, bounds inclusive.
    long double minValue() const { return m_minValue; }
    void setMinValue(long double value) { m_minValue = value; }
    long double maxValue() const { return m_maxValue; }
    void setMaxValue(long double value) { m_maxValue = value; }

    // Empties the text; the value then reads 0.
    void Clear();

    // The text shown while the control has no focus.
    QString unfocusedText() const;

    double valueAsDouble() const { return double(value()); }
    void setValueAsDouble(double v) { setValue(v); }
    double minValueAsDouble() const { return double(m_minValue); }
    void setMinValueAsDouble(double v) { m_minValue = v; }
    double maxValueAsDouble() const { return double(m_maxValue); }
    void setMaxValueAsDouble(double v) { m_maxValue = v; }

signals:
    void OnEnter();
    void OnExit();
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnOutOfRange(TNumEdit* sender);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool checkRange();
    bool fitsWidth(const QString& text) const;
    QRect textRect() const;

    int m_decimals = 2;
    bool m_showSeparator = true;
    long double m_minValue = 0;
    long double m_maxValue = 0;
    bool m_selectAllOnPress = false;
    bool m_entered = false; // OnEnter raised and no exit since
};
