#include "session/ExceptionHook.h"

#include "core/Errors.h"

#include <QtGlobal>

namespace korva {

namespace {
ExceptionHandler& installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

ExceptionHandler& installedFallback()
{
    static ExceptionHandler fallback;
    return fallback;
}

void showPlainMessage(std::exception_ptr error)
{
    if (const ExceptionHandler fallback = installedFallback()) {
        fallback(error);
        return;
    }
    qWarning("%s", qPrintable(exceptionMessage(error)));
}
} // namespace

void setExceptionHandler(ExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}
void setFallbackExceptionHandler(ExceptionHandler fallback)
{
    installedFallback() = std::move(fallback);
}
void clearExceptionHandler()
{
    installedHandler() = nullptr;
}
bool hasExceptionHandler()
{
    return static_cast<bool>(installedHandler());
}

void handleException(std::exception_ptr error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const Abort&) {
            return;
        } catch (...) {}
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
        } catch (...) {}
    }
}

} // namespace korva
