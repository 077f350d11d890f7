#pragma once

#include "report/Document.h"

#include <memory>

namespace korva::report {

class Report;

// One layout of a report, run to the end at once (Report::generate) or step by step for a preview:
//
//     auto run = report.startLayout();
//     viewer.setDocument(run->document());
//     while (!run->step(50)) { /* show run->document()->pageCount() pages, keep the UI alive */ }
//
// step() raises the report's events and reads the pipelines; what they throw leaves step() and
// ends the run. The report must outlive the run and must not be changed while it runs.
class LayoutRun {
public:
    explicit LayoutRun(Report& report);
    ~LayoutRun();
    LayoutRun(const LayoutRun&) = delete;
    LayoutRun& operator=(const LayoutRun&) = delete;

    std::shared_ptr<Document> document() const { return m_document; }

    // Lays out for about budgetMs milliseconds, or until the document has untilFinishedPages finished
    // pages when that is given (a preview shows its first page as soon as it is made); true when the
    // layout is finished.
    bool step(int budgetMs, int untilFinishedPages = 0);
    void runToEnd();
    bool isFinished() const { return m_finished; }
    // Stops the layout; the document keeps the pages made so far and is marked complete.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::shared_ptr<Document> m_document;
    bool m_finished = false;
    bool m_cancelled = false;
};

} // namespace korva::report
