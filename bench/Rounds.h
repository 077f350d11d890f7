#pragma once

// Interleaved timing for the benchmarks. On a shared machine a single timing of each of two
// things gives ratios that swing by a third from one run to the next; running every candidate once
// per round, in a rotating order, and taking medians of process CPU time keeps the comparison fair.
// Wall time is kept beside it: a database server does its share in another process.

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korva::report::bench {

inline double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timing {
    double cpuMs = 0;
    double wallMs = 0;
};

template <typename F>
Timing timeIt(F&& f)
{
    QElapsedTimer wall;
    wall.start();
    const double c0 = cpuMs();
    f();
    return {cpuMs() - c0, double(wall.nsecsElapsed()) / 1e6};
}

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One candidate of a comparison: a name for the table and the work to time.
struct NamedRun {
    std::string name;
    std::function<void()> run;
};

struct RunResult {
    std::string name;
    std::vector<Timing> rounds;
    double cpuMedian() const { return median(&Timing::cpuMs); }
    double wallMedian() const { return median(&Timing::wallMs); }

private:
    double median(double Timing::*member) const
    {
        std::vector<double> v;
        for (const Timing& t : rounds)
            v.push_back(t.*member);
        return medianOf(std::move(v));
    }
};

// Runs each candidate once per round; round r starts with candidate r, so none always runs first.
inline std::vector<RunResult> interleave(const std::vector<NamedRun>& runs, int rounds)
{
    std::vector<RunResult> results;
    for (const NamedRun& r : runs)
        results.push_back({r.name, {}});
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < runs.size(); ++k) {
            const size_t i = (size_t(round) + k) % runs.size();
            results[i].rounds.push_back(timeIt(runs[i].run));
        }
    }
    return results;
}

inline const RunResult& resultNamed(const std::vector<RunResult>& results, const std::string& name)
{
    for (const RunResult& r : results)
        if (r.name == name)
            return r;
    throw std::out_of_range("no run named " + name);
}

} // namespace korva::report::bench
