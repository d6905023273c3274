#pragma once

// POSIX only: runs body in a forked child and kills it with SIGKILL a
// moment after it began, for tests of what a process killed mid-save
// leaves behind.

#include <chrono>
#include <functional>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// 1 when the kill ended the child, 0 when body had returned first, -1 when
// the child could not be started or waited for. The wait begins once the
// child signals that body is about to run.
inline int KillWhileRunning(const std::function<void()>& body, std::chrono::microseconds after)
{
    int started[2];
    if (pipe(started) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        close(started[0]);
        (void)!write(started[1], "s", 1);
        body();
        _exit(0);
    }
    close(started[1]);
    char byte = 0;
    const bool began = read(started[0], &byte, 1) == 1;
    close(started[0]);
    if (began) std::this_thread::sleep_for(after);
    kill(child, SIGKILL);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !began) return -1;
    return WIFSIGNALED(status) ? 1 : 0;
}
