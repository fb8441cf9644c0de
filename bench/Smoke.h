#pragma once

// What the benchmark programs share: a --smoke flag, with which the test
// command runs each benchmark once on a tiny input so none can rot, and the
// call into Google Benchmark with the remaining arguments.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Removes --smoke from args; says whether it was there.
inline bool takeSmokeFlag(std::vector<char *> &args)
{
    return std::erase_if(args, [](const char *arg) { return std::strcmp(arg, "--smoke") == 0; });
}

inline void runBenchmarks(std::vector<char *> args)
{
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
