#pragma once

// The tests' own print system: a private CUPS server that scripts/cups-server starts (scripts/test
// starts one and exports CUPS_SERVER, KORVA_TEST_CUPS_DIR, KORVA_TEST_CUPS_QUEUE and
// KORVA_TEST_CUPS_OUT). Print-system commands are run as an administrator would run them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace korva::test {

// True when the tests' print server answers. When it does not and KORVA_REQUIRE_CUPS=1
// (scripts/test), the caller must fail; otherwise it should skip.
bool printServerAvailable();

// Runs a print-system command (lpadmin, cupsdisable, cupsreject, cancel, lpstat, ...) on the current
// server; returns what it printed, or throws korva::Error with its error output when it fails.
QString printCommand(const QString& program, const QStringList& args);

// The page texts of a PDF (pdftotext, one entry a page); one entry starting "pdftotext failed" when it
// fails.
QStringList pdfPageTexts(const QString& pdf);
// The page count pdfinfo reads, -1 when it fails.
int pdfPageCount(const QString& pdf);

// A queue of one test process on the current print server: a generic PDF printer whose device is a
// file in the server's output folder, with a paper of its own by default; removed by the destructor.
class PrintQueue {
public:
    explicit PrintQueue(const QString& tag, const QString& defaultPaper = QStringLiteral("A4"));
    ~PrintQueue();
    PrintQueue(const PrintQueue&) = delete;
    PrintQueue& operator=(const PrintQueue&) = delete;

    QString name() const { return m_name; }
    // What the last finished job of the queue printed (the device overwrites it job after job).
    QString outputFile() const { return m_output; }
    void removeOutput() const;
    // Waits until the queue has no job left to do; false when it still has one after timeoutMs.
    bool waitUntilIdle(int timeoutMs = 60000) const;

    struct Job {
        int id;
        QString title;
        int state; // IPP job-state: 3 pending ... 7 canceled, 8 aborted, 9 completed
    };
    // Every job the server knows of this queue, finished ones included.
    QList<Job> jobs() const;

private:
    QString m_name;
    QString m_output;
};

// A print server of one test's own, for a server that goes away while a test runs: this process's
// print client (and Qt's printer list) follows it while it lives, the previous server afterwards.
class OwnPrintServer {
public:
    OwnPrintServer();
    ~OwnPrintServer();
    OwnPrintServer(const OwnPrintServer&) = delete;
    OwnPrintServer& operator=(const OwnPrintServer&) = delete;

    QString queue() const { return m_queue; }
    void halt();   // the server stops at once
    void resume(); // and starts again with its queues

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_queue;
    QByteArray m_previousServer;
};

} // namespace korva::test

// Use at the start of a test function that prints.
#define KORVA_REQUIRE_PRINT_SERVER()                                                                                   \
    do {                                                                                                               \
        if (!korva::test::printServerAvailable()) {                                                                    \
            if (qEnvironmentVariableIntValue("KORVA_REQUIRE_CUPS"))                                                    \
                QFAIL("The print server is required (KORVA_REQUIRE_CUPS=1) but CUPS_SERVER does not answer");          \
            QSKIP("No print server for the tests (run scripts/cups-server start DIR and export what it prints)");      \
        }                                                                                                              \
    } while (0)
