#pragma once

#include <atomic>

// Named instants of a user action (the click on a report button, the master query open, the first
// page laid out, painted...), reported to a hook that a benchmark installs to see where the time of
// that action goes. With no hook set, a mark costs one relaxed atomic load.
namespace korva::timing {

enum class Edge {
    Point, // an instant: the phase before it ends here
    Begin, // a span inside a phase (a query, a font load), counted on its own
    End,
};

using Hook = void (*)(const char* name, Edge edge);

// Installs hook (nullptr removes it). The hook is called on the thread that reaches the mark.
void setHook(Hook hook);

namespace detail {
extern std::atomic<Hook> hook;
}

inline void mark(const char* name, Edge edge = Edge::Point)
{
    if (const Hook h = detail::hook.load(std::memory_order_relaxed))
        h(name, edge);
}

// Marks the begin and the end of a span of the enclosing scope.
class Span {
public:
    explicit Span(const char* name) : m_name(name) { mark(name, Edge::Begin); }
    ~Span() { mark(m_name, Edge::End); }
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    const char* m_name;
};

} // namespace korva::timing
