/*
 * Drives a real TNumEdit in a shown window, next to a plain QLineEdit that gives the focus
 * somewhere else to go. init() builds a fresh window before each test and leaves the focus on the
 * plain field, so each test starts with the numeric field unfocused. The tests then move the
 * focus, click or send keys, and read back text, selection, signals or pixels. The expected
 * strings use the comma for decimals and the full stop for thousands.
 */
#include "controls/TNumEdit.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// The real widget under the Brazilian locale: focus entry, click selection, the range check at focus
// exit and the unfocused display.
class TestNumEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Both fields are children of the window, which deletes them; the pointers are valid only
    // between init() and cleanup().
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;

private slots:
    // Runs before the first init(), so the Brazilian default is in place before a field is
    // created.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void init()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new TNumEdit(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        window->resize(240, 90);
        window->show();
        // Keyboard focus is only granted in an active window; without the wait the hasFocus()
        // check below could fail on a slow window system.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        other->setFocus();
        QVERIFY(other->hasFocus());
    }

    void cleanup() { window.reset(); }

    void defaults()
    {
        QCOMPARE(edit->decimals(), 2);
        // alignment() also carries vertical flags, so only the horizontal part is compared.
        QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QVERIFY(edit->showSeparator());
        QCOMPARE(double(edit->value()), 0.0);
        QCOMPARE(edit->unfocusedText(), QStringLiteral("0,00"));
    }

    void focusEntryNormalisesAndSelectsAll()
    {
        // The spy must exist before the focus moves, or the one signal expected here would be
        // missed.
        QSignalSpy entered(edit, &TNumEdit::OnEnter);
        edit->setText(QStringLiteral("12,5"));
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(entered.size(), 1);
        QCOMPARE(edit->text(), QStringLiteral("12,50"));
        QCOMPARE(edit->selectedText(), QStringLiteral("12,50"));
    }

    // The first click both focuses the field and selects everything. The second lands at the same
    // point of a field that already has the focus, so it only places the caret and the selection
    // goes.
    void clickSelectsAllOnlyWhenUnfocused()
    {
        edit->setValue(1234.5);
        const QPoint inside(edit->width() - 12, edit->height() / 2);
        QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), edit->text());
        QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
        QVERIFY(!edit->hasSelectedText());
    }

    void typingFollowsTheKeyRules()
    {
        edit->setFocus(Qt::TabFocusReason);
        // Focus entry has selected the old text, so '1' replaces it. The full stop arrives as the
        // comma, 3 and 4 fill the two decimals, and 5 is refused: "12,34".
        QTest::keyClicks(edit, QStringLiteral("12.345"));
        QCOMPARE(edit->text(), QStringLiteral("12,34"));
        QTest::keyClick(edit, Qt::Key_Home);
        // The minus toggles the sign from any caret position; the caret moves from 0 to 1 with the
        // inserted character.
        QTest::keyClick(edit, Qt::Key_Minus);
        QCOMPARE(edit->text(), QStringLiteral("-12,34"));
        QCOMPARE(edit->cursorPosition(), 1);
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(edit->text(), QStringLiteral("-12,34"));
        // As a double the value goes through QCOMPARE's fuzzy comparison, which tolerates the
        // rounding of 12.34.
        QCOMPARE(double(edit->value()), -12.34);
    }

    void readOnlyIgnoresKeys()
    {
        edit->setValue(15);
        edit->setReadOnly(true);
        edit->setFocus(Qt::TabFocusReason);
        edit->setCursorPosition(1);
        // In a writable field this would give "-15,00".
        QTest::keyClick(edit, Qt::Key_Minus);
        QTest::keyClick(edit, Qt::Key_7);
        QCOMPARE(edit->text(), QStringLiteral("15,00"));
    }

    // A bound itself passes. The last two rows show that 0 and 0 together mean no range, while a 0
    // next to a maximum of 10 is a real lower bound.
    void rangeCheck_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::newRow("below") << 1.0 << 10.0 << "0" << false;
        QTest::newRow("above") << 1.0 << 10.0 << "11" << false;
        QTest::newRow("lower bound inclusive") << 1.0 << 10.0 << "1" << true;
        QTest::newRow("upper bound inclusive") << 1.0 << 10.0 << "10" << true;
        QTest::newRow("no range") << 0.0 << 0.0 << "999" << true;
        QTest::newRow("only max: negative fails") << 0.0 << 10.0 << "-1" << false;
    }
    void rangeCheck()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        edit->setMinValue(minValue);
        edit->setMaxValue(maxValue);
        QSignalSpy exited(edit, &TNumEdit::OnExit);
        QSignalSpy outOfRange(edit, &TNumEdit::OnOutOfRange);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, typed);
        // No events are processed before the checks, so a refused exit has to bring the focus back
        // within this call.
        other->setFocus(Qt::TabFocusReason);

        QCOMPARE(exited.size(), passes ? 1 : 0);
        QCOMPARE(outOfRange.size(), passes ? 0 : 1);
        QCOMPARE(edit->hasFocus(), !passes);
        if (!passes) {
            QCOMPARE(outOfRange.at(0).at(0).value<TNumEdit*>(), edit);
            // The refused text is selected, so the "5" typed next replaces it; 5 lies within the
            // range of each failing row.
            QCOMPARE(edit->selectedText(), edit->text());
            // Leaving again after a correction passes.
            QTest::keyClicks(edit, QStringLiteral("5"));
            other->setFocus(Qt::TabFocusReason);
            QVERIFY(other->hasFocus());
            // Still one in total: the refused exit emitted no OnExit.
            QCOMPARE(exited.size(), 1);
        }
    }

    // Leaving the field changes only what is drawn, not the text.
    void unfocusedDisplay_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("unfocused");
        QTest::newRow("grouped") << 0 << true << "1234"
                                 << "1.234";
        QTest::newRow("ungrouped") << 0 << false << "1234"
                                   << "1234";
        QTest::newRow("grouped decimals") << 2 << true << "1234,00"
                                          << "1.234,00";
    }
    void unfocusedDisplay()
    {
        QFETCH(int, decimals);
        QFETCH(bool, separator);
        QFETCH(QString, focused);
        QFETCH(QString, unfocused);
        edit->setDecimals(decimals);
        edit->setShowSeparator(separator);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("1234"));
        QCOMPARE(edit->text(), QStringLiteral("1234"));
        edit->setFocus(Qt::TabFocusReason);
        // Typing leaves "1234" as it is; only entering the field again brings it to the set
        // decimals, "1234,00" with 2.
        other->setFocus(Qt::TabFocusReason);
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->text(), focused);
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->text(), focused);
        QCOMPARE(edit->unfocusedText(), unfocused);
    }

    // Undo would restore texts that never went through the key rules; its shortcut is left to the
    // window, and the keystroke itself changes nothing.
    void undoIsNotOffered()
    {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("12"));
    }

    // The unfocused display is drawn by the control itself: its pixels must differ from the raw
    // text's once the grouped form differs.
    void paintsTheGroupedForm()
    {
        edit->setDecimals(0);
        edit->setValue(1234567);
        // Keeps the numeric field unfocused, as the grouped form "1.234.567" is drawn only then.
        other->setFocus();
        const QImage grouped = edit->grab().toImage();
        edit->setShowSeparator(false);
        const QImage plain = edit->grab().toImage();
        QVERIFY(grouped != plain);
        // Disabled, the same ungrouped text must be drawn differently.
        edit->setEnabled(false);
        QVERIFY(edit->grab().toImage() != plain);
    }
};

// Widgets need the QApplication this macro creates. The moc include follows because the Q_OBJECT
// class is declared in a .cpp.
QTEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"
