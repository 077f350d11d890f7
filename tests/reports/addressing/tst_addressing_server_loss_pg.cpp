// The PostgreSQL server stops, or the module's connection is ended from another session, while the
// addressing report is being written to PDF and while its preview is open: the user gets a clear
// error naming the lost server, nothing crashes or hangs, an existing target file stays as it was,
// and once the server is back the next render succeeds.
//
// The server is a private throwaway cluster of this test (stopping the suite's shared one would break
// the tests running beside it). It is stopped from inside the report run, just before the second
// detail statement goes out (the first chamber's pages laid out), so the loss always falls in the
// middle of the run.

#include "core/Errors.h"
#include "core/FailureTexts.h"
#include "host/Schema.h"
#include "host/Seeder.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "report/Report.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "reports/addressing/HeadlessRender.h"
#include "reports/addressing/TF_REnderecamentoProduto.h"
#include "session/ExceptionHook.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "session/hostdb/HostDatabase.h"
#include "support/ModalDriver.h"
#include "support/TestDatabases.h"
#include "support/TestSession.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

const QString kHost = QStringLiteral("server_loss_host");

// scripts/pg-cluster on the cluster of this test; what it prints, or nothing when it failed.
std::optional<QString> cluster(const QString& command, const QString& dir)
{
    QProcess p;
    p.start(QStringLiteral(KORVA_SOURCE_DIR "/scripts/pg-cluster"), {command, dir});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("pg-cluster %s failed: %s", qPrintable(command), p.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool isDetailStatement(const QString& sql)
{
    return sql.contains(QLatin1String("X2.DESCRICAO_PRODUTO"));
}

} // namespace

class AddressingServerLossTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_clusterDir;
    QString m_url;
    std::unique_ptr<korva::Session> m_session;

    void halt() { QVERIFY(cluster(QStringLiteral("halt"), m_clusterDir)); }

    static int backendPid(const QSqlDatabase& db)
    {
        QSqlQuery query(db);
        return query.exec(QStringLiteral("SELECT pg_backend_pid()")) && query.next() ? query.value(0).toInt() : 0;
    }

    // Ends the backend `pid` from another session, as an administrator does, and waits until the
    // server has let it go. No events are processed meanwhile: this runs inside the layout.
    static void terminate(const QSqlDatabase& outside, int pid)
    {
        QSqlQuery query(outside);
        QVERIFY(query.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
        for (int waited = 0; waited < 10000; waited += 20) {
            QSqlQuery alive(outside);
            QVERIFY(alive.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid)));
            if (alive.next() && alive.value(0).toInt() == 0)
                return;
            QThread::msleep(20);
        }
        QFAIL("the terminated backend did not end");
    }

    // What a host does once its server is back: opens its connection again and hands it over.
    void reconnect()
    {
        QVERIFY(cluster(QStringLiteral("resume"), m_clusterDir));
        m_session.reset();
        QSqlDatabase host = QSqlDatabase::database(kHost, false);
        host.close();
        QVERIFY(host.open());
        m_session = korva::test::adoptedSession(kHost);
    }

    // A case that failed half-way may have left the server halted and the session on a dead
    // connection: the next case starts from a running server and a fresh hand-over.
    void recoverAfterFailure()
    {
        cluster(QStringLiteral("resume"), m_clusterDir); // refused, harmlessly, when it is running
        m_session.reset();
        QSqlDatabase host = QSqlDatabase::database(kHost, false);
        host.close();
        if (host.open())
            m_session = korva::test::adoptedSession(kHost);
    }

    void renderSucceeds(const QString& pdf)
    {
        renderAddressingReportPdf(*m_session, 0, 0, pdf);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
    }

private slots:
    void cleanup()
    {
        if (QTest::currentTestFailed())
            recoverAfterFailure();
    }
    void initTestCase()
    {
        KORVA_REQUIRE_POSTGRES();
        QVERIFY(m_dir.isValid());
        // Not inside the private temporary folder: the server may run as another user.
        m_clusterDir = QStringLiteral("/tmp/korva-server-loss-%1").arg(QCoreApplication::applicationPid());
        const std::optional<QString> url = cluster(QStringLiteral("start"), m_clusterDir);
        QVERIFY(url);
        m_url = *url;
        QSqlDatabase host = korva::hostdb::openConnection(m_url, kHost);
        korva::hostdb::installSchema(host);
        // Enough for a preview that is still laying out after twenty pages, with the server still
        // sending the detail rows then: more than the connection's buffers hold (about 20 MB of rows,
        // 1,570 pages; at a tenth of it the server had sent every row before page 20).
        korva::hostdb::SeedOptions seed;
        seed.scale = 40;
        korva::hostdb::seed(host, seed);
        m_session = korva::test::adoptedSession(kHost);
    }

    void cleanupTestCase()
    {
        m_session->setStatementHook(nullptr);
        korva::clearExceptionHandler();
        m_session.reset();
        QSqlDatabase::removeDatabase(kHost);
        if (!m_clusterDir.isEmpty())
            (void)cluster(QStringLiteral("stop"), m_clusterDir);
    }

    void serverStopsDuringAPdfRender()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("addressing.pdf"));
        {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous report");
        }
        int details = 0;
        m_session->setStatementHook([&](const QString& sql) {
            if (isDetailStatement(sql) && ++details == 2)
                halt();
        });
        QString failure;
        QElapsedTimer clock;
        clock.start();
        try {
            renderAddressingReportPdf(*m_session, 0, 0, pdf);
        } catch (const korva::DatabaseError& e) {
            failure = e.message();
        }
        m_session->setStatementHook(nullptr);
        QVERIFY2(clock.elapsed() < 60000, "the render did not give up on the lost server");
        QVERIFY2(failure.startsWith(korva::lostServerText(korva::Language::Portuguese)), qPrintable(failure));
        QVERIFY2(!failure.endsWith(QLatin1String("()")), qPrintable(failure)); // no empty SQLSTATE
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the previous report"));
        old.close();

        reconnect();
        renderSucceeds(pdf);
    }

    // The connection ends while the preview lays the report out: the error box used to leave the
    // pages made so far open as the whole report ("Página 446 de 446", printable with Ctrl+P). Now
    // there is one message, the preview closes by itself, nothing is printed, and once the host has
    // its connection again and hands it over, the same screen previews the whole report.
    void connectionEndsWhileThePreviewIsOpen_data()
    {
        QTest::addColumn<bool>("serverHalted");
        QTest::addColumn<int>("afterPages");
        QTest::newRow("backend terminated before the first page") << false << 0;
        QTest::newRow("backend terminated after twenty pages") << false << 20;
        QTest::newRow("server halted after twenty pages") << true << 20;
    }

    void connectionEndsWhileThePreviewIsOpen()
    {
        QFETCH(bool, serverHalted);
        QFETCH(int, afterPages);
        // What the module shows when its error form cannot reach the server to translate a failure.
        korva::setExceptionHandler([](std::exception_ptr e) {
            QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Erro"), korva::exceptionMessage(e));
        });
        const auto restore = qScopeGuard([this] {
            m_session->setStatementHook(nullptr);
            korva::clearExceptionHandler();
        });
        TF_PesquisaGlobal5Report lookup(*m_session);
        TF_REnderecamentoProduto screen(*m_session, lookup);
        QPointer<TF_Preview> preview;
        screen.setPreviewCreated([&](TF_Preview* shown) { preview = shown; });
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        const int pid = backendPid(QSqlDatabase::database(kHost, false));
        QVERIFY(pid > 0);
        QSqlDatabase outside = korva::hostdb::openConnection(m_url, QStringLiteral("server_loss_outside"));
        const auto dropOutside = qScopeGuard([&] {
            outside = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("server_loss_outside"));
        });
        bool ended = false;
        int pagesWhenEnded = -1;
        const auto endConnection = [&] {
            if (ended)
                return;
            if (afterPages > 0 && (!preview || !preview->isVisible() || preview->ppViewer1->pageCount() < afterPages))
                return;
            ended = true;
            pagesWhenEnded = preview ? preview->ppViewer1->pageCount() : 0;
            if (serverHalted)
                halt();
            else
                terminate(outside, pid);
        };
        // Before the first page: once the first pair's detail statement is sent, which happens as the
        // master rows open, while the server runs it and the preview window is built and painted.
        // Later: while the preview lays out pages, between two of its steps (the detail rows then come
        // from a statement already running).
        m_session->setStatementHook([&](const QString& sql) {
            if (afterPages == 0 && isDetailStatement(sql))
                endConnection();
        });
        QTimer laterPages;
        connect(&laterPages, &QTimer::timeout, this, [&] {
            if (afterPages > 0)
                endConnection();
        });
        laterPages.start(1);

        QStringList messages;
        int printDialogs = 0;
        bool previewStayed = false;
        auto watcher = korva::test::onEachModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                box->button(QMessageBox::Ok)->click();
            } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
                ++printDialogs;
                dialog->reject();
            } else if (auto* shown = qobject_cast<TF_Preview*>(modal); shown && ended) {
                // Back on the preview after the message: the user would press Ctrl+P.
                QTimer::singleShot(3000, shown, [&previewStayed, shown] {
                    previewStayed = true;
                    shown->Imprime1->trigger();
                    shown->reject();
                });
            }
        });
        QElapsedTimer clock;
        clock.start();
        screen.B_Visualiza->click();
        watcher.reset();
        m_session->setStatementHook(nullptr);
        const qint64 elapsed = clock.elapsed();

        // What a host does once its server answers again: opens its connection and hands it over.
        if (serverHalted && ended)
            QVERIFY(cluster(QStringLiteral("resume"), m_clusterDir));
        {
            QSqlDatabase host = QSqlDatabase::database(kHost, false);
            host.close();
            QVERIFY(host.open());
        }
        m_session->database().adopt(kHost);

        QVERIFY2(ended, "the connection was never ended during the preview");
        QVERIFY(pagesWhenEnded >= afterPages);
        QVERIFY2(elapsed < 60000, "the preview did not give up on the lost connection");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(korva::lostServerText(korva::Language::Portuguese)),
                 qPrintable(messages.first()));
        QVERIFY2(!previewStayed, "the preview stayed open after the failure");
        QVERIFY(preview.isNull());
        QCOMPARE(printDialogs, 0);

        messages.clear();
        int pages = 0;
        watcher = korva::test::onEachModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                box->button(QMessageBox::Ok)->click();
            } else if (auto* shown = qobject_cast<TF_Preview*>(modal)) {
                auto* poll = new QTimer(shown);
                connect(poll, &QTimer::timeout, shown, [&pages, shown] {
                    if (shown->ppViewer1->pageCount() == 0)
                        return;
                    shown->ppViewer1->finishGeneration();
                    pages = shown->ppViewer1->pageCount();
                    shown->B_Sair->click();
                });
                poll->start(20);
            }
        });
        screen.B_Visualiza->click();
        watcher.reset();
        QCOMPARE(messages, QStringList());
        QVERIFY2(pages > pagesWhenEnded, qPrintable(QString::number(pages)));
    }

    // The lost-server text was Portuguese whatever the session spoke: it follows the session's language.
    void lostServerTextInTheSessionLanguage()
    {
        m_session->languageDispatcher().setLanguage(korva::Language::English);
        m_session->setStatementHook([&](const QString& sql) {
            if (isDetailStatement(sql))
                halt();
        });
        QString failure;
        try {
            renderAddressingReportPdf(*m_session, 0, 0, m_dir.filePath(QStringLiteral("english.pdf")));
        } catch (const korva::DatabaseError& e) {
            failure = e.message();
        }
        m_session->setStatementHook(nullptr);
        QVERIFY2(failure.startsWith(korva::lostServerText(korva::Language::English)), qPrintable(failure));
        QVERIFY(korva::lostServerText(korva::Language::English) != korva::lostServerText(korva::Language::Portuguese));

        reconnect();
        renderSucceeds(m_dir.filePath(QStringLiteral("after-english.pdf")));
    }
};

QTEST_MAIN(AddressingServerLossTest)
#include "tst_addressing_server_loss_pg.moc"
