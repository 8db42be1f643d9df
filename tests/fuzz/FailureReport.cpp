#include "FailureReport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_set_death_callback (void (*callback)());

// UndefinedBehaviorSanitizer ends the program without calling the death callback unless it aborts.
extern "C" const char* __ubsan_default_options()
{
    return "abort_on_error=1";
}
#endif

namespace veltra::fuzz
{
namespace
{
// Read by the signal handler, so plain globals set before the run.
std::atomic<const Bytes*> currentInput { nullptr };
std::atomic<uint64_t> currentIndex { 0 };
std::atomic<uint64_t> inputsStarted { 0 };
const char* inputFile = nullptr;
const char* runName = "";

// No more than the bytes of a stopped program may touch: write(2) and open(2).
void say (const char* text)
{
    (void) ::write (2, text, std::strlen (text));
}

void sayNumber (uint64_t n)
{
    char digits[24];
    int at = (int) sizeof (digits) - 1;
    digits[at] = 0;
    do
        digits[--at] = (char) ('0' + n % 10);
    while ((n /= 10) != 0);
    say (digits + at);
}

void saveCurrentInput (const char* how)
{
    static std::atomic<bool> saved { false };
    const Bytes* input = currentInput.load();
    if (input == nullptr || saved.exchange (true))
        return;
    say (runName);
    say (": input ");
    sayNumber (currentIndex.load());
    say (how);
    say ("; its bytes are in ");
    say (inputFile);
    say ("\n");
    const int fd = ::open (inputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
    {
        (void) ::write (fd, input->data(), input->size());
        ::close (fd);
    }
}

void onDeath()
{
    saveCurrentInput (" brought the program down");
}

void onFatalSignal (int signalNumber)
{
    onDeath();
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

// Far beyond what any input takes, even in a sanitized build on a busy machine.
constexpr auto stuckAfter = std::chrono::minutes (2);
} // namespace

FailureReport::FailureReport (const char* fileName, const char* what)
{
    inputFile = fileName;
    runName = what;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers handle the other signals themselves and report first; they end with an abort.
    __sanitizer_set_death_callback (onDeath);
    for (const int signalNumber : { SIGABRT })
#else
    for (const int signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
#endif
        std::signal (signalNumber, onFatalSignal);
    watchdog = std::thread ([this] { watch(); });
}

FailureReport::~FailureReport()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    currentInput = nullptr;
}

void FailureReport::starting (uint64_t index, const Bytes& input)
{
    currentInput = &input;
    currentIndex = index;
    ++inputsStarted;
}

void FailureReport::watch()
{
    std::unique_lock<std::mutex> guard (lock);
    auto seen = inputsStarted.load();
    auto since = std::chrono::steady_clock::now();
    while (! finished.wait_for (guard, std::chrono::seconds (1), [this] { return done; }))
    {
        const auto now = std::chrono::steady_clock::now();
        if (inputsStarted.load() != seen)
        {
            seen = inputsStarted.load();
            since = now;
        }
        else if (now - since > stuckAfter && currentInput.load() != nullptr)
        {
            saveCurrentInput (" never returned");
            std::signal (SIGABRT, SIG_DFL);
            std::abort();
        }
    }
}

} // namespace veltra::fuzz
