// Opening a folder in the system's file manager.
#include "FileManager.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <sys/types.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace veltra::ui
{
bool showInFileManager (const juce::File& folder)
{
   #if JUCE_LINUX || JUCE_BSD
    // xdg-open hands the folder to the desktop's file manager. It is started by a child that starts it
    // and ends at once, and that this waits for: the file manager, orphaned, is left to the system to
    // reap. The path goes to it as one argument, never through a shell that would read quotes or $ in it.
    const auto path = folder.getFullPathName();
    const char* const command[] = { "xdg-open", path.toRawUTF8(), nullptr };

    const pid_t child = fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        // In a copy of a program with other threads: nothing here but what is safe after fork.
        const pid_t opener = fork();
        if (opener == 0)
        {
            setsid();
            execvp (command[0], const_cast<char* const*> (command));
            _exit (127);
        }
        _exit (opener < 0 ? 1 : 0);
    }

    int status = 0;
    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return true;   // already reaped elsewhere (a host that ignores SIGCHLD): it did start
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
   #else
    // Windows hands it to the shell, which starts no child of ours.
    return folder.startAsProcess();
   #endif
}

} // namespace veltra::ui
