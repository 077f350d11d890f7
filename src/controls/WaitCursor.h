#pragma once

namespace korva {

// The hourglass for the duration of a scope, restored also when the scope is left by an exception.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace korva
