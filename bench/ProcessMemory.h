#pragma once

// Memory figures of the benchmark's own process, read from /proc.

#include <fstream>
#include <string>

namespace korva::report::bench {

// A "VmRSS"/"VmHWM"-style line of /proc/self/status, in kB (-1 when absent).
inline long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size() + 1));
    return -1;
}

// Starts the peak (VmHWM) again from the present size.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace korva::report::bench
