#pragma once

// Runs code in a forked child so that tests can watch it end the process.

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

// Forks; in the child, standard output and standard error go to pipes and
// body runs with the write end of a third pipe (sideFd) for reports of its
// own. If body returns, the child exits with status 0 without running exit
// handlers. The parent collects all three texts and the way the child ended.
ChildResult RunInChild(const std::function<void(int sideFd)>& body);

}  // namespace testing_support
