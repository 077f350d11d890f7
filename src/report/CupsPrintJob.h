#pragma once

#include "core/Language.h"
#include "report/CupsJobOptions.h"

#include <QString>

#include <functional>

class QPrinter;

namespace korva::report {

// Hands a finished PDF file to the print system (CUPS) as one job, on the server the environment
// names (CUPS_SERVER, the client configuration, else the local scheduler).
//
// A job counts as accepted only when the queue exists, is not stopped and takes jobs, the job was
// created, the whole document was sent and the server answered it with success, and the job was
// neither cancelled nor left waiting on a queue stopped meanwhile (such a job is cancelled, so that it
// does not come out later as a surprise). Anything else throws korva::Error with a text in the
// given language that names the printer and says that the report was not printed; a job created on
// the way is cancelled.
class CupsPrintJob {
public:
    explicit CupsPrintJob(Language language) : m_language(language) {}

    // True when printing on printer means a job for a CUPS queue: a native printer on a platform
    // whose printers Qt takes from CUPS. Printing to a file is not.
    static bool isCupsPrinter(const QPrinter& printer);

    // Sends pdfFile; returns the job id once the job is accepted.
    int submit(const QString& pdfFile, const CupsJobOptions& options);

    // Runs with the job id right after the job was created, before its document is sent.
    void setJobCreatedHook(std::function<void(int jobId)> hook) { m_jobCreated = std::move(hook); }

private:
    Language m_language;
    std::function<void(int)> m_jobCreated;
};

} // namespace korva::report
