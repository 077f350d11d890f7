/*
 * Runs a report screen's actions one at a time and sends reports to the preview window or the
 * printer. The running flag is tested and set only in run; preview and print do not look at it, so
 * a caller that wants the guard calls them from inside an action passed to run.
 */
#include "forms/ReportRunner.h"

#include "core/Errors.h"
#include "core/TimingMarks.h"
#include "preview/TF_Preview.h"
#include "report/Report.h"
#include "session/Session.h"

#include <QScopeGuard>
#include <QWidget>

#include <memory>

namespace korva {

ReportRunner::ReportRunner(QWidget* form, Session& session) : m_form(form), m_session(session)
{}

void ReportRunner::run(const std::function<void()>& action)
{
    if (QWidget* focused = m_form->focusWidget(); focused && focused != m_form)
        m_form->setFocus(Qt::OtherFocusReason);
    if (m_running)
        throw Abort();
    m_running = true;
    // Clears the flag on every way out, exceptions included. It is created after the Abort test,
    // so a refused nested call cannot clear the flag of the outer action.
    const auto clear = qScopeGuard([this] { m_running = false; });
    if (action)
        action();
}

void ReportRunner::preview(report::Report& report)
{
    report.setDeviceType(QStringLiteral("Screen"));
    auto window = std::make_unique<TF_Preview>(m_session, m_form);
    timing::mark("preview built");
    if (m_previewCreated)
        m_previewCreated(window.get());
    window->Execute(report);
}

void ReportRunner::print(report::Report& report)
{
    report.setDeviceType(QStringLiteral("Printer"));
    report.setLanguage(m_session.language());
    report.print(m_form);
}

} // namespace korva
