#include "ChildProcess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace {

void MakePipe(int fds[2])
{
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
}

// Reads all three pipes until every writer has closed its end, so that a
// child writing much to one of them never blocks on a full pipe.
void Drain(int (&fds)[3], std::string* (&texts)[3])
{
    int open = 3;
    while (open > 0) {
        pollfd pfds[3];
        for (int i = 0; i < 3; ++i) pfds[i] = {fds[i], POLLIN, 0};
        if (poll(pfds, 3, -1) < 0) throw std::runtime_error("poll failed");
        for (int i = 0; i < 3; ++i) {
            if (fds[i] < 0 || (pfds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buf[4096];
            const ssize_t n = read(fds[i], buf, sizeof buf);
            if (n > 0) {
                texts[i]->append(buf, size_t(n));
            } else {
                close(fds[i]);
                fds[i] = -1;
                --open;
            }
        }
    }
}

}  // namespace

ChildResult RunInChild(const std::function<void(int sideFd)>& body)
{
    int outPipe[2], errPipe[2], sidePipe[2];
    MakePipe(outPipe);
    MakePipe(errPipe);
    MakePipe(sidePipe);
    // Whatever the parent has buffered must not be written a second time by the child.
    std::fflush(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        close(sidePipe[0]);
        body(sidePipe[1]);
        std::fflush(nullptr);
        _exit(0);
    }

    close(outPipe[1]);
    close(errPipe[1]);
    close(sidePipe[1]);
    ChildResult result;
    int fds[3] = {outPipe[0], errPipe[0], sidePipe[0]};
    std::string* texts[3] = {&result.out, &result.err, &result.side};
    Drain(fds, texts);

    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    result.exited = WIFEXITED(wstatus);
    result.status = result.exited ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus);
    return result;
}

}  // namespace testing_support
