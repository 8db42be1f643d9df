#pragma once

// One fuzzing run: inputs made one by one from the run's seed and fed one after another. What goes wrong
// with an input is a test failure that shows the input; an input that brings the program down or never
// returns is reported by a FailureReport. A run stops after five failing inputs, and prints its count and
// time. VELTRA_FUZZ_RUNS sets the number of inputs, VELTRA_FUZZ_SEED the seed; input i of a seed is the
// same on every run.
#include "Mutator.h"

#include <functional>
#include <string>

namespace veltra::fuzz
{
struct FuzzRun
{
    const char* name;        // "state fuzzer"
    const char* inputFile;   // where the bytes of an input that brings the program down go
    uint64_t runs;           // the number of inputs when VELTRA_FUZZ_RUNS is not set
};

// The run's seed.
uint64_t fuzzSeed();

// makeInput makes input i from its own generator; feed returns what went wrong with it, empty when nothing.
void runFuzzer (const FuzzRun& run, const std::function<Bytes (Random&)>& makeInput,
                const std::function<std::string (const Bytes&)>& feed);

} // namespace veltra::fuzz
