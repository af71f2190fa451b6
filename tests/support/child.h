#pragma once
// Children a test forks, waited for through interruptions: a wait that
// returned early would read a status the child never gave, and the test
// would go on while the child still holds its files.
#include <cerrno>
#include <optional>
#include <sys/types.h>
#include <sys/wait.h>

namespace testsupport {

// The child's status once it has ended; nothing when it cannot be waited for.
inline std::optional<int> waitForChild(pid_t child)
{
    int status = 0;
    pid_t got = -1;
    do
        got = ::waitpid(child, &status, 0);
    while (got < 0 && errno == EINTR);
    if (got != child) return std::nullopt;
    return status;
}

// True once the child has ended by exiting with `code`.
inline bool exitedWith(pid_t child, int code)
{
    const std::optional<int> status = waitForChild(child);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// True once the child has ended by a signal.
inline bool killedBySignal(pid_t child)
{
    const std::optional<int> status = waitForChild(child);
    return status && WIFSIGNALED(*status);
}

} // namespace testsupport
