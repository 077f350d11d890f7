#pragma once

#include <functional>

class QWidget;

namespace korva::report {
class Report;
}

namespace korva {

// The report actions of a report screen: one at a time, and the preview and print of a report.
class ReportRunner {
public:
    explicit ReportRunner(QWidget* form);

    // True while a guarded action runs.
    bool running() const { return m_running; }

    // Takes the focus to the form first, so that the exit validation of the field that had it runs
    // before the action. While another action runs, ends silently (throws korva::Abort). The flag
    // is cleared when the action ends, also by a failure, which goes on to the caller.
    void run(const std::function<void()>& action);

    // Shows the report on the screen in the preview window (the module's F_Preview), modally; the
    // window is released when it closes, also when it fails.
    void preview(report::Report& report);
    // Prints the report on the printer.
    void print(report::Report& report);

private:
    QWidget* m_form;
    bool m_running = false;
};

} // namespace korva
