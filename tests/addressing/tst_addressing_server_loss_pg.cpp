// The PostgreSQL server stops while the addressing report is being written to PDF and while its
// preview is open: the user gets a clear error naming the lost server, nothing crashes or hangs, an
// existing target file stays as it was, and once the server is back the next render succeeds.
//
// The server is a private throwaway cluster of this test (stopping the suite's shared one would break
// the tests running beside it). It is stopped from inside the report run, just before one of its
// detail statements goes out, so the loss always falls in the middle of the run.

#include "reporting/TF_Preview.h"
#include "reporting/engine/Report.h"
#include "reports/addressing/AddressingQueryReport.h"
#include "reports/addressing/HeadlessRender.h"
#include "core/Errors.h"
#include "session/ExceptionHook.h"
#include "core/FailureTexts.h"
#include "session/LanguageDispatcher.h"
#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Query.h"
#include "session/hostdb/HostDatabase.h"
#include "support/TestDatabases.h"
#include "support/TestSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

bool isDetailStatement(const QString& sql) { return sql.contains(QLatin1String("X2.DESCRICAO_PRODUTO")); }

} // namespace

class AddressingServerLossTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_clusterDir;
    QString m_url;
    std::unique_ptr<korva::Session> m_session;

    void halt() { QVERIFY(cluster(QStringLiteral("halt"), m_clusterDir)); }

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

    void renderSucceeds(const QString& pdf)
    {
        renderAddressingReportPdf(*m_session, 0, 0, pdf);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
    }

private slots:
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
        korva::hostdb::seed(host, korva::hostdb::SeedOptions{});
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
            if (isDetailStatement(sql) && ++details == 3)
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
        QVERIFY2(failure.startsWith(korva::lostServerText(1)), qPrintable(failure));
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the previous report"));
        old.close();

        reconnect();
        renderSucceeds(pdf);
    }

    void serverStopsWhileThePreviewIsOpen()
    {
        QStringList failures;
        korva::setExceptionHandler([&](std::exception_ptr e) { failures << korva::exceptionMessage(e); });
        QPointer<TF_Preview> shown;
        int detailsWhileShown = 0;
        m_session->setStatementHook([&](const QString& sql) {
            if (shown && shown->isVisible() && isDetailStatement(sql) && ++detailsWhileShown == 5)
                halt();
        });
        // Closes the preview once the failure has been reported (or after 30 s, so that a failing
        // test cannot hang).
        QTimer watcher;
        int ticks = 0;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (shown && shown->isVisible() && (!failures.isEmpty() || ++ticks > 600))
                shown->reject();
        });
        watcher.start(50);

        AddressingQueryReport report(*m_session);
        report.bindEvents();
        report.openMaster(0, 0);
        report.ppReport1->setDeviceType(QStringLiteral("Screen"));
        {
            TF_Preview preview(*m_session);
            shown = &preview;
            preview.Execute(*report.ppReport1);
        }
        report.closeMaster();
        watcher.stop();
        m_session->setStatementHook(nullptr);
        korva::clearExceptionHandler();
        QVERIFY2(ticks <= 600, "the preview never reported the lost server");
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().startsWith(korva::lostServerText(1)), qPrintable(failures.first()));

        reconnect();
        renderSucceeds(m_dir.filePath(QStringLiteral("after-preview.pdf")));
    }

    // The lost-server text was Portuguese whatever the session spoke: it follows the session's language.
    void lostServerTextInTheSessionLanguage()
    {
        m_session->languageDispatcher().setActiveLanguage(3);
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
        QVERIFY2(failure.startsWith(korva::lostServerText(3)), qPrintable(failure));
        QVERIFY(korva::lostServerText(3) != korva::lostServerText(1));

        reconnect();
        renderSucceeds(m_dir.filePath(QStringLiteral("after-english.pdf")));
    }
};

QTEST_MAIN(AddressingServerLossTest)
#include "tst_addressing_server_loss_pg.moc"
