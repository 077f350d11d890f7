#include "session/ExceptionHook.h"

#include "core/Errors.h"

#include <QApplication>
#include <QMessageBox>

namespace korva {

namespace {
ExceptionHandler& installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

void showPlainMessage(std::exception_ptr error)
{
    const QString text = exceptionMessage(error);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Erro"), text);
    else
        qWarning("%s", qPrintable(text));
}
} // namespace

void setExceptionHandler(ExceptionHandler handler) { installedHandler() = std::move(handler); }
void clearExceptionHandler() { installedHandler() = nullptr; }
bool hasExceptionHandler() { return static_cast<bool>(installedHandler()); }

void handleException(std::exception_ptr error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const Abort&) {
            return;
        } catch (...) {
        }
        // Copy first: the handler may be replaced while it runs (a new synchronisation, unload).
        ExceptionHandler handler = installedHandler();
        if (handler)
            handler(error);
        else
            showPlainMessage(error);
    } catch (...) {
        // A failing handler must not take the host down; fall back to the plain message once.
        try {
            showPlainMessage(std::current_exception());
        } catch (...) {
        }
    }
}

} // namespace korva
