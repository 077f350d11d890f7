/*
 * Submits a PDF file to a CUPS queue over one connection and confirms that the job can still
 * print. The steps build on each other: the queue is checked before a job exists, the job is
 * created, the file is streamed into it, and then the states of job and queue are read again. The
 * job id kept on the way decides whether a failure has something to cancel. CUPS keeps only the
 * outcome of the latest request, so error texts are built before the next request is sent.
 * Failures leave as Error with a text in the chosen language.
 */
#include "report/CupsPrintJob.h"

#include "core/Errors.h"
#include "core/Language.h"

#include <QFile>
#include <QPrinter>

#include <cups/cups.h>

#include <memory>

namespace korva::report {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed connection needs no check
// here.
struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// Owns the option array that CUPS allocates. Copying is disabled because two copies would free the
// same array.
class JobOptions {
public:
    explicit JobOptions(const CupsJobOptions& options)
    {
        // cupsAddOption() may move the array and returns the new count, so pointer and count are
        // updated together. A repeated name replaces the earlier value, so the count can be lower
        // than the number of pairs.
        for (const auto& [name, value] : options.toList())
            m_count = cupsAddOption(name.constData(), value.constData(), m_count, &m_options);
    }
    ~JobOptions() { cupsFreeOptions(m_count, m_options); }
    JobOptions(const JobOptions&) = delete;
    JobOptions& operator=(const JobOptions&) = delete;
    int count() const { return m_count; }
    cups_option_t* options() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t* m_options = nullptr;
};

// Success codes, including those with remarks such as ignored attributes, come before the error
// codes, so one comparison covers them: 0x0001 passes, 0x0406 (not found) does not.
bool succeeded(ipp_status_t status)
{
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// Describes the latest request only; call it before sending another.
QString lastErrorText()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// The defaults stand when the server's answer lacks an attribute: a queue that does not report its
// state is taken as ready.
struct PrinterState {
    ipp_pstate_t state = IPP_PSTATE_IDLE;
    bool accepting = true;
};

// A job whose state is not reported counts as waiting, so run() goes on to check its queue.
struct JobState {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// One submission, used for a single run(). It keeps a reference to the options, which must outlive
// it.
class Submission {
public:
    Submission(const CupsJobOptions& options, Language language) : m_options(options), m_language(language)
    {
        m_queue = options.queue.toUtf8();
        char uri[HTTP_MAX_URI];
        // The queue name is percent-encoded where needed, so "a b" becomes "a%20b". The URI only
        // names the printer; the connection itself goes to cupsServer().
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         m_queue.constData());
        m_printerUri = uri;
    }

    int run(const QString& pdfFile, const std::function<void(int)>& jobCreated)
    {
        // Blocking mode, with at most 30000 ms to connect.
        m_http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
        if (!m_http)
            throw Error(notRunningText(QString()));
        // Checked before the job is created, so a queue that cannot print leaves no job behind. A
        // queue that is both stopped and rejecting is reported as rejecting.
        const PrinterState before = printerState();
        if (!before.accepting)
            throw Error(rejectingText());
        if (before.state == IPP_PSTATE_STOPPED)
            throw Error(stoppedText());

        const JobOptions jobOptions(m_options);
        const QByteArray title = m_options.title.toUtf8();
        m_job = cupsCreateJob(m_http.get(), m_queue.constData(), title.constData(), jobOptions.count(),
                              jobOptions.options());
        // No job exists yet, so there is nothing to cancel and the error is thrown directly.
        if (m_job <= 0)
            throw Error(failureText(cupsLastError()));
        if (jobCreated)
            jobCreated(m_job);
        sendDocument(pdfFile, title);

        // Accepted by the server; what it says of the job now tells a job that will not print.
        const JobState job = jobState();
        // The job has already ended, so it is not cancelled again.
        if (job.state == IPP_JSTATE_CANCELED || job.state == IPP_JSTATE_ABORTED)
            throw Error(finishedJobText(job.state));
        // A completed job no longer depends on its queue. Any other job would wait on a stopped
        // one.
        if (job.state != IPP_JSTATE_COMPLETED) {
            PrinterState after;
            try {
                // printerState() also runs before a job exists and therefore does not cancel on
                // failure; here the job has to be cancelled before the error goes on.
                after = printerState();
            } catch (...) {
                cancelJob();
                throw;
            }
            if (after.state == IPP_PSTATE_STOPPED)
                failJob(stoppedText());
        }
        return m_job;
    }

private:
    // Returns only when the whole file was sent and the server answered with success; every other
    // way out throws.
    void sendDocument(const QString& pdfFile, const QByteArray& title)
    {
        QFile file(pdfFile);
        // The job already exists, so even a file that cannot be opened must end in failJob().
        if (!file.open(QIODevice::ReadOnly))
            failJob(refusedText(file.errorString()));
        // The final 1 marks this as the job's last document, so the server need not wait for more.
        // HTTP_STATUS_CONTINUE means that data may follow.
        bool sent = cupsStartDocument(m_http.get(), m_queue.constData(), m_job, title.constData(), CUPS_FORMAT_PDF, 1)
            == HTTP_STATUS_CONTINUE;
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        // A file of 150 KiB goes out as 65536, 65536 and 22528 bytes, and the next read returns 0
        // and ends the loop. If the start failed, nothing is read.
        while (sent) {
            const qint64 n = file.read(chunk.data(), chunk.size());
            if (n < 0) {
                // The request is still open on the connection that the cancellation needs, so it
                // is finished first.
                cupsFinishDocument(m_http.get(), m_queue.constData());
                failJob(refusedText(file.errorString()));
            }
            if (n == 0)
                break;
            sent = cupsWriteRequestData(m_http.get(), chunk.constData(), size_t(n)) == HTTP_STATUS_CONTINUE;
        }
        // Also after a failed write: the server's answer names the reason.
        const ipp_status_t status = cupsFinishDocument(m_http.get(), m_queue.constData());
        // Both are needed: the status alone does not show that every chunk was written.
        if (sent && succeeded(status))
            return;
        // Built now, because jobState() sends a request of its own and replaces the last error.
        const QString text = failureText(status);
        const JobState job = jobState();
        // If the job was ended on the server during the transfer, that is the reason reported, and
        // no cancellation is needed.
        if (job.state == IPP_JSTATE_CANCELED || job.state == IPP_JSTATE_ABORTED)
            throw Error(finishedJobText(job.state));
        failJob(text);
    }

    // The text is complete before the cancellation is sent, so the outcome of that request cannot
    // change the message.
    [[noreturn]] void failJob(const QString& text)
    {
        cancelJob();
        throw Error(text);
    }

    // Does nothing until a job was created. The result is ignored so that the first failure stays
    // the one reported; the final 0 cancels the job without purging it from the server.
    void cancelJob()
    {
        if (m_job > 0)
            cupsCancelJob2(m_http.get(), m_queue.constData(), m_job, 0);
    }

    PrinterState printerState()
    {
        static const char* const wanted[] = {"printer-state", "printer-is-accepting-jobs"};
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, m_printerUri.constData());
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
        // cupsDoRequest() frees the request, so only the response needs an owner.
        const Ipp response(cupsDoRequest(m_http.get(), request, "/"));
        // A response can arrive with an error status, so its presence alone is not enough.
        if (!response || !succeeded(cupsLastError()))
            throw Error(failureText(cupsLastError()));
        PrinterState s;
        if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
            s.state = ipp_pstate_t(ippGetInteger(a, 0));
        if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            s.accepting = ippGetBoolean(a, 0);
        return s;
    }

    // Call only after the job was created: unlike printerState(), a failed query here cancels the
    // job before throwing.
    JobState jobState()
    {
        static const char* const wanted[] = {"job-state"};
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, m_printerUri.constData());
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", m_job);
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
        const Ipp response(cupsDoRequest(m_http.get(), request, "/"));
        if (!response || !succeeded(cupsLastError()))
            failJob(failureText(cupsLastError()));
        JobState s;
        if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM))
            s.state = ipp_jstate_t(ippGetInteger(a, 0));
        return s;
    }

    // The reason of a failed request, by the status the server (or the client library) gave.
    QString failureText(ipp_status_t status) const
    {
        // The first two cases have texts of their own; the others add CUPS's error string, so the
        // failed request must still be the latest one.
        switch (status) {
        case IPP_STATUS_ERROR_NOT_FOUND:
            return notFoundText();
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return rejectingText();
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        case IPP_STATUS_ERROR_INTERNAL:
            return notRunningText(lastErrorText());
        default:
            return refusedText(lastErrorText());
        }
    }

    QString printer() const { return m_options.queue; }

    // The detail is empty when no connection was made; otherwise it follows on a line of its own.
    QString notRunningText(const QString& detail) const
    {
        QString text =
            inLanguage(m_language, "O sistema de impressão (CUPS) não está respondendo: o relatório não foi impresso.",
                       "El sistema de impresión (CUPS) no responde: el informe no se imprimió.",
                       "The print system (CUPS) is not responding: the report was not printed.");
        if (!detail.isEmpty())
            text += QLatin1Char('\n') + detail;
        return text;
    }

    QString notFoundText() const
    {
        return inLanguage(m_language,
                          "A impressora \"%1\" não existe mais no sistema de impressão: o relatório não foi impresso.",
                          "La impresora \"%1\" ya no existe en el sistema de impresión: el informe no se imprimió.",
                          "The printer \"%1\" no longer exists in the print system: the report was not printed.")
            .arg(printer());
    }

    QString rejectingText() const
    {
        return inLanguage(m_language, "A impressora \"%1\" não está aceitando trabalhos: o relatório não foi impresso.",
                          "La impresora \"%1\" no está aceptando trabajos: el informe no se imprimió.",
                          "The printer \"%1\" is not accepting jobs: the report was not printed.")
            .arg(printer());
    }

    QString stoppedText() const
    {
        return inLanguage(m_language, "A impressora \"%1\" está parada: o relatório não foi impresso.",
                          "La impresora \"%1\" está detenida: el informe no se imprimió.",
                          "The printer \"%1\" is stopped: the report was not printed.")
            .arg(printer());
    }

    // arg() fills the lowest-numbered marker first, so the printer goes to %1 and the job id to
    // %2, although %2 comes first in the sentences.
    QString finishedJobText(ipp_jstate_t state) const
    {
        if (state == IPP_JSTATE_ABORTED)
            return inLanguage(m_language,
                              "O sistema de impressão interrompeu o trabalho %2 da impressora \"%1\": o relatório não "
                              "foi impresso.",
                              "El sistema de impresión interrumpió el trabajo %2 de la impresora \"%1\": el informe "
                              "no se imprimió.",
                              "The print system aborted job %2 on the printer \"%1\": the report was not printed.")
                .arg(printer())
                .arg(m_job);
        return inLanguage(m_language, "O trabalho %2 da impressora \"%1\" foi cancelado: o relatório não foi impresso.",
                          "El trabajo %2 de la impresora \"%1\" fue cancelado: el informe no se imprimió.",
                          "Job %2 on the printer \"%1\" was cancelled: the report was not printed.")
            .arg(printer())
            .arg(m_job);
    }

    // The detail is appended after arg(), so a percent sign in it is not taken for a marker.
    QString refusedText(const QString& detail) const
    {
        return inLanguage(m_language, "A impressora \"%1\" não aceitou o trabalho: o relatório não foi impresso.",
                          "La impresora \"%1\" no aceptó el trabajo: el informe no se imprimió.",
                          "The printer \"%1\" did not accept the job: the report was not printed.")
                   .arg(printer())
            + QLatin1Char('\n') + detail;
    }

    const CupsJobOptions& m_options;
    Language m_language;
    QByteArray m_queue;
    QByteArray m_printerUri;
    Http m_http;
    // 0 until the server has created the job.
    int m_job = 0;
};

} // namespace

bool CupsPrintJob::isCupsPrinter(const QPrinter& printer)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Qt's only source of printers on these systems is CUPS.
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
#else
    // On other platforms, macOS included, the answer is false for every printer.
    Q_UNUSED(printer);
    return false;
#endif
}

// Each call gets its own Submission, so no connection or job id carries over to the next.
int CupsPrintJob::submit(const QString& pdfFile, const CupsJobOptions& options)
{
    Submission submission(options, m_language);
    return submission.run(pdfFile, m_jobCreated);
}

} // namespace korva::report
