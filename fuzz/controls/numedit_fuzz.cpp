// Fuzzes the numeric edit's parsing and key rules. Invariants:
//  - parsing any text gives a finite number;
//  - the fixed form of a value reads back as that value rounded to Decimals (writing it again gives
//    the same text, and the difference stays within half a unit of the last decimal);
//  - no sequence of keystrokes, from a fixed-form text and any selections, leaves more than Decimals
//    characters behind the decimal separator, or a second separator.
#include "controls/NumEditRules.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace korva::numedit;

namespace {

void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "invariant broken: %s: '%s'\n", what, text.toUtf8().constData());
    std::abort();
}

void checkDecimalPart(const EditState& state, int decimals, const Separators& separators)
{
    const auto p = state.text.indexOf(separators.decimal);
    if (p < 0)
        return;
    if (state.text.indexOf(separators.decimal, p + 1) >= 0)
        fail("second separator", state.text);
    if (state.text.size() - p - 1 > decimals)
        fail("too many decimals", state.text);
}

// The characters the keyboard can bring to the rules.
constexpr char16_t Keys[] = {u'0',      u'1', u'2', u'5',  u'9',  u',',  u'.', u'-',
                             Backspace, u'a', u' ', CtrlC, CtrlX, CtrlV, 13,   27};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // Both common locales: pt_BR (comma decimal) and C (full stop decimal).
    const Separators separators = (data[0] & 1) ? Separators{u',', u'.'} : Separators{u'.', u','};
    const int decimals = (data[0] >> 1) % 8 == 7 ? data[1] : (data[0] >> 1) % 8;
    const std::size_t textLength = std::min<std::size_t>(data[2], size - 3);
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 3), qsizetype(textLength));
    const std::uint8_t* keys = data + 3 + textLength;
    const std::size_t keyCount = size - 3 - textLength;

    const long double value = TextToValue(text, separators);
    if (!std::isfinite(value))
        fail("parse gave a non-finite value", text);

    const QString fixed = FixedForm(value, decimals, separators);
    const long double back = TextToValue(fixed, separators);
    if (FixedForm(back, decimals, separators) != fixed)
        fail("fixed form does not read back", fixed);
    if (decimals <= 15 && std::fabs(value) < 1e15L) {
        const long double halfUnit = 0.5L * std::pow(10.0L, -decimals);
        if (std::fabs(back - value) > halfUnit * (1 + 1e-12L) + std::fabs(value) * 1e-17L)
            fail("fixed form is not the rounded value", fixed);
    }
    const QString grouped = GroupedForm(value, decimals, separators);
    if (TextToValue(grouped, separators) != back && separators.group != separators.decimal)
        fail("grouped form reads differently", grouped);

    EditState state{fixed, int(fixed.size()), 0};
    for (std::size_t i = 0; i < keyCount; ++i) {
        const std::uint8_t b = keys[i];
        if (b >= 0xF0 && i + 2 < keyCount) {
            const int n = int(state.text.size());
            state.selStart = keys[++i] % (n + 1);
            state.selLength = keys[++i] % (n - state.selStart + 1);
            continue;
        }
        state = TypeKey(state, QChar(Keys[b % std::size(Keys)]), decimals, separators);
        checkDecimalPart(state, decimals, separators);
        if (!std::isfinite(TextToValue(state.text, separators)))
            fail("typed text gave a non-finite value", state.text);
    }
    return 0;
}
