#include "ChildProgram.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace veltra::window
{
bool ChildProgram::start (const std::string& path)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);   // a group of its own, numbered by the program's id
    char* const arguments[] = { const_cast<char*> (path.c_str()), nullptr };
    const bool started = posix_spawn (&pid, path.c_str(), nullptr, &attributes, arguments, environ) == 0;
    posix_spawnattr_destroy (&attributes);
    if (! started)
        pid = 0;
    return started;
}

bool ChildProgram::isRunning()
{
    if (pid == 0 || ended)
        return false;
    if (waitpid (pid, &status, WNOHANG) == 0)
        return true;
    ended = true;
    return false;
}

std::string ChildProgram::howItEnded() const
{
    if (! ended)
        return "still running";
    if (WIFSIGNALED (status))
        return "signal " + std::to_string (WTERMSIG (status));
    return "exit code " + std::to_string (WEXITSTATUS (status));
}

bool ChildProgram::waitForEnd (int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
    while (isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    return ! isRunning();
}

bool ChildProgram::end (int graceMs)
{
    if (! isRunning())
        return true;
    kill (-pid, SIGTERM);
    if (waitForEnd (graceMs))
        return true;
    kill (-pid, SIGKILL);
    waitpid (pid, &status, 0);
    ended = true;
    return false;
}

} // namespace veltra::window
