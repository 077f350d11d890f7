/*
 * Turns text into numbers and numbers into text, and decides what one keystroke does to a numeric
 * field. ApplyKeyRules hands the same state and key from step to step; a step that uses up or
 * refuses the key sets it to null, and the later steps then leave it alone. InsertKey puts a
 * surviving key into the text. Nothing is remembered between calls.
 */
#include "controls/NumEditRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace korva::numedit {

namespace {

constexpr int SignificantDigits = std::numeric_limits<long double>::digits10; // 18 on x87

int clampDecimals(int decimals)
{
    return std::clamp(decimals, 0, MaxDecimals);
}

// 1-based position of the first decimal separator, 0 when there is none.
int separatorPosition(const QString& text, const Separators& separators)
{
    return int(text.indexOf(separators.decimal)) + 1;
}

bool isControlCode(QChar key)
{
    const char16_t c = key.unicode();
    return c == CtrlC || c == CtrlV || c == CtrlX;
}

void placeCaret(EditState& state, int position)
{
    state.selStart = std::clamp(position, 0, int(state.text.size()));
    state.selLength = 0;
}

// Decimal digits and exponent of |value| such that |value| = 0.digits × 10^pointPosition.
void decimalDigits(long double value, std::string& digits, int& pointPosition)
{
    digits.clear();
    pointPosition = 0;
    if (value == 0)
        return;
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, SignificantDigits - 1);
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits.push_back(text[i]);
    }
    // Scientific form has one digit before the point and 0.digits has none, hence the + 1: 12.5 is
    // written 1.25e+01 and gets position 2.
    pointPosition = std::stoi(text.substr(e + 1)) + 1;
}

// Rounds in decimal, not in binary: 2.345 at two decimals yields the digits 2345 and zeros, keeps
// three, sees the 5 and gives 2.35, even if the stored binary value lies slightly lower.
QString fixedForm(long double value, int decimals, const Separators& separators, bool grouped)
{
    decimals = clampDecimals(decimals);
    // to_chars writes NaN and infinity as words without an exponent, which decimalDigits could not
    // take apart, so both are replaced first.
    if (std::isnan(value))
        value = 0;
    if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<long double>::max() : -std::numeric_limits<long double>::max();
    bool negative = std::signbit(value);

    std::string digits;
    int point = 0;
    decimalDigits(std::fabs(value), digits, point);

    // Round the decimal digits half up at `decimals` places behind the point.
    const int keep = point + decimals;
    // The first digit lies more than one place behind the last one kept: 0.004 at one decimal has
    // keep -1 and becomes 0.0.
    if (keep < 0) {
        digits.clear();
        point = 0;
    } else if (keep < int(digits.size())) {
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[std::size_t(i)] == '9')
                digits[std::size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[std::size_t(i)];
            } else {
                // The kept digits were all nines, or none were kept: 9.99 at one decimal goes from
                // 99 to 100 with point 2, and 0.5 at no decimals becomes 1.
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }

    QString integerPart;
    if (point <= 0) {
        integerPart = QStringLiteral("0");
    } else {
        integerPart.reserve(point);
        for (int i = 0; i < point; ++i)
            integerPart.append(QChar(i < int(digits.size()) ? digits[std::size_t(i)] : '0'));
    }
    QString fraction;
    fraction.reserve(decimals);
    // A negative index stands for a zero between the point and the first digit: 0.005 at three
    // decimals has point -2, so the 5 comes third.
    for (int i = 0; i < decimals; ++i) {
        const int index = point + i;
        fraction.append(QChar(index >= 0 && index < int(digits.size()) ? digits[std::size_t(index)] : '0'));
    }

    const bool allZero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    if (allZero)
        negative = false; // no "-0,00"

    if (grouped && integerPart.size() > 3) {
        QString withGroups;
        withGroups.reserve(integerPart.size() + integerPart.size() / 3);
        const int n = int(integerPart.size());
        for (int i = 0; i < n; ++i) {
            // Counted from the right: seven digits get a separator before offsets 1 and 4, as in
            // 1,234,567. Testing i > 0 keeps a six-digit number from starting with one.
            if (i > 0 && (n - i) % 3 == 0)
                withGroups.append(separators.group);
            withGroups.append(integerPart[i]);
        }
        integerPart = withGroups;
    }

    QString result;
    if (negative)
        result.append(QChar(Minus));
    result.append(integerPart);
    if (decimals > 0) {
        result.append(separators.decimal);
        result.append(fraction);
    }
    return result;
}

} // namespace

Separators Separators::of(const QLocale& locale)
{
    Separators s;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (!decimal.isEmpty())
        s.decimal = decimal.front();
    if (!group.isEmpty())
        s.group = group.front();
    return s;
}

long double TextToValue(const QString& text, const Separators& separators)
{
    // The leading zero gives from_chars a digit to start on, so an empty text reads as 0 and ".5"
    // as 0.5.
    std::string work = "0";
    work.reserve(std::size_t(text.size()) + 1);
    bool hasSeparator = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            work.push_back(char(c.unicode()));
        } else if (c == separators.decimal && !hasSeparator) {
            work.push_back('.');
            hasSeparator = true;
        }
    }

    long double value = 0;
    const auto result = std::from_chars(work.data(), work.data() + work.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Only the integer part can overflow; a huge run of zeros behind the separator underflows.
        const auto point = work.find('.');
        const auto integerDigits = work.substr(0, point);
        const bool nonZeroInteger = integerDigits.find_first_not_of('0') != std::string::npos;
        value = nonZeroInteger ? std::numeric_limits<long double>::max() : 0;
    }

    // The loop dropped the minus, so it is applied here. A lone minus leaves work at "0" and reads
    // as plain zero.
    if (work != "0" && !text.isEmpty() && text.front() == QChar(Minus))
        value = -value;
    return value;
}

QString FixedForm(long double value, int decimals, const Separators& separators)
{
    return fixedForm(value, decimals, separators, false);
}

QString GroupedForm(long double value, int decimals, const Separators& separators)
{
    return fixedForm(value, decimals, separators, true);
}

bool FilterKey(const EditState& state, QChar& key, int decimals, const Separators& separators)
{
    if (key == u',' || key == u'.')
        key = separators.decimal;

    const char16_t c = key.unicode();
    const bool accepted = c == CtrlC || c == Backspace || c == CtrlV || c == CtrlX || c == u',' || c == Minus
        || c == u'.' || (c >= u'0' && c <= u'9') || key == separators.decimal;
    bool reject = !accepted;
    if (!reject && key != QChar(Minus) && state.selStart == 0 && state.selLength == 0
        && TextToValue(state.text, separators) < 0)
        reject = true; // nothing goes in front of the minus sign
    if (!reject && key == separators.decimal && decimals == 0)
        reject = true;

    if (reject)
        key = QChar();
    return reject;
}

void ToggleSign(EditState& state, QChar& key, const Separators& separators)
{
    // Also true for an empty text, so a minus can start a new number.
    if (state.selLength == state.text.size())
        return; // typed as an ordinary character, replacing the selection
    const int start = state.selStart;
    const int before = int(state.text.size());
    const long double value = TextToValue(state.text, separators);
    // Zero matches neither branch: the text stays and the minus is still discarded. A value below
    // zero implies that the first character is the minus, so removing one character is enough.
    if (value > 0)
        state.text.prepend(QChar(Minus));
    else if (value < 0)
        state.text.remove(0, 1);
    // Keeps the caret between the same digits: 12 with the caret at 1 becomes -12 with the caret
    // at 2.
    placeCaret(state, start + int(state.text.size()) - before);
    key = QChar();
}

void HandleDecimalKey(EditState& state, QChar& key, int decimals, const Separators& separators)
{
    const int p = separatorPosition(state.text, separators);
    const int n = int(state.text.size());
    // A second separator is not inserted; the caret moves just behind the existing one, to offset
    // 3 in 12.34. With all the text selected, the key replaces it instead.
    if (p > 0 && state.selLength != n) {
        placeCaret(state, p);
        key = QChar();
    } else if (state.selLength != n && state.selStart + decimals < n) {
        const int start = state.selStart;
        // The digits behind the caret are about to become decimals: 12345 with the caret at 1 and
        // two decimals is cut to 123, and the separator then makes 1.23.
        state.text.truncate(start + decimals);
        placeCaret(state, start);
    }
}

bool LimitDecimals(EditState& state, QChar& key, int decimals, const Separators& separators)
{
    const int p = separatorPosition(state.text, separators);
    const int n = int(state.text.size());
    // As an offset, p lies just behind the separator, so n - p counts the decimals present. The
    // integer part, a fraction with room left and a selection need no cut.
    if (p == 0 || state.selStart < p || n - p < decimals || state.selLength != 0)
        return false;
    if (state.selStart < n) {
        const int caret = state.selStart;
        // The last decimal makes room for the new one: 1.23 with the caret at 2 is cut to 1.2, and
        // a typed 9 gives 1.92.
        state.text.chop(1);
        placeCaret(state, caret);
        return false;
    }
    key = QChar();
    return true;
}

// FilterKey has to run first, because it turns a comma or point into the separator that the later
// test looks for. The selection start is clamped before the length, whose limit depends on it.
KeyOutcome ApplyKeyRules(EditState state, QChar key, int decimals, const Separators& separators)
{
    decimals = clampDecimals(decimals);
    state.selStart = std::clamp(state.selStart, 0, int(state.text.size()));
    state.selLength = std::clamp(state.selLength, 0, int(state.text.size()) - state.selStart);

    KeyOutcome out;
    if (!key.isNull())
        out.beep = FilterKey(state, key, decimals, separators);
    if (key == QChar(Minus))
        ToggleSign(state, key, separators);
    if (!key.isNull() && key == separators.decimal)
        HandleDecimalKey(state, key, decimals, separators);
    // The clipboard codes insert no digit of their own, so they must not cut the decimal part.
    if (!key.isNull() && key != QChar(Backspace) && !isControlCode(key))
        out.beep = LimitDecimals(state, key, decimals, separators) || out.beep;
    out.state = state;
    out.key = key;
    return out;
}

EditState InsertKey(EditState state, QChar key)
{
    state.selStart = std::clamp(state.selStart, 0, int(state.text.size()));
    state.selLength = std::clamp(state.selLength, 0, int(state.text.size()) - state.selStart);
    if (key.isNull() || key == QChar(CtrlC) || key == QChar(CtrlV))
        return state;
    if (key == QChar(Backspace) || key == QChar(CtrlX)) {
        if (state.selLength > 0) {
            state.text.remove(state.selStart, state.selLength);
            placeCaret(state, state.selStart);
        } else if (key == QChar(Backspace) && state.selStart > 0) {
            state.text.remove(state.selStart - 1, 1);
            placeCaret(state, state.selStart - 1);
        }
        return state;
    }
    state.text.replace(state.selStart, state.selLength, key);
    placeCaret(state, state.selStart + 1);
    return state;
}

EditState TypeKey(const EditState& state, QChar key, int decimals, const Separators& separators, bool* beep)
{
    const KeyOutcome outcome = ApplyKeyRules(state, key, decimals, separators);
    if (beep)
        *beep = outcome.beep;
    return InsertKey(outcome.state, outcome.key);
}

int DisplayTextLeft(TextAlignment alignment, int rectLeft, int rectRightExclusive, int textWidth, int margin)
{
    switch (alignment) {
    case TextAlignment::Left:
        return rectLeft + margin;
    case TextAlignment::Right:
        // With edges 0 and 100, width 30 and margin 2, the text starts at 67 and ends on pixel 96.
        return rectRightExclusive - textWidth - margin - 1;
    case TextAlignment::Center:
        break;
    }
    // Centring ignores the margin. A text wider than the rectangle starts left of it, and TNumEdit
    // clips it when painting.
    return (rectLeft + rectRightExclusive - textWidth) / 2;
}

} // namespace korva::numedit
