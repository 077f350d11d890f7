/*
 * Holds the process-wide hook, constant-initialised to null so that marks during static
 * initialisation find it ready.
 */
#include "core/TimingMarks.h"

namespace korva::timing {

namespace detail {
constinit std::atomic<Hook> hook{nullptr};
}

void setHook(Hook hook)
{
    detail::hook.store(hook, std::memory_order_relaxed);
}

} // namespace korva::timing
