/*
 * Table tests for the number field's rules as plain functions, with no widget involved: text to
 * value, value to fixed and grouped text, the effect of one key, and the left edge of the drawn
 * text. For the key tests, parseState() turns a marked string into an EditState, TypeKey() returns
 * the new state, and markState() writes it back as a marked string. One string comparison thus
 * covers text, caret and selection. The separators are passed in, so the results don't hang on the
 * default locale.
 */
#include "controls/NumEditRules.h"

#include <QTest>

using namespace korva::numedit;

namespace {

// Decimal separator first, then the thousands separator.
const Separators BR{u',', u'.'};

// "12|34" marks the caret, "1[23]4" a selection; both turn into an EditState.
EditState parseState(const QString& marked)
{
    EditState s;
    const auto open = marked.indexOf(u'[');
    if (open >= 0) {
        // A '[' needs its ']' further on. In "1[23]4" they stand at 1 and 4, which gives the text
        // "1234", start 1 and length 4 - 1 - 1 = 2.
        const auto close = marked.indexOf(u']');
        s.text = marked;
        // The closing mark goes first; removing the opening one before it would shift the closing
        // index by one.
        s.text.remove(close, 1).remove(open, 1);
        s.selStart = int(open);
        s.selLength = int(close - open - 1);
        return s;
    }
    const auto caret = marked.indexOf(u'|');
    s.text = marked;
    if (caret >= 0) {
        s.text.remove(caret, 1);
        s.selStart = int(caret);
    } else {
        // Without a mark the caret stands at the end.
        s.selStart = int(s.text.size());
    }
    return s;
}

// The inverse of parseState(). A state with a selection shows the brackets and no caret mark.
QString markState(const EditState& s)
{
    QString out = s.text;
    if (s.selLength > 0)
        return out.insert(s.selStart + s.selLength, u']').insert(s.selStart, u'[');
    return out.insert(s.selStart, u'|');
}

} // namespace

class TestNumEditRules : public QObject {
    Q_OBJECT

private slots:
    // The rules behind the rows: only the first decimal separator counts, a minus counts only in
    // front, and other characters are skipped while the digits around them join up. "12,3,4"
    // therefore reads 12.34 and "5-3" reads 53. Text without digits reads 0.
    void textToValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty reads 0") << "" << 0.0;
        QTest::newRow("grouped paste keeps the comma") << "1.234,5" << 1234.5;
        QTest::newRow("second separator dropped") << "12,3,4" << 12.34;
        QTest::newRow("leading minus") << "-12" << -12.0;
        QTest::newRow("trailing minus ignored") << "12-" << 12.0;
        QTest::newRow("inner minus ignored") << "5-3" << 53.0;
        QTest::newRow("letters read 0") << "abc" << 0.0;
        QTest::newRow("lone minus reads 0") << "-" << 0.0;
        QTest::newRow("leading separator") << ",5" << 0.5;
        QTest::newRow("trailing separator") << "12," << 12.0;
        QTest::newRow("blanks and letters dropped") << " 1 a2 " << 12.0;
        QTest::newRow("minus zero is zero") << "-0" << 0.0;
    }
    void textToValue()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(double(TextToValue(text, BR)), expected);
    }

    // Thousands of digits must neither crash nor produce infinity.
    void textToValue_hugeTextsStayFinite()
    {
        // 6000 nines lie far beyond the largest long double, about 1.19e4932, so the result must
        // stop at that maximum.
        const long double big = TextToValue(QString(6000, u'9'), BR);
        QCOMPARE(big, std::numeric_limits<long double>::max());
        // The 1 stands at decimal place 6001, too small for a long double, and must fade to 0
        // without an error.
        QCOMPARE(double(TextToValue(QStringLiteral("0,") + QString(6000, u'0') + QStringLiteral("1"), BR)), 0.0);
    }

    // The values are doubles, so their binary rounding decides some rows.
    void forms_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("zero, 2 decimals") << 0.0 << 2 << "0,00"
                                          << "0,00";
        QTest::newRow("thousands, 0 decimals") << 1234.0 << 0 << "1234"
                                               << "1.234";
        QTest::newRow("millions") << -1234567.891 << 2 << "-1234567,89"
                                  << "-1.234.567,89";
        // 0.125 is exact in binary, hence a true half.
        QTest::newRow("rounds half up") << 0.125 << 2 << "0,13"
                                        << "0,13";
        // 999.996 rounds to 100000 hundredths; the carry adds a digit, and the grouped form then
        // needs its first full stop.
        QTest::newRow("carry into new digit") << 999.996 << 2 << "1000,00"
                                              << "1.000,00";
        QTest::newRow("rounds up to one") << 0.6 << 0 << "1"
                                          << "1";
        // The sign must go once the rounded digits are all zero.
        QTest::newRow("tiny negative is plain zero") << -0.001 << 2 << "0,00"
                                                     << "0,00";
        QTest::newRow("small fraction") << 0.006 << 2 << "0,01"
                                        << "0,01";
        // The nearest double is about 1.00499999999999989, so rounding down is right here; a typed
        // 1,005 is tested separately.
        QTest::newRow("double 1.005 lies below the half") << 1.005 << 2 << "1,00"
                                                          << "1,00";
        QTest::newRow("three digits, no group") << 123.0 << 1 << "123,0"
                                                << "123,0";
        // 1e22 doesn't fit a 64-bit integer, so the digits can't come from a conversion to one.
        QTest::newRow("more than 20 integer digits in full") << 1e22 << 0 << "10000000000000000000000"
                                                             << "10.000.000.000.000.000.000.000";
    }
    void forms()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, fixed);
        QFETCH(QString, grouped);
        QCOMPARE(FixedForm(value, decimals, BR), fixed);
        QCOMPARE(GroupedForm(value, decimals, BR), grouped);
    }

    // A typed half must round up: the long double of '1,005' is exact to 18 digits.
    void forms_typedHalfRoundsUp()
    {
        // The number stays a long double from text to text. Passing through double on the way
        // would give "1,00", as in the table above.
        QCOMPARE(FixedForm(TextToValue(QStringLiteral("1,005"), BR), 2, BR), QStringLiteral("1,01"));
    }

    void forms_nonFiniteValues()
    {
        // NaN reads as zero, still with the requested decimals.
        QCOMPARE(FixedForm(std::numeric_limits<long double>::quiet_NaN(), 1, BR), QStringLiteral("0,0"));
        // Infinity is written as the largest finite value, and reading its digits back must give
        // exactly that value again.
        const QString inf = FixedForm(std::numeric_limits<long double>::infinity(), 0, BR);
        QCOMPARE(inf.size(), 4933); // LDBL_MAX in full digits
        QCOMPARE(TextToValue(inf, BR), std::numeric_limits<long double>::max());
    }

    // "before" and "after" use the marks of parseState(); "beep" tells whether the key was
    // refused. Some keys change nothing and still don't beep, so both results are checked.
    void keys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("beep");
        // separator handling
        QTest::newRow("full stop types the comma") << "12|"
                                                   << "." << 2 << "12,|" << false;
        // The number already has its comma, so no second one is typed and the caret jumps behind
        // the existing one.
        QTest::newRow("second separator moves the caret") << "1|2,5"
                                                          << "," << 2 << "12,|5" << false;
        QTest::newRow("separator with 0 decimals beeps") << "12|"
                                                         << "," << 0 << "12|" << true;
        // The comma would leave 345 behind it; with 2 decimals the 5 is cut off.
        QTest::newRow("separator cuts to the decimals") << "12|345"
                                                        << "," << 2 << "12,|34" << false;
        // Only one digit follows the caret, so there is nothing to cut.
        QTest::newRow("separator near the end types normally") << "1234|5"
                                                               << "," << 2 << "1234,|5" << false;
        // The old comma is part of the selection and goes with it, so the key types a new one
        // instead of moving the caret.
        QTest::newRow("separator replaces the whole text") << "[12,5]"
                                                           << "," << 2 << ",|" << false;
        // the decimal part is full
        QTest::newRow("digit at the end of a full decimal part beeps") << "1,25|"
                                                                       << "7" << 2 << "1,25|" << true;
        // Inserting would give three decimals, so the 7 overwrites the 5 behind the caret.
        QTest::newRow("digit inside a full decimal part replaces") << "1,2|5"
                                                                   << "7" << 2 << "1,27|" << false;
        QTest::newRow("backspace at the end") << "1,25|"
                                              << "\b" << 2 << "1,2|" << false;
        QTest::newRow("backspace inside") << "1,2|5"
                                          << "\b" << 2 << "1,|5" << false;
        // Replacing the selected digit keeps the number of decimals, so a full decimal part
        // doesn't block it.
        QTest::newRow("digit over a selected decimal") << "1,2[5]"
                                                       << "7" << 2 << "1,27|" << false;
        // \x03 is the code of Ctrl+C. It must not be taken for a digit that overwrites the 5.
        QTest::newRow("copy leaves a full decimal part alone") << "1,2|5"
                                                               << "\x03" << 2 << "1,2|5" << false;
        // sign
        QTest::newRow("minus toggles on, caret follows") << "1|5"
                                                         << "-" << 2 << "-1|5" << false;
        QTest::newRow("minus toggles off") << "-15|"
                                           << "-" << 2 << "15|" << false;
        // A zero takes no sign, and this is not an error, so there is no beep.
        QTest::newRow("minus on zero does nothing") << "0|"
                                                    << "-" << 2 << "0|" << false;
        // An empty field also reads 0, but here the minus must go in, or no negative number could
        // be started from the front.
        QTest::newRow("minus on an empty field is typed") << "|"
                                                          << "-" << 2 << "-|" << false;
        // Replaced as by other typed characters, not toggled to "-15".
        QTest::newRow("minus replaces a full selection") << "[15]"
                                                         << "-" << 2 << "-|" << false;
        QTest::newRow("nothing in front of the minus") << "|-15"
                                                       << "3" << 2 << "|-15" << true;
        QTest::newRow("behind the minus is fine") << "-|15"
                                                  << "3" << 2 << "-3|15" << false;
        // filter
        QTest::newRow("letter rejected") << "1|"
                                         << "a" << 2 << "1|" << true;
        QTest::newRow("blank rejected") << "1|"
                                        << " " << 2 << "1|" << true;
        // Unlike backspace and the copy code, this control code is refused.
        QTest::newRow("Ctrl+Z code rejected") << "1|"
                                              << "\x1a" << 2 << "1|" << true;
        QTest::newRow("digit typed") << "1|"
                                     << "2" << 2 << "12|" << false;
    }
    void keys()
    {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(int, decimals);
        QFETCH(QString, after);
        QFETCH(bool, beep);
        // Starts false, so a call that doesn't touch the flag counts as no beep.
        bool beeped = false;
        // front() takes the row's single key character; an empty key string is not allowed.
        QCOMPARE(markState(TypeKey(parseState(before), key.front(), decimals, BR, &beeped)), after);
        QCOMPARE(beeped, beep);
    }

    // Left gives 10 + 2 = 12, right gives 110 - 30 - 2 - 1 = 77, and centre gives 10 + (100 - 30)
    // / 2 = 45, where the margin plays no part.
    void displayTextLeft_data()
    {
        // The alignment travels as int, so the enum needs no metatype declaration.
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("expected");
        // rectangle 10..110 (right edge exclusive), text 30 wide, margin 2
        QTest::newRow("left") << int(TextAlignment::Left) << 12;
        QTest::newRow("right: right - width - margin - 1") << int(TextAlignment::Right) << 77;
        QTest::newRow("centre") << int(TextAlignment::Center) << 45;
    }
    void displayTextLeft()
    {
        QFETCH(int, alignment);
        QFETCH(int, expected);
        QCOMPARE(DisplayTextLeft(TextAlignment(alignment), 10, 110, 30, 2), expected);
    }
};

// A QCoreApplication is enough for these functions, so the tests run without a display.
QTEST_GUILESS_MAIN(TestNumEditRules)
#include "tst_numeditrules.moc"
