// The error form and the accounting inconsistency list, on SQLite (tst_errorform) and on PostgreSQL
// (tst_errorform_pg).
#include "core/Errors.h"
#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "report/Document.h"
#include "report/Report.h"
#include "session/ExceptionHook.h"
#include "session/FormatSettings.h"
#include "session/U_KORVA.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"
#include "support/ModalDriver.h"
#include "support/ScratchSession.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using korva::test::onModal;

} // namespace

// The tests share one TF_Erro form and one session, so state can leak between them. A test that
// puts rows into the inconsistency table must end with it empty, either through the accounting
// branch of Translate or by its own DELETE, because later tests count the whole table.
class ErrorFormCases : public QObject, korva::test::ScratchSession {
    Q_OBJECT
private:
    // Built with a reference to the session, so it is created after openScratch and released
    // before closeScratch.
    std::unique_ptr<TF_Erro> form;
    // SQL texts seen by the session's statement hook, in order of arrival. init() empties the
    // list, so ran() looks only at the current test or data row.
    QStringList statements;

    // Builds the call through the dialect, so the same test body serves whichever backend is under
    // test. Only company and description vary; every row registered here shares the key 77, the
    // kind NF and the document 123.
    void registerInconsistency(int company, const QString& description)
    {
        korva::Query q(*session);
        q.setSqlText(session->database().dialect().callProcedureSql(
            QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.registra"), {":e", ":c", ":es", ":d", ":desc"}));
        // Placeholders are listed with a leading colon in the call text but bound by the bare
        // name.
        q.setParamDouble(QStringLiteral("e"), company);
        q.setParamDouble(QStringLiteral("c"), 77);
        q.setParamText(QStringLiteral("es"), QStringLiteral("NF"));
        q.setParamText(QStringLiteral("d"), QStringLiteral("123"));
        q.setParamText(QStringLiteral("desc"), description);
        q.open();
    }

    // Counts with a plain QSqlQuery on the host connection, so the count never appears in
    // `statements`. A failed query gives -1, which cannot be mistaken for an empty table.
    int inconsistencyRows()
    {
        QSqlQuery q(host->db());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabilizacao")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // Matches a fragment in any letter case, so a check holds whether the SQL under test writes
    // its keywords and names in upper or lower case.
    bool ran(const QString& piece) const
    {
        for (const QString& s : statements)
            if (s.contains(piece, Qt::CaseInsensitive))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_TEST_BACKEND();
        // Both passwords are in the environment before the session and the form exist. The message
        // in secretsAreNeverShownNorCopied repeats these two values, so they must be changed in
        // both places.
        qputenv("KORVA_ROLE_PASSWORD", "R0le-Secret");
        qputenv("KORVA_DB_PASSWORD", "Db-Secret-9");
        openScratch(korva::test::testBackend(), QStringLiteral("tst_errorform_host"));
        // The hook captures this fixture. A test that replaces it must install this recording
        // version again, or the later ran() checks find nothing.
        session->setStatementHook([this](const QString& sql) { statements << sql; });
        form = std::make_unique<TF_Erro>(*session);
    }

    void cleanupTestCase()
    {
        form.reset();
        closeScratch();
    }

    // Qt Test calls this before every test function and every data row. The form's own fields are
    // not reset here, so sMensagemTecnica still holds the text of the previous test.
    void init() { statements.clear(); }

    void ordinaryErrorShowsTheTranslatedText_data()
    {
        // The four connection rows expect this one text: however the loss is worded, by the module
        // or by the server, the user gets the same instruction.
        const QString lost =
            QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("friendly");
        QTest::newRow("known pattern") << QStringLiteral("ORA-00001: unique constraint (X.PK) violated")
                                       << QStringLiteral("Registro já cadastrado. Verifique os dados informados.");
        // A blank box told the user nothing: without a friendly text the technical one is shown.
        QTest::newRow("no pattern: the technical text")
            << QStringLiteral("something odd") << QStringLiteral("something odd");
        // The accounting marker is case-sensitive. In lower case it must take the ordinary path,
        // where no pattern matches and the message itself is shown.
        QTest::newRow("marker in lower case is an ordinary error")
            << QStringLiteral("ctb_online falhou") << QStringLiteral("ctb_online falhou");
        // The database layer's own texts and the server's for a connection that closed or was lost.
        QTest::newRow("module: connection closed")
            << QStringLiteral("A conexão com o banco de dados de Data_Base está fechada") << lost;
        // The message spans two lines, yet the memo must hold the friendly sentence alone, with
        // nothing left over from the second line.
        QTest::newRow("server: no connection")
            << QStringLiteral("no connection to the server\nQPSQL: Unable to create query") << lost;
        QTest::newRow("server: terminated")
            << QStringLiteral("FATAL:  terminating connection due to administrator command") << lost;
        QTest::newRow("server: lost while reading")
            << QStringLiteral("could not receive data from server: Connection reset by peer") << lost;
    }

    // Drives Translate through its ordinary branch: the message is looked up, the form opens
    // modally, and Enter accepts it. What is true only while the form is open is captured in the
    // callback and compared afterwards.
    void ordinaryErrorShowsTheTranslatedText()
    {
        QFETCH(QString, message);
        QFETCH(QString, friendly);
        QWidget* shown = nullptr;
        QString memoWhileShown;
        // Armed before Translate is called, because Translate returns only once the modal form has
        // closed; a callback set up later would never get its turn.
        onModal([&](QWidget* modal) {
            shown = modal;
            memoWhileShown = form->Memo1->toPlainText();
            // Enter in the message closes the form.
            form->Memo1->setFocus();
            QTest::keyClick(form->Memo1, Qt::Key_Return);
        });
        // make_exception_ptr wraps the error without throwing it, so Translate receives the same
        // kind of pointer a catch block would get from current_exception.
        form->Translate(nullptr, std::make_exception_ptr(korva::DatabaseError(message)));
        QCOMPARE(shown, form.get());
        QVERIFY(!form->isVisible());
        // Accepted shows that Enter went through the dialog's accept path; closing the window
        // would have given Rejected.
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(memoWhileShown, friendly);
        // The original message is kept even when the memo shows a translation. For the ORA-00001
        // row the memo holds the Portuguese sentence and this field the full Oracle text.
        QCOMPARE(form->sMensagemTecnica, message);
        QVERIFY(ran(QStringLiteral("mensagem_erro")));
        // The two statement checks tell the branches apart: an ordinary error looks up
        // mensagem_erro and must not run the accounting procedure.
        QVERIFY(!ran(QStringLiteral("grava_inconsistencia")));
    }

    void copiedTextHoldsBannersFriendlyAndTechnicalText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The copy is the first banner, the shown text, two blank lines, the second banner and the
        // technical text, each part ended by CR LF. The blank lines belong to the expected value,
        // since the comparison is exact.
        QTest::newRow("known pattern") << QStringLiteral("ORA-00001: unique constraint")
                                       << QStringLiteral("****** Mensagem Exibida ******\r\n"
                                                         "Registro já cadastrado. Verifique os dados informados.\r\n"
                                                         "\r\n"
                                                         "\r\n"
                                                         "****** Mensagem Técnica ******\r\n"
                                                         "ORA-00001: unique constraint\r\n");
        // The memo shows the technical text, and the copy holds what it showed (that part was empty).
        QTest::newRow("no pattern: the technical text shown") << QStringLiteral("something odd")
                                                              << QStringLiteral("****** Mensagem Exibida ******\r\n"
                                                                                "something odd\r\n"
                                                                                "\r\n"
                                                                                "\r\n"
                                                                                "****** Mensagem Técnica ******\r\n"
                                                                                "something odd\r\n");
        // The two halves treat line breaks differently. The shown part is written line by line, so
        // both lines end in CR LF, while the technical part keeps the lone LF that the message
        // came with.
        QTest::newRow("technical text of two lines, each line as the memo shows it")
            << QStringLiteral("linha um\nlinha dois")
            << QStringLiteral("****** Mensagem Exibida ******\r\n"
                              "linha um\r\n"
                              "linha dois\r\n"
                              "\r\n"
                              "\r\n"
                              "****** Mensagem Técnica ******\r\n"
                              "linha um\nlinha dois\r\n");
    }

    void copiedTextHoldsBannersFriendlyAndTechnicalText()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        onModal([&](QWidget* modal) { modal->close(); });
        form->Translate(nullptr, std::make_exception_ptr(korva::DatabaseError(message)));
        // Triggered after the form has closed, so the copy must be built from what the form still
        // holds and not depend on its being visible.
        form->Copiarinformaestcnicas1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void secretsAreNeverShownNorCopied()
    {
        // One message carries four shapes of password: a key=value pair, an unquoted role
        // password, an SQL literal with a doubled quote, and the user part of a URL. The first two
        // also match the configured passwords.
        const QString message = QStringLiteral(
            "connection failed: password=Db-Secret-9 host=x; SET ROLE KORVA_USER IDENTIFIED BY R0le-Secret; "
            "ALTER ROLE a PASSWORD 'it''s'; url postgresql://korva:urlpass@db:5432/erp");
        QString memoWhileShown;
        onModal([&](QWidget* modal) {
            memoWhileShown = form->Memo1->toPlainText();
            modal->close();
        });
        form->Translate(nullptr, std::make_exception_ptr(korva::DatabaseError(message)));
        form->Copiarinformaestcnicas1->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        // Each secret is looked for in every place the text can reach: the stored technical
        // message, the clipboard, the memo while it was open, and the SQL sent during the lookup.
        for (const QString& secret : {QStringLiteral("Db-Secret-9"), QStringLiteral("R0le-Secret"),
                                      QStringLiteral("it''s"), QStringLiteral("urlpass")}) {
            QVERIFY2(!form->sMensagemTecnica.contains(secret), qPrintable(secret));
            QVERIFY2(!copied.contains(secret), qPrintable(secret));
            QVERIFY2(!memoWhileShown.contains(secret), qPrintable(secret));
            for (const QString& s : statements)
                QVERIFY2(!s.contains(secret), qPrintable(secret));
        }
        // Masking must leave the rest readable. Here user, host, port and database survive and
        // only the password turns into asterisks, so the message still helps to find the cause.
        QVERIFY(form->sMensagemTecnica.contains(QStringLiteral("postgresql://korva:****@db:5432/erp")));
        QVERIFY(form->sMensagemTecnica.contains(QStringLiteral("connection failed: password=****")));
    }

    void accountingErrorListsRecordsAndClearsThem()
    {
        // A sentinel value: the accounting branch must leave the technical message alone, so the
        // same word has to be there after Translate.
        form->sMensagemTecnica = QStringLiteral("kept");
        registerInconsistency(1, QStringLiteral("Conta contábil inexistente"));
        registerInconsistency(2, QStringLiteral("Centro de custo inválido"));

        // A QPointer becomes null when its object is destroyed, which lets the end of the test
        // prove that the list was freed. The counters start at -1, so a callback that never ran
        // cannot pass.
        QPointer<TF_ProcessarContabilizacaoInconsistencia> list;
        int gridRows = -1;
        int tableRowsWhileShown = -1;
        QString footer;
        onModal([&](QWidget* modal) {
            // The cast gives null if some other window opened. The close below stays outside the
            // condition, so Translate can return in that case too and the test fails on its checks
            // instead of hanging.
            list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(modal);
            if (list) {
                gridRows = list->cxGrid1->model()->rowCount();
                footer = list->cxGrid1Footer->text();
                tableRowsWhileShown = inconsistencyRows();
            }
            modal->close();
        });
        // The marker anywhere in the text selects the accounting branch.
        form->Translate(nullptr,
                        std::make_exception_ptr(korva::DatabaseError(QStringLiteral("ORA-20000: erro CTB_ONLINE"))));
        QVERIFY(list);
        QCOMPARE(gridRows, 2);
        // Two rows while the list is open and none after Translate returns: the table is emptied
        // after the list is done with, not before it is shown.
        QCOMPARE(tableRowsWhileShown, 2);
        QCOMPARE(footer, QStringLiteral("Total:2"));
        QCOMPARE(inconsistencyRows(), 0);
        QCOMPARE(form->sMensagemTecnica, QStringLiteral("kept"));
        QVERIFY(!ran(QStringLiteral("mensagem_erro")));
        // Objects released with deleteLater are destroyed only when the event loop handles the
        // request. Sending those events by hand makes the destruction happen now, so the next
        // check can see it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!list);
    }

    void accountingErrorWithoutRecordsShowsNothingAndStillCleansUp()
    {
        bool anyWindow = false;
        // No window is expected, so this watcher normally never fires and stays pending. If one
        // does appear, it is closed, which keeps the test from blocking inside Translate.
        QPointer<korva::test::ModalDriver> watcher = onModal([&](QWidget* modal) {
            anyWindow = true;
            modal->close();
        });
        form->Translate(nullptr, std::make_exception_ptr(korva::DatabaseError(QStringLiteral("CTB_ONLINE"))));
        QTest::qWait(150); // longer than the watcher's polling interval
        delete watcher;    // it must not outlive this test
        QVERIFY(!anyWindow);
        // With nothing to list, the recording procedure, the reset procedure and the DELETE must
        // all still run; only the window is left out.
        QVERIFY(ran(QStringLiteral("grava_inconsistencia")));
        QVERIFY(ran(QStringLiteral("zera_inconsistencia")));
        QVERIFY(ran(QStringLiteral("delete from korva_fis.inconsistencia_contabilizacao")));
    }

    void accountingListFailureStillCleansUp()
    {
        registerInconsistency(1, QStringLiteral("x"));
        // A list whose statement fails after the recording block has run.
        session->setStatementHook([this](const QString& sql) {
            statements << sql;
            // This fragment singles out the list's own SELECT. The statement is recorded before
            // the throw, and all others pass, so the cleanup that follows can still reach the
            // database.
            if (sql.contains(QStringLiteral("substr(i.descricao_erro")))
                throw korva::DatabaseError(QStringLiteral("list failed"));
        });
        QString failure;
        // The list's error is expected to leave Translate after the cleanup. It is caught here so
        // that the hook can be put back; if nothing is thrown, `failure` stays empty and the
        // comparison fails.
        try {
            form->Translate(nullptr, std::make_exception_ptr(korva::DatabaseError(QStringLiteral("x CTB_ONLINE"))));
        } catch (const korva::Error& e) {
            failure = e.message();
        }
        // Put back before the first check, because a failing QCOMPARE returns from the test at
        // once and would leave the throwing hook in place for the tests that follow.
        session->setStatementHook([this](const QString& sql) { statements << sql; });
        QCOMPARE(failure, QStringLiteral("list failed"));
        QVERIFY(ran(QStringLiteral("zera_inconsistencia")));
        QCOMPARE(inconsistencyRows(), 0);
    }

    // Enter in the list's grid moved the current cell one column to the right on every press, until
    // "Empresa" scrolled out of sight; the key reaches the grid and the cell stays.
    void enterInTheListLeavesTheCurrentCell()
    {
        host->exec(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao "
                                  "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                  "VALUES (1, '2026-03-07 10:20:30', 77, 'NF', '123', 'Conta inexistente'), "
                                  "(2, '2026-03-07 10:20:31', 78, 'NF', '124', 'Centro de custo inválido')"));
        // Runs on every way out, including the early return of a failed check. Being declared
        // before the list, it is destroyed after it, so the rows go once the list is gone.
        const auto emptyTable =
            qScopeGuard([this] { host->exec(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao")); });
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> list(
            TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>(*session));
        list->resize(400, 300); // narrower than its columns: a moving cell would scroll the grid
        list->show();
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        QTableView* grid = list->cxGrid1;
        grid->setFocus();
        // logicalIndex(0) turns the leftmost position on screen into a model column, so the start
        // cell is the first visible one even if the header has been rearranged.
        const QModelIndex start = grid->model()->index(0, grid->horizontalHeader()->logicalIndex(0));
        grid->setCurrentIndex(start);
        QCOMPARE(grid->model()->headerData(start.column(), Qt::Horizontal).toString(), QStringLiteral("Empresa"));
        for (int press = 0; press < 8; ++press)
            QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), start);
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    }

    // The list and its report showed "2026-03-07 10:20:30": the embedded database keeps the date as
    // text, and the report wrote date-times as ISO text on both backends.
    void inconsistencyDatesShowInTheShortDateFormat()
    {
        host->exec(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao "
                                  "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                  "VALUES (1, '2026-03-07 10:20:30', 77, 'NF', '123', 'Conta inexistente')"));
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> list(
            TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>(*session));
        const QString expected = QStringLiteral("07/03/2026 10:20:30");
        QAbstractItemModel* grid = list->cxGrid1->model();
        QString cell;
        // The column is found by its heading, so reordering the list's columns does not break the
        // test. If no heading matches, `cell` stays empty and the comparison fails.
        for (int column = 0; column < grid->columnCount(); ++column)
            if (grid->headerData(column, Qt::Horizontal).toString() == QLatin1String("Data"))
                cell = grid->index(0, column).data().toString();
        QCOMPARE(cell, expected);
        list->sEmpresaContabil = QStringLiteral("FRIGORIFICO TESTE");
        auto doc = list->Relatorio->generate();
        const QString page = doc->textLines(0).join(QLatin1Char('\n'));
        QVERIFY2(page.contains(expected), qPrintable(page));
        host->exec(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao"));
    }

    void reportHeaderShowsCompanyAndPeriod()
    {
        // The description has 80 characters: 16 of opening text, 60 letters x without a break, and
        // a 4-character ending. Finding the ending on the page proves that the text was not cut
        // off.
        registerInconsistency(
            1, QStringLiteral("Descrição longa ") + QString(60, QLatin1Char('x')) + QStringLiteral(" fim"));
        {
            // The list is created directly here, without Translate, so the test runs the recording
            // procedure itself before the list is built.
            korva::Query q(*session);
            q.setSqlText(session->database().dialect().callProcedureSql(
                QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia")));
            q.open();
        }
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> list(
            TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>(*session));
        // A period of one day is still written with both dates, not shortened to one.
        QCOMPARE(list->periodText(QDate(2026, 3, 7), QDate(2026, 3, 7)), QStringLiteral("07/03/2026 a 07/03/2026"));
        // Today's date is taken through the session's DataHoraServidor and not from the local
        // clock, so a server in another time zone does not break the comparison.
        const QString today = session->formats().formatDate(korva::DataHoraServidor(*session).date());
        QCOMPARE(list->sPeriodoContabil, today + QStringLiteral(" a ") + today);
        list->sEmpresaContabil = QStringLiteral("FRIGORIFICO TESTE");
        auto doc = list->Relatorio->generate();
        // With a single page, textLines(0) covers the whole report, and the searches below miss
        // nothing.
        QCOMPARE(doc->pageCount(), 1);
        const QString page = doc->textLines(0).join(QLatin1Char('\n'));
        QVERIFY2(page.contains(QStringLiteral("Relação Inconsistências Contabilização")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("FRIGORIFICO TESTE")), qPrintable(page));
        QVERIFY2(page.contains(today + QStringLiteral(" a ") + today), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Korva - Sistemas Corporativos - RB")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral(" fim")), qPrintable(page)); // the whole description, wrapped
        host->exec(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao"));
    }
};

// Supplies a main with a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(ErrorFormCases)
#include "tst_errorform.moc"
