#include "FuzzRun.h"

#include "FailureReport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace veltra::fuzz
{
uint64_t fuzzSeed()
{
    return numberFromEnvironment ("VELTRA_FUZZ_SEED", 0x22);
}

void runFuzzer (const FuzzRun& run, const std::function<Bytes (Random&)>& makeInput,
                const std::function<std::string (const Bytes&)>& feed)
{
    const auto runs = numberFromEnvironment ("VELTRA_FUZZ_RUNS", run.runs);
    const auto seed = fuzzSeed();
    FailureReport report (run.inputFile, run.name);
    const auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (uint64_t i = 0; i < runs && failures < 5; ++i)
    {
        auto random = randomForInput (seed, i);
        const auto input = makeInput (random);
        report.starting (i, input);
        const auto problems = feed (input);
        if (! problems.empty())
        {
            ++failures;
            ADD_FAILURE() << run.name << ", input " << i << " of seed " << seed << ":" << problems << "\n"
                          << escaped (input, 3000);
        }
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("%s: %llu inputs (seed %llu) in %.1f s\n", run.name, (unsigned long long) runs, (unsigned long long) seed,
                 seconds);
}

} // namespace veltra::fuzz
