#pragma once

// Runs code in a child process so that tests can watch it end the process:
// forked on POSIX, the test program started again on Windows (see
// ChildProcessWindows.cpp for what that asks of a test).

#include <functional>
#include <string>

namespace testing_support {

struct ChildResult {
    bool exited = false;  // ended through exit/_exit (false: killed by a signal)
    int status = -1;      // exit status when exited, signal number otherwise
    std::string out;      // everything the child wrote to standard output
    std::string err;      // everything the child wrote to standard error
    std::string side;     // everything the child wrote to sideFd
};

// Forks (on Windows: starts the running test again); in the child,
// standard output and standard error go to pipes (files on Windows) and
// body runs with the write end of a third one (sideFd) for reports of its
// own. If body returns, the child exits with status 0 without running exit
// handlers. The parent collects all three texts and the way the child ended.
ChildResult RunInChild(const std::function<void(int sideFd)>& body);

}  // namespace testing_support
