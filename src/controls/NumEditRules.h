#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The arithmetic and keystroke rules of the numeric edit, kept free of widgets so that they can be
// tested with tables and fuzzed. Selection positions are 0-based character offsets into the text;
// the edit text is the only storage of the number.
namespace korva::numedit {

// Character codes of the keystrokes the rules know besides the printable ones.
inline constexpr char16_t CtrlC = 3;
inline constexpr char16_t Backspace = 8;
inline constexpr char16_t CtrlV = 22;
inline constexpr char16_t CtrlX = 24;
inline constexpr char16_t Minus = u'-';

inline constexpr int MaxDecimals = 255;

// The separators of a locale as the rules use them: the first character of each.
struct Separators {
    QChar decimal = u'.';
    QChar group = u',';

    static Separators of(const QLocale& locale);
    // The process-wide default locale, read at each call.
    static Separators current() { return of(QLocale()); }
};

struct EditState {
    QString text;
    int selStart = 0;
    int selLength = 0;

    bool operator==(const EditState&) const = default;
};

// The outcome of the key rules for one typed character: the text and selection to put into the
// edit before the character goes in, the character itself (null when it was discarded), and
// whether the control beeps.
struct KeyOutcome {
    EditState state;
    QChar key;
    bool beep = false;
};

// Reads the number out of any text: the digits and the first decimal separator are kept, every
// other character is dropped; a minus counts only as the first character. Never fails; a text
// whose digits exceed the long double range reads as the largest finite value.
long double TextToValue(const QString& text, const Separators& separators);

// Fixed-point form rounded to `decimals` digits (18 significant digits of the value, the rest
// zeros), a leading minus for negative values, no grouping. Values of any magnitude are written
// in full digits; NaN reads as 0 and infinities as the largest finite value.
QString FixedForm(long double value, int decimals, const Separators& separators);
// The fixed form with the integer part grouped by thousands.
QString GroupedForm(long double value, int decimals, const Separators& separators);

// The single steps of the key rules, in the order ApplyKeyRules runs them. Each may change the
// state and the key (a discarded key becomes null); FilterKey and LimitDecimals return true when
// the control must beep.
bool FilterKey(const EditState& state, QChar& key, int decimals, const Separators& separators);
void ToggleSign(EditState& state, QChar& key, const Separators& separators);
void HandleDecimalKey(EditState& state, QChar& key, int decimals, const Separators& separators);
bool LimitDecimals(EditState& state, QChar& key, int decimals, const Separators& separators);

KeyOutcome ApplyKeyRules(EditState state, QChar key, int decimals, const Separators& separators);

// What the edit itself does with a character the rules let through: a printable character replaces
// the selection, backspace deletes the selection or the character before the caret, Ctrl+X deletes
// the selection. Ctrl+C and Ctrl+V leave the text as it is (the clipboard is the widget's business).
EditState InsertKey(EditState state, QChar key);

// Rules plus insertion: one keystroke as the user sees it.
EditState TypeKey(const EditState& state, QChar key, int decimals, const Separators& separators, bool* beep = nullptr);

enum class TextAlignment { Left, Right, Center };

// Left edge of the unfocused display text inside a rectangle whose right edge is exclusive
// (rectLeft + width).
int DisplayTextLeft(TextAlignment alignment, int rectLeft, int rectRightExclusive, int textWidth, int margin);

} // namespace korva::numedit
