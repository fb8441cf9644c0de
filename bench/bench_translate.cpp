// TranslateText against memcpy of the same UTF-16 buffer: the memory-speed
// ceiling for any pass that reads every unit and writes every unit.

#include "TranslateText.h"

#include "Smoke.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Letters of both cases, digits, punctuation, spaces, line breaks, accents,
// Cyrillic and an emoji's surrogate pair.
std::u16string mixedText(std::size_t length)
{
    // The sample is repeated and then cut to length, so the cut can fall between the emoji's two
    // units and leave a lone high surrogate at the end.
    const std::u16string sample = u"The quick brown fox, Jumps over the LAZY dog? 0123456789 "
                                  u"(a+b)=c; \u00C0\u00E9 \u00DF Priv\u0435t \U0001F600.\r\n";
    std::u16string text;
    // One extra sample of room, because the last append can overshoot length by up to a whole
    // sample before resize trims it.
    text.reserve(length + sample.size());
    while (text.size() < length)
        text += sample;
    text.resize(length);
    return text;
}

// Times only the copy calls on a fixed input of range(0) units; DoNotOptimize and ClobberMemory
// keep the compiler from dropping the writes to out.
template <class Copy>
void run(benchmark::State &state, Copy copy)
{
    const std::u16string in = mixedText(std::size_t(state.range(0)));
    std::u16string out(in.size(), u'\0'); // touched once, outside the timing
    for (auto _ : state) {
        copy(in, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Items are UTF-16 code units and bytes are two per unit, counted one way: 1024 units give
    // 2048 bytes per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    const bool smoke = takeSmokeFlag(args);
    // The sizes are in code units, not bytes: 1 Ki, 64 Ki and 64 Mi units, the last 128 MiB per
    // buffer.
    const std::vector<long> sizes = smoke ? std::vector<long>{100}
                                          : std::vector<long>{1L << 10, 64L << 10, 64L << 20};

    for (long size : sizes) {
        // Each size registers all three benchmarks again with that one argument, so the results
        // are grouped by size.
        for (auto *bench : {
                 benchmark::RegisterBenchmark("memcpy", [](benchmark::State &state) {
                     run(state, [](std::u16string_view in, char16_t *out) {
                         std::memcpy(out, in.data(), in.size() * sizeof(char16_t));
                     });
                 }),
                 benchmark::RegisterBenchmark("TranslateText", [](benchmark::State &state) {
                     run(state, [](std::u16string_view in, char16_t *out) {
                         vexlor::TranslateText(in, out);
                     });
                 }),
                 benchmark::RegisterBenchmark("TranslateTextPlain", [](benchmark::State &state) {
                     // Passed as is, so TranslateTextPlain must be callable with a u16string_view
                     // and a char16_t pointer, like the lambdas above.
                     run(state, vexlor::TranslateTextPlain);
                 }),
             }) {
            bench->Arg(size);
            if (smoke)
                bench->Iterations(1);
        }
    }

    // args no longer holds --smoke, so Google Benchmark never sees a flag it does not know.
    return runBenchmarks(args);
}
