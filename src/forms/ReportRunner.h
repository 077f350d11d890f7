#pragma once

#include <functional>

class QWidget;
class TF_Preview;

namespace korva::report {
class Report;
}

namespace korva {

class Session;

// The report actions of a report screen: one at a time, and the preview and print of a report.
class ReportRunner {
public:
    ReportRunner(QWidget* form, Session& session);

    // True while a guarded action runs.
    bool running() const { return m_running; }

    // Takes the focus to the form first, so that the exit validation of the field that had it runs
    // before the action. While another action runs, ends silently (throws korva::Abort). The flag
    // is cleared when the action ends, also by a failure, which goes on to the caller.
    void run(const std::function<void()>& action);

    // Shows the report on the screen in the preview window, modally; the window is released when it
    // closes, also when it fails. Both speak the session's language.
    void preview(report::Report& report);
    // Prints the report on the printer.
    void print(report::Report& report);

    // Told of each preview window before it is shown (the owner keeps track of the windows it shows).
    void setPreviewCreated(std::function<void(TF_Preview*)> callback) { m_previewCreated = std::move(callback); }

private:
    QWidget* m_form;
    Session& m_session;
    std::function<void(TF_Preview*)> m_previewCreated;
    bool m_running = false;
};

} // namespace korva
