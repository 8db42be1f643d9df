#pragma once

// A program the window test starts and ends, in a process group of its own: asked to end, the whole group
// gets SIGTERM, as a session ending does, so a launcher script can end what it started (Wine's processes)
// and wait for them while the display is still there. SIGKILL follows only when that takes too long.
#include <string>
#include <sys/types.h>

namespace veltra::window
{
class ChildProgram
{
public:
    ChildProgram() = default;
    ChildProgram (const ChildProgram&) = delete;
    ChildProgram& operator= (const ChildProgram&) = delete;
    ~ChildProgram() { end (0); }

    // Starts `path` with this process's environment; false when it could not be started.
    bool start (const std::string& path);

    bool isRunning();

    // How the program ended, once it has: "exit code N" or "signal N".
    std::string howItEnded() const;

    // Up to `ms` for the program to end by itself. True when it ended in time.
    bool waitForEnd (int ms);

    // SIGTERM to the group, up to `graceMs` for the program to end, then SIGKILL. True when it ended in time.
    bool end (int graceMs);

private:
    pid_t pid = 0;
    bool ended = false;
    int status = 0;
};

} // namespace veltra::window
