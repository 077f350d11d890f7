// Report form base TF_Print_Form5: the one-action guard, the Enter key, Esc and Alt accelerators,
// and the form texts in the three languages.
#include "reporting/TF_Print_Form5.h"
#include "reporting/Translations.h"
#include "core/Errors.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
// A derived report screen as the contract asks: B_VisualizaClick overridden, B_Imprime bound to it.
class ReportScreen : public TF_Print_Form5 {
public:
    // The fields are placed by hand at fixed positions, with no layout, and the form owns them as
    // their parent.
    explicit ReportScreen(korva::Session& session)
        : TF_Print_Form5(session)
    {
        // From here both buttons end in B_VisualizaClick, which tells them apart by Sender.
        bindImprimeToVisualiza();
        setWindowTitle(QStringLiteral("Endereçamento de Produtos"));
        edit1 = new QLineEdit(this);
        edit1->setGeometry(10, 50, 100, 20);
        edit2 = new QLineEdit(this);
        edit2->setGeometry(10, 80, 100, 20);
        // Only edit1 is watched, so "exit" in the log always means that edit1 lost the focus.
        edit1->installEventFilter(this);
    }
    // Observes only: the event goes on to the base and the base's answer is returned, so the
    // base's own key handling stays as it was.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit1 && event->type() == QEvent::FocusOut)
            log << QStringLiteral("exit");
        return TF_Print_Form5::eventFilter(watched, event);
    }
    void B_VisualizaClick(QObject* Sender) override
    {
        // The entry is logged after the base call and before onRun, so a run that throws from
        // onRun still leaves its "print" or "preview" in the log.
        TF_Print_Form5::B_VisualizaClick(Sender);
        log << (Sender == B_Imprime ? QStringLiteral("print") : QStringLiteral("preview"));
        // Calling an empty std::function would throw std::bad_function_call, which the handler
        // would then count as a failure of the run.
        if (onRun)
            onRun();
    }
    QLineEdit* edit1;
    QLineEdit* edit2;
    QStringList log;
    // Stands for the report's work. It runs inside the click, and what it throws leaves
    // B_VisualizaClick.
    std::function<void()> onRun;
};
} // namespace

// One session serves all the tests, so a language set in one test is still active in the next. Qt
// Test runs the slots in the order they are declared.
class PrintForm5Test : public QObject {
    Q_OBJECT
    korva::Session session;
    // Messages of the failures that reached the exception handler; init() empties it before each
    // test.
    QStringList hook;

private slots:
    void initTestCase()
    {
        // The handler captures this, so cleanupTestCase() removes it before the test object goes
        // away.
        korva::setExceptionHandler([this](std::exception_ptr e) { hook << korva::exceptionMessage(e); });
    }
    void cleanupTestCase() { korva::clearExceptionHandler(); }
    void init() { hook.clear(); }

    // A second click while the first runs is silent; the flag comes back also after a failure, and
    // the failure reaches the module's handler. The focused field's exit runs before the report.
    void guard()
    {
        ReportScreen form(session);
        form.show();
        // A field gets the keyboard focus only in an active window, and without it no "exit" would
        // be logged.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edit1->setFocus();
        QTRY_VERIFY(form.edit1->hasFocus());

        bool flagWhileRunning = false;
        // Both nested clicks must be refused. If one were accepted it would run this same lambda
        // again, and so on without end.
        form.onRun = [&] {
            flagWhileRunning = form.botaoClicado();
            form.B_Imprime->click(); // re-entrant: refused
            form.B_Visualiza->click();
        };
        // click() does not move the focus by itself as a mouse press can, so the "exit" entry
        // shows that the form takes the focus off edit1 before the report runs.
        form.B_Visualiza->click();
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(form.log, (QStringList{QStringLiteral("exit"), QStringLiteral("preview")}));
        QVERIFY(flagWhileRunning);
        QVERIFY(!form.botaoClicado());
        QVERIFY(hook.isEmpty());

        form.onRun = [] { throw korva::DatabaseError(QStringLiteral("ORA-00942: falhou")); };
        form.B_Imprime->click();
        QCOMPARE(hook, QStringList{QStringLiteral("ORA-00942: falhou")});
        QVERIFY(!form.botaoClicado());
        form.onRun = nullptr;
        form.B_Imprime->click();
        QCOMPARE(form.log.last(), QStringLiteral("print"));
        // Two entries: the run that failed, logged before it threw, and the one just made.
        QCOMPARE(form.log.count(QStringLiteral("print")), 2);
    }

    void baseAloneDoesNothing()
    {
        TF_Print_Form5 form(session);
        form.B_Visualiza->click();
        form.B_Imprime->click();
        QVERIFY(hook.isEmpty());
        QVERIFY(!form.botaoClicado());
        // isHidden() is true only for a button hidden explicitly. The form is never shown here, so
        // isVisible() would be false for every button and prove nothing.
        QVERIFY(form.B_Exportar->isHidden());
        QVERIFY(form.B_Envia->isHidden());
    }

    // Enter: next field in a single-line edit (swallowed), next column wrapping in a grid, a line
    // break in a multi-line box.
    void enterKey()
    {
        ReportScreen form(session);
        auto* memo = new QPlainTextEdit(&form);
        memo->setGeometry(150, 50, 100, 60);
        auto* grid = new QTableView(&form);
        grid->setGeometry(150, 120, 200, 70);
        // The view does not own the model. The model is destroyed before the form, which Qt's
        // views allow for.
        QStandardItemModel model(2, 3);
        grid->setModel(&model);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        bool returnReached = false;
        // returnPressed would fire if the key got as far as the line edit, so the flag staying
        // false shows that it was swallowed.
        connect(form.edit1, &QLineEdit::returnPressed, this, [&] { returnReached = true; });
        form.edit1->setFocus();
        QTest::keyClick(form.edit1, Qt::Key_Return);
        QTRY_VERIFY(form.edit2->hasFocus());
        QVERIFY(!returnReached);

        grid->setFocus();
        // Starts in the middle of three columns: Return goes from 1 to 2, the last, and the
        // keypad's Enter then wraps to column 0 of the same row 1.
        grid->setCurrentIndex(model.index(1, 1));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex().column(), 2);
        QTest::keyClick(grid, Qt::Key_Enter);
        QCOMPARE(grid->currentIndex(), model.index(1, 0));

        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("a"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("b"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("a\nb"));
        QVERIFY(memo->hasFocus());
    }

    // Esc does not close; the hidden buttons' accelerators do nothing; Alt+S closes.
    void closeKeys()
    {
        ReportScreen form(session);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edit1->setFocus();
        QTest::keyClick(form.edit1, Qt::Key_Escape);
        // Gives a close that was only queued the time to happen before the check.
        QTest::qWait(50);
        QVERIFY(form.isVisible());
        QTest::keyClick(form.edit1, Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(form.edit1, Qt::Key_E, Qt::AltModifier);
        // A button pressed by its accelerator emits its click after a short animation of about 100
        // ms, so a shorter wait could miss a wrong reaction.
        QTest::qWait(250);
        QVERIFY(form.isVisible());
        // An empty log also shows that edit1 never lost the focus.
        QVERIFY(form.log.isEmpty());
        QTest::keyClick(form.edit1, Qt::Key_V, Qt::AltModifier);
        QTRY_COMPARE(form.log, (QStringList{QStringLiteral("exit"), QStringLiteral("preview")}));
        QTest::keyClick(form.edit1, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!form.isVisible());
    }

    // The session's dispatcher switches the toolbar texts; a derived screen's caption stays.
    void languages()
    {
        TF_Print_Form5 base(session);
        ReportScreen derived(session);
        korva::LanguageDispatcher* dispatcher = &session.languageDispatcher();

        // The numbers are 1 for Portuguese, 2 for Spanish and 3 for English, as the expected texts
        // show.
        dispatcher->setActiveLanguage(2);
        QCOMPARE(base.windowTitle(), QStringLiteral("Reporte"));
        QCOMPARE(base.B_Visualiza->text(), QStringLiteral("&Ver"));
        QCOMPARE(base.B_Sair->text(), QStringLiteral("&Salir"));
        QCOMPARE(base.B_Imprime->toolTip(), QStringLiteral("Imprimir el informe"));
        QCOMPARE(base.B_Exportar->text(), QStringLiteral("E&xportar"));
        QCOMPARE(derived.B_Sair->toolTip(), QStringLiteral("Cierre la ventana"));
        QCOMPARE(derived.windowTitle(), QStringLiteral("Endereçamento de Produtos"));

        dispatcher->setActiveLanguage(3);
        QCOMPARE(base.windowTitle(), QStringLiteral("Report"));
        QCOMPARE(base.B_Imprime->text(), QStringLiteral("&Print"));
        QCOMPARE(base.B_Sair->text(), QStringLiteral("E&xit"));
        QCOMPARE(base.B_Envia->toolTip(), QStringLiteral("Send E-mail"));
        QCOMPARE(base.B_Visualiza->toolTip(), QStringLiteral("View the report on video"));

        QCOMPARE(korva::translatedButtonText(QMessageBox::Ignore, session.language()), QStringLiteral("&Ignore"));
        dispatcher->setActiveLanguage(2);
        QCOMPARE(korva::translatedButtonText(QMessageBox::Ignore, session.language()), QStringLiteral("&Pasar por alto"));
        // Also leaves the shared session in Portuguese for the tests that follow.
        dispatcher->setActiveLanguage(1);
        QCOMPARE(base.B_Sair->text(), QStringLiteral("&Sair"));
        QCOMPARE(base.B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));
        QCOMPARE(derived.windowTitle(), QStringLiteral("Endereçamento de Produtos"));
    }

    // The report screens opened at 45,100 instead of centred: owned by the module's hidden window, they
    // open centred on the screen.
    void opensCentredOnTheScreen()
    {
        QWidget owner;
        owner.setAttribute(Qt::WA_DontShowOnScreen);
        owner.setGeometry(0, 0, 640, 480);
        // Declared after owner, so it is destroyed first; in the other order the owner would
        // delete a form that lives on the stack.
        TF_Print_Form5 form(session, &owner);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Centring on the owner would fail here: its centre is near 320,240, while that of a 1920
        // by 1080 screen is near 960,540. The 3 pixels, summed over both axes, leave room for
        // rounding when odd sizes are halved.
        QVERIFY2((form.frameGeometry().center() - centre).manhattanLength() <= 3,
                 qPrintable(QStringLiteral("%1,%2").arg(form.x()).arg(form.y())));
    }

    void messageBoxTexts()
    {
        // button() returns null for a button the box does not have, so each one checked below must
        // be listed here.
        QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("x"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        korva::translateMessageBox(box, korva::MessageCaption::Warning, korva::LanguageSpanish);
        QCOMPARE(box.windowTitle(), QStringLiteral("Advertencia"));
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sí"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
        // The same box is translated a second time, so the Spanish texts must be replaced. In
        // Portuguese the caption and the No button are expected in English.
        korva::translateMessageBox(box, korva::MessageCaption::Information, korva::LanguagePortuguese);
        QCOMPARE(box.windowTitle(), QStringLiteral("Information"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&No"));
        QCOMPARE(korva::translatedButtonText(QMessageBox::NoToAll, korva::LanguageSpanish), QStringLiteral("N&o a todo"));
        QCOMPARE(korva::translatedCaption(korva::MessageCaption::Confirm, session.language()), QStringLiteral("Confirm"));
        QCOMPARE(korva::translatedAllButtonText(korva::LanguageSpanish), QStringLiteral("&Todo"));
    }
};

// Creates the QApplication that widgets need. The moc include below is required because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(PrintForm5Test)
#include "tst_printform5.moc"
