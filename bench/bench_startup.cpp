// bench_startup CHILD [RUNS]: starts CHILD as Vexlor, as Vexlor without its
// looks at the displays, and as a bare Qt window in turn, RUNS times each, and reports the median time from start to
// first paint and the median peak memory of each, with their ratio.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The child is spawned with this environment, so it inherits the display and Qt settings of the
// caller.
extern char **environ;

namespace {

// One start-up: wall time from spawn to the first line the child writes, and the child's peak
// resident set.
struct Sample {
    double milliseconds;
    double peakMiB;
};

// Runs CHILD with mode as its only argument and its stdout on a pipe. Returns false when the pipe
// or spawn fails, when the child ends before writing a newline, or when it exits other than with
// status 0.
bool runOnce(const char *child, const char *mode, Sample &sample)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string program = child, argument = mode;
    char *argv[] = {program.data(), argument.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, child, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end; otherwise read would never see end of file if the child
    // died without writing a line, and the loop would block.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    char c = 0;
    bool painted = false;
    while (read(pipeEnds[0], &c, 1) == 1)
        if (c == '\n') {
            painted = true;
            break;
        }
    const auto end = std::chrono::steady_clock::now();
    close(pipeEnds[0]);

    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and returns its resource usage; the time was already taken at the
    // newline, so the child's shutdown is not counted.
    wait4(pid, &status, 0, &usage);
    sample.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    // ru_maxrss is in kilobytes on Linux, hence / 1024 for MiB.
    sample.peakMiB = usage.ru_maxrss / 1024.0;
    return painted && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Odd count: the middle value; even: the mean of the two middle ones, e.g. 4, 1, 3, 2 sorts to
    // 1, 2, 3, 4 and gives 2.5. main guarantees at least one value.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STARTUP_CHILD [RUNS]\n", argv[0]);
        return 2;
    }
    // At least one run even for 0 or a non-number; 21 when no count is given.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    const char *const modes[] = {"vexlor", "unlooked", "bare"};
    std::vector<double> times[3], memory[3];
    for (int run = 0; run < runs; ++run) {
        // In turn, so drift on a shared machine hits all alike.
        for (int mode = 0; mode < 3; ++mode) {
            Sample sample{};
            if (!runOnce(argv[1], modes[mode], sample)) {
                std::fprintf(stderr, "%s did not start and paint as %s\n", argv[1], modes[mode]);
                return 1;
            }
            times[mode].push_back(sample.milliseconds);
            memory[mode].push_back(sample.peakMiB);
        }
    }
    // The unlooked median is only used to split the Vexlor time; its memory median is not
    // reported.
    const double vt = median(times[0]), ut = median(times[1]), bt = median(times[2]);
    const double vm = median(memory[0]), bm = median(memory[2]);
    std::printf("start-up to first paint (median of %d each): Vexlor %.1f ms, bare window %.1f ms, "
                "ratio %.2f (goal at most 1.05)\n",
                runs, vt, bt, vt / bt);
    std::printf("  of which the looks at the displays: %.1f ms (Vexlor without them %.1f ms, ratio %.2f)\n",
                vt - ut, ut, ut / bt);
    std::printf("peak memory (median): Vexlor %.1f MiB, bare window %.1f MiB, difference %+.1f MiB "
                "(goal at most +4)\n",
                vm, bm, vm - bm);
}
