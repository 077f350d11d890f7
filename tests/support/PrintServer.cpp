/*
 * Drives a CUPS print server for tests by running command-line tools as child processes and by
 * asking the CUPS client library for job lists. Tool runs share one helper that reports failure in
 * its result, which callers turn into an exception or a fallback value, or ignore. The server in
 * use is process-wide state, held in CUPS_SERVER for child processes and in the client library for
 * direct calls. An OwnPrintServer switches both while it lives and then puts the former value
 * back.
 */
#include "support/PrintServer.h"

#include "core/Errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include <cups/cups.h>

namespace korva::test {

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// exitCode stays -1 when the program does not start within ten seconds, overruns timeoutMs or
// crashes, so a test against 0 covers every failure.
Result runTool(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    Result r;
    if (!p.waitForStarted(10000)) {
        r.err = program + QStringLiteral(": ") + p.errorString();
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to end, so that p is not destroyed while it still runs.
        p.waitForFinished();
        r.err = program + QStringLiteral(" did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString serverScript()
{
    return QStringLiteral(KORVA_SOURCE_DIR "/scripts/cups-server");
}

QString folder()
{
    return qEnvironmentVariable("KORVA_TEST_CUPS_DIR");
}

// The print client library keeps its server per thread once it has read it: a new CUPS_SERVER is
// taken up only when told.
void useServer(const QByteArray& socket)
{
    // qgetenv gives an empty array for an unset variable, so restoring a server that was never set
    // removes the variable again.
    if (socket.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", socket);
    // Null makes the library work out its default server again, so the environment has to be
    // changed first.
    cupsSetServer(nullptr);
}

} // namespace

bool printServerAvailable()
{
    // Without CUPS_SERVER, lpstat would ask the machine's default print server instead.
    if (qEnvironmentVariable("CUPS_SERVER").isEmpty() || folder().isEmpty())
        return false;
    const Result r = runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, 10000);
    if (r.exitCode == 0 && r.out.contains(QLatin1String("is running")))
        return true;
    qWarning("Print server not reachable: %s%s", qPrintable(r.out), qPrintable(r.err));
    return false;
}

QString printCommand(const QString& program, const QStringList& args)
{
    const Result r = runTool(program, args);
    if (r.exitCode != 0)
        throw Error(QStringLiteral("%1 %2: %3").arg(program, args.join(QLatin1Char(' ')), r.err + r.out));
    return r.out;
}

QStringList pdfPageTexts(const QString& pdf)
{
    const Result r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (r.exitCode != 0)
        return {QStringLiteral("pdftotext failed: ") + r.err};
    // Each page ends with a form feed: "a\fb\f" splits into "a", "b" and "", and the empty tail is
    // dropped. Only one entry goes, so a blank last page still counts.
    QStringList pages = r.out.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // after the last page's form feed
    return pages;
}

int pdfPageCount(const QString& pdf)
{
    const Result r = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption).match(r.out);
    return r.exitCode == 0 && m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Tag "dup" in process 4321 gives queue korva-dup-4321 and file out/korva-dup-4321.pdf, so queues
// alive together in one process need different tags. m_output is built from m_name, which must
// stay declared before it.
PrintQueue::PrintQueue(const QString& tag, const QString& defaultPaper)
    : m_name(QStringLiteral("korva-%1-%2").arg(tag).arg(QCoreApplication::applicationPid()))
    , m_output(QStringLiteral("%1/out/%2.pdf").arg(folder(), m_name))
{
    printCommand(serverScript(), {QStringLiteral("add-queue"), folder(), m_name, defaultPaper});
}

// Uses runTool, whose result is ignored, because printCommand would throw from the destructor.
PrintQueue::~PrintQueue()
{
    // Gone already when a test deleted it.
    runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
    QFile::remove(m_output);
}

void PrintQueue::removeOutput() const
{
    QFile::remove(m_output);
}

// Looks at the jobs before the deadline, so even a timeout of 0 gets one check. Throws when the
// job list cannot be read.
bool PrintQueue::waitUntilIdle(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto busy = [this] {
        const QList<Job> all = jobs();
        // IPP_JSTATE_CANCELED is 7: states 3 to 6, held and stopped jobs included, count as busy,
        // while 7 to 9 are finished.
        return std::any_of(all.begin(), all.end(), [](const Job& j) { return j.state < IPP_JSTATE_CANCELED; });
    };
    while (busy()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

QList<PrintQueue::Job> PrintQueue::jobs() const
{
    cups_job_t* list = nullptr;
    const QByteArray queue = m_name.toUtf8();
    // The 0 asks for the jobs of all users, not just the current one.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    if (count < 0)
        throw Error(QStringLiteral("jobs of %1: %2").arg(m_name, QString::fromUtf8(cupsLastErrorString())));
    QList<Job> jobs;
    for (int i = 0; i < count; ++i)
        jobs.append({list[i].id, QString::fromUtf8(list[i].title), int(list[i].state)});
    // Titles were copied into QStrings above, so the library's list can go.
    cupsFreeJobs(count, list);
    return jobs;
}

// The previous server is saved before anything changes. If the start command throws, the
// destructor does not run, but CUPS_SERVER is still untouched and m_dir removes the folder.
OwnPrintServer::OwnPrintServer() : m_dir(std::make_unique<QTemporaryDir>()), m_previousServer(qgetenv("CUPS_SERVER"))
{
    // The print system's filters run as its own user and must reach the spool inside.
    QFile::setPermissions(m_dir->path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                              | QFile::ReadOther | QFile::ExeOther);
    m_folder = m_dir->filePath(QStringLiteral("cups"));
    const QString exports = printCommand(serverScript(), {QStringLiteral("start"), m_folder});
    const auto value = [&](const QString& name) {
        return QRegularExpression(QStringLiteral("^export %1=(.*)$").arg(name), QRegularExpression::MultilineOption)
            .match(exports)
            .captured(1);
    };
    m_queue = value(QStringLiteral("KORVA_TEST_CUPS_QUEUE"));
    useServer(value(QStringLiteral("CUPS_SERVER")).toUtf8());
}

// Switches the client back before stopping the server; the temporary folder is deleted after this
// body, once the stop command has returned or timed out.
OwnPrintServer::~OwnPrintServer()
{
    useServer(m_previousServer);
    runTool(serverScript(), {QStringLiteral("stop"), m_folder});
}

// CUPS_SERVER is left alone, so print calls still go to the halted server until resume().
void OwnPrintServer::halt()
{
    printCommand(serverScript(), {QStringLiteral("halt"), m_folder});
}

void OwnPrintServer::resume()
{
    printCommand(serverScript(), {QStringLiteral("resume"), m_folder});
}

} // namespace korva::test
