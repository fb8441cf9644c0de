#pragma once

// What the benchmark programs share: a --smoke flag, with which the test
// command runs each benchmark once on a tiny input so none can rot, and the
// call into Google Benchmark with the remaining arguments. A benchmark that
// reports an error, or a window that never came up, fails the run: a
// figure measured on a broken setup is no figure.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

// Removes --smoke from args; says whether it was there.
inline bool takeSmokeFlag(std::vector<char *> &args)
{
    return std::erase_if(args, [](const char *arg) { return std::strcmp(arg, "--smoke") == 0; });
}

inline int &benchErrors()
{
    static int errors = 0;
    return errors;
}

// For a step a benchmark cannot go on without, such as a window's wait.
inline bool benchCheck(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "error: %s\n", what);
        ++benchErrors();
    }
    return ok;
}

namespace smoke_detail {

// Google Benchmark 1.8 replaced error_occurred with skipped.
template <class Run>
bool failed(const Run &run)
{
    if constexpr (requires { run.skipped; })
        return run.skipped == decltype(run.skipped)::SkippedWithError;
    else
        return run.error_occurred;
}

class CountingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (failed(run))
                ++benchErrors();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace smoke_detail

// Exit status 1 when any benchmark or check reported an error.
inline int runBenchmarks(std::vector<char *> args)
{
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // A --benchmark_format other than console keeps Google's own reporter,
    // which counts nothing; the checks above still count.
    bool console = true;
    for (int i = 1; i < count; ++i)
        console = console && std::strncmp(args[i], "--benchmark_format=", 19) != 0;
    if (console) {
        smoke_detail::CountingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return benchErrors() ? 1 : 0;
}
