#pragma once

// What a fuzzer leaves behind when an input brings the program down or never returns: the input's number
// on stderr and its bytes in a file, so that it can be made into a test. A crash is reported from the signal
// handler (or the sanitizers' death callback); an input still running after several minutes is reported by
// a watchdog thread, which then aborts.
#include "Mutator.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace veltra::fuzz
{
class FailureReport
{
public:
    // fileName: where the input's bytes go; what: the run's name in the messages.
    FailureReport (const char* fileName, const char* what);
    ~FailureReport();

    // The input about to be fed; it must stay alive until the next call or until the end of the run.
    void starting (uint64_t index, const Bytes& input);

private:
    void watch();

    std::thread watchdog;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
};

} // namespace veltra::fuzz
