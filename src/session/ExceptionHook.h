#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace korva {

// Qt does not let an exception cross its event loop, so every handler that a window event reaches
// runs inside guarded(): the silent Abort ends the user action with nothing shown; any other failure
// goes to the application-wide handler (the error form once the host has synchronised the module,
// a plain message box before that).
using ExceptionHandler = std::function<void(std::exception_ptr)>;

void setExceptionHandler(ExceptionHandler handler);
void clearExceptionHandler();
bool hasExceptionHandler();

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
