// Report form base TF_Print_Form5: the one-action guard, the Enter key, Esc and Alt accelerators,
// and the form texts in the three languages.
#include "controls/Translations.h"
#include "core/Errors.h"
#include "forms/TF_Print_Form5.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <tuple>

namespace {
// A caption as the button draws it: "&&" is an ampersand, a single "&" only underlines the next letter.
QString shownCaption(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// A derived report screen as the contract asks: B_VisualizaClick overridden, B_Imprime bound to it.
class ReportScreen : public TF_Print_Form5 {
public:
    explicit ReportScreen(korva::Session& session) : TF_Print_Form5(session)
    {
        bindImprimeToVisualiza();
        setWindowTitle(QStringLiteral("Endereçamento de Produtos"));
        edit1 = new QLineEdit(this);
        edit1->setGeometry(10, 50, 100, 20);
        edit2 = new QLineEdit(this);
        edit2->setGeometry(10, 80, 100, 20);
        edit1->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit1 && event->type() == QEvent::FocusOut)
            log << QStringLiteral("exit");
        return TF_Print_Form5::eventFilter(watched, event);
    }
    void B_VisualizaClick(QObject* Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        log << (Sender == B_Imprime ? QStringLiteral("print") : QStringLiteral("preview"));
        if (onRun)
            onRun();
    }
    QLineEdit* edit1;
    QLineEdit* edit2;
    QStringList log;
    std::function<void()> onRun;
};
} // namespace

class PrintForm5Test : public QObject {
    Q_OBJECT
    korva::Session session;
    QStringList hook;

private slots:
    void initTestCase()
    {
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
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edit1->setFocus();
        QTRY_VERIFY(form.edit1->hasFocus());

        bool flagWhileRunning = false;
        form.onRun = [&] {
            flagWhileRunning = form.botaoClicado();
            form.B_Imprime->click(); // re-entrant: refused
            form.B_Visualiza->click();
        };
        form.B_Visualiza->click();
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
        QCOMPARE(form.log.count(QStringLiteral("print")), 2);
    }

    void baseAloneDoesNothing()
    {
        TF_Print_Form5 form(session);
        form.B_Visualiza->click();
        form.B_Imprime->click();
        QVERIFY(hook.isEmpty());
        QVERIFY(!form.botaoClicado());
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
        QStandardItemModel model(2, 3);
        grid->setModel(&model);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        bool returnReached = false;
        connect(form.edit1, &QLineEdit::returnPressed, this, [&] { returnReached = true; });
        form.edit1->setFocus();
        QTest::keyClick(form.edit1, Qt::Key_Return);
        QTRY_VERIFY(form.edit2->hasFocus());
        QVERIFY(!returnReached);

        grid->setFocus();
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
        QTest::qWait(50);
        QVERIFY(form.isVisible());
        QTest::keyClick(form.edit1, Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(form.edit1, Qt::Key_E, Qt::AltModifier);
        QTest::qWait(250);
        QVERIFY(form.isVisible());
        QVERIFY(form.log.isEmpty());
        QTest::keyClick(form.edit1, Qt::Key_V, Qt::AltModifier);
        QTRY_COMPARE(form.log, (QStringList{QStringLiteral("exit"), QStringLiteral("preview")}));
        QTest::keyClick(form.edit1, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!form.isVisible());
    }

    // What the user reads after the session language is switched through the session's dispatcher:
    // the window caption, each toolbar button's caption with its underlined letter (the Alt key that
    // presses it) and its hint. Exportar keeps its Portuguese texts; a derived screen keeps its caption.
    void toolbarTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("control"); // "" for the window
        QTest::addColumn<QString>("caption"); // as shown, the underline marker taken out
        QTest::addColumn<QString>("accelerator");
        QTest::addColumn<QString>("hint");
        QTest::newRow("pt window") << 1 << ""
                                   << "Relatorio"
                                   << ""
                                   << "";
        QTest::newRow("pt Visualiza") << 1 << "B_Visualiza"
                                      << "Visualiza"
                                      << "Alt+V"
                                      << "Exibir o relatório em vídeo";
        QTest::newRow("pt Sair") << 1 << "B_Sair"
                                 << "Sair"
                                 << "Alt+S"
                                 << "Fechar a janela";
        QTest::newRow("es window") << 2 << ""
                                   << "Reporte"
                                   << ""
                                   << "";
        QTest::newRow("es Visualiza") << 2 << "B_Visualiza"
                                      << "Ver"
                                      << "Alt+V"
                                      << "Vea el informe en video";
        QTest::newRow("es Imprime") << 2 << "B_Imprime"
                                    << "Imprime"
                                    << "Alt+I"
                                    << "Imprimir el informe";
        QTest::newRow("es Sair") << 2 << "B_Sair"
                                 << "Salir"
                                 << "Alt+S"
                                 << "Cierre la ventana";
        QTest::newRow("es Exportar") << 2 << "B_Exportar"
                                     << "Exportar"
                                     << "Alt+X"
                                     << "Exportar";
        QTest::newRow("en window") << 3 << ""
                                   << "Report"
                                   << ""
                                   << "";
        QTest::newRow("en Visualiza") << 3 << "B_Visualiza"
                                      << "View"
                                      << "Alt+V"
                                      << "View the report on video";
        QTest::newRow("en Imprime") << 3 << "B_Imprime"
                                    << "Print"
                                    << "Alt+P"
                                    << "Print the report";
        QTest::newRow("en Envia") << 3 << "B_Envia"
                                  << "Send"
                                  << "Alt+S"
                                  << "Send E-mail";
        QTest::newRow("en Sair") << 3 << "B_Sair"
                                 << "Exit"
                                 << "Alt+X"
                                 << "Close the window";
    }

    void toolbarTexts()
    {
        QFETCH(int, language);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QString, accelerator);
        QFETCH(QString, hint);
        TF_Print_Form5 base(session);
        ReportScreen derived(session);
        base.show();
        QVERIFY(QTest::qWaitForWindowExposed(&base));
        // From another language, so that every row also shows the texts coming back.
        session.languageDispatcher().setLanguage(korva::languageFromNumber(language == 3 ? 2 : 3));
        session.languageDispatcher().setLanguage(korva::languageFromNumber(language));

        QCOMPARE(derived.windowTitle(), QStringLiteral("Endereçamento de Produtos"));
        if (control.isEmpty()) {
            QCOMPARE(base.windowTitle(), caption);
            return;
        }
        auto* button = base.findChild<QToolButton*>(control);
        QVERIFY(button);
        QCOMPARE(shownCaption(button->text()), caption);
        QCOMPARE(QKeySequence::mnemonic(button->text()).toString(), accelerator);
        QCOMPARE(button->toolTip(), hint);
        if (button->isVisible()) // the whole caption fits on the button
            QVERIFY2(button->fontMetrics().horizontalAdvance(caption) <= button->contentsRect().width(),
                     qPrintable(caption));
    }

    // The underlined letters press the visible buttons in every language: Alt+V previews in each, Alt+P
    // prints only in English and Alt+I only in the others; in English Alt+X closes while Alt+S belongs
    // to the hidden Send button and does nothing.
    void acceleratorKeys_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect"); // "preview", "print", "closed" or "" for nothing
        QTest::newRow("pt Alt+I") << 1 << int(Qt::Key_I) << "print";
        QTest::newRow("pt Alt+P") << 1 << int(Qt::Key_P) << "";
        QTest::newRow("es Alt+V") << 2 << int(Qt::Key_V) << "preview";
        QTest::newRow("es Alt+S") << 2 << int(Qt::Key_S) << "closed";
        QTest::newRow("en Alt+V") << 3 << int(Qt::Key_V) << "preview";
        QTest::newRow("en Alt+P") << 3 << int(Qt::Key_P) << "print";
        QTest::newRow("en Alt+I") << 3 << int(Qt::Key_I) << "";
        QTest::newRow("en Alt+X") << 3 << int(Qt::Key_X) << "closed";
        QTest::newRow("en Alt+S") << 3 << int(Qt::Key_S) << "";
    }

    void acceleratorKeys()
    {
        QFETCH(int, language);
        QFETCH(int, key);
        QFETCH(QString, effect);
        ReportScreen form(session);
        session.languageDispatcher().setLanguage(korva::languageFromNumber(language));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edit2->setFocus();
        QTRY_VERIFY(form.edit2->hasFocus());
        form.log.clear(); // edit1 was left
        QTest::keyClick(form.edit2, Qt::Key(key), Qt::AltModifier);
        if (effect == QLatin1String("closed")) {
            QTRY_VERIFY(!form.isVisible());
        } else if (!effect.isEmpty()) {
            QTRY_COMPARE(form.log, QStringList{effect});
        } else {
            QTest::qWait(250);
            QVERIFY(form.isVisible());
            QCOMPARE(form.log, QStringList());
        }
        QCOMPARE(hook, QStringList());
    }

    // The module's message boxes take the texts of the active language, as the screens build them.
    void messageBoxInTheActiveLanguage()
    {
        TF_Print_Form5 form(session);
        korva::LanguageDispatcher* dispatcher = &session.languageDispatcher();
        for (const auto& [language, title, ignore] :
             {std::tuple{3, "Warning", "&Ignore"}, std::tuple{2, "Advertencia", "&Pasar por alto"},
              std::tuple{1, "Warning", "&Ignore"}}) {
            dispatcher->setLanguage(korva::languageFromNumber(language));
            QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("x"),
                            QMessageBox::Ok | QMessageBox::Ignore);
            korva::translateMessageBox(box, korva::MessageCaption::Warning, form.siLang_F_Print_Form5->language());
            QCOMPARE(box.windowTitle(), QString::fromUtf8(title));
            QCOMPARE(box.button(QMessageBox::Ignore)->text(), QString::fromUtf8(ignore));
        }
    }

    // The report screens opened at 45,100 instead of centred: owned by the module's hidden window, they
    // open centred on the screen.
    void opensCentredOnTheScreen()
    {
        QWidget owner;
        owner.setAttribute(Qt::WA_DontShowOnScreen);
        owner.setGeometry(0, 0, 640, 480);
        TF_Print_Form5 form(session, &owner);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2((form.frameGeometry().center() - centre).manhattanLength() <= 3,
                 qPrintable(QStringLiteral("%1,%2").arg(form.x()).arg(form.y())));
    }

    void messageBoxTexts()
    {
        QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("x"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        korva::translateMessageBox(box, korva::MessageCaption::Warning, korva::Language::Spanish);
        QCOMPARE(box.windowTitle(), QStringLiteral("Advertencia"));
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sí"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
        korva::translateMessageBox(box, korva::MessageCaption::Information, korva::Language::Portuguese);
        QCOMPARE(box.windowTitle(), QStringLiteral("Information"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&No"));
        QCOMPARE(korva::translatedButtonText(QMessageBox::NoToAll, korva::Language::Spanish),
                 QStringLiteral("N&o a todo"));
        QCOMPARE(korva::translatedCaption(korva::MessageCaption::Confirm, session.language()),
                 QStringLiteral("Confirm"));
        QCOMPARE(korva::translatedAllButtonText(korva::Language::Spanish), QStringLiteral("&Todo"));
    }
};

QTEST_MAIN(PrintForm5Test)
#include "tst_printform5.moc"
