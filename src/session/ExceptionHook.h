#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace korva {

// Qt does not let an exception cross its event loop, so every handler that a window event reaches
// runs inside guarded(): the silent Abort ends the user action with nothing shown; any other failure
// goes to the application-wide handler (the error form once the host has synchronised the module),
// else to the fallback (a plain message box, installed by the module application), else to the log.
using ExceptionHandler = std::function<void(std::exception_ptr)>;

void setExceptionHandler(ExceptionHandler handler);
void clearExceptionHandler();
bool hasExceptionHandler();
// Shows a failure when no handler is installed, or when the handler itself fails.
void setFallbackExceptionHandler(ExceptionHandler fallback);

// Routes one caught failure: Abort is dropped, the rest goes to the handler.
void handleException(std::exception_ptr error) noexcept;

template <class F>
void guarded(F&& action) noexcept
{
    try {
        std::forward<F>(action)();
    } catch (...) {
        handleException(std::current_exception());
    }
}

} // namespace korva
