#pragma once

// What may stand where the program expects one of its files: a FIFO, a link to an endless device. Linux and
// macOS only; Windows keeps such things out of ordinary folders.
#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <chrono>
 #include <condition_variable>
 #include <fcntl.h>
 #include <functional>
 #include <mutex>
 #include <sys/stat.h>
 #include <thread>
 #include <unistd.h>

namespace veltra::test
{
// A FIFO at `file`, in place of whatever was there.
inline bool makeFifo (const juce::File& file)
{
    file.deleteRecursively();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

// A link at `file` to `target`, in place of whatever was there.
inline bool makeLink (const juce::File& file, const juce::String& target)
{
    file.deleteRecursively();
    return juce::File (target).createSymbolicLink (file, true);
}

// Runs `work`, which must never open the FIFO at `fifo` for reading: that would wait for a writer for ever.
// Should it wait all the same, a writer comes after a long grace time, so that the test fails instead of
// hanging. True when no writer was needed.
inline bool returnsWithoutAWriter (const juce::File& fifo, const std::function<void()>& work)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false, writerNeeded = false;
    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> lock (m);
        if (cv.wait_for (lock, std::chrono::seconds (60), [&] { return done; }))
            return;
        writerNeeded = true;
        const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
    });
    work();
    {
        const std::lock_guard<std::mutex> lock (m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    return ! writerNeeded;
}

} // namespace veltra::test
#endif
