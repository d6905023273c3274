// RunInChild on Windows, which cannot fork: the test program starts itself
// again with a filter that selects only the running test, and an
// environment variable that names three files. In that child the test runs
// again from its start; the variable also says which of the test's calls of
// RunInChild is the child's. The calls before it return an empty result at
// once; that one sends standard output and standard error to the first two
// files, runs body with the third one open as sideFd and ends the child
// with status 0 if body returns. The parent reads the three files once the
// child has ended.
//
// So on Windows the code of a test before a RunInChild runs in both
// processes, and must make the same state in each; what the calls before it
// report in the child is not looked at.

#include "ChildProcess.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

namespace {

constexpr const char* kChildFiles = "LUMORB_CHILD_FILES";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TemporaryFile()
{
    char dir[MAX_PATH + 1], name[MAX_PATH + 1];
    if (GetTempPathA(sizeof dir, dir) == 0 || GetTempFileNameA(dir, "lch", 0, name) == 0)
        throw std::runtime_error("GetTempFileName failed");
    return name;
}

// The calls of RunInChild so far in the running test: which test, how many.
const ::testing::TestInfo* countedTest = nullptr;
int calls = 0;

// In the child: the body with the files named, then the end of the process.
[[noreturn]] void RunBody(const std::string& files, const std::function<void(int sideFd)>& body)
{
    const size_t a = files.find('|'), b = files.find('|', a + 1);
    const std::string paths[3] = {files.substr(0, a), files.substr(a + 1, b - a - 1), files.substr(b + 1)};
    std::fflush(nullptr);  // what GoogleTest printed so far stays out of the files
    int fds[3];
    for (int i = 0; i < 3; ++i) {
        fds[i] = _open(paths[i].c_str(), _O_WRONLY | _O_BINARY | _O_TRUNC);
        if (fds[i] < 0) std::_Exit(125);
    }
    _dup2(fds[0], 1);
    _dup2(fds[1], 2);
    // Bytes as written, as on POSIX: no "\r" before each "\n".
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    body(fds[2]);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

ChildResult RunInChild(const std::function<void(int sideFd)>& body)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) throw std::runtime_error("RunInChild outside a test");
    if (test != countedTest) {
        countedTest = test;
        calls = 0;
    }
    const int call = calls++;
    // "<call>|<out>|<err>|<side>" in the child.
    if (const char* value = std::getenv(kChildFiles)) {
        const std::string text = value;
        const size_t bar = text.find('|');
        if (std::atoi(text.substr(0, bar).c_str()) != call) return ChildResult{};
        RunBody(text.substr(bar + 1), body);
    }

    const std::string paths[3] = {TemporaryFile(), TemporaryFile(), TemporaryFile()};
    const std::string files = std::to_string(call) + "|" + paths[0] + "|" + paths[1] + "|" + paths[2];

    char program[MAX_PATH + 1];
    if (GetModuleFileNameA(nullptr, program, sizeof program) == 0)
        throw std::runtime_error("GetModuleFileName failed");
    std::string command = std::string("\"") + program + "\" --gtest_filter=" + test->test_suite_name() + "." +
                          test->name();
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');

    // The child inherits the environment with the files named in it; what
    // GoogleTest itself prints there goes nowhere.
    std::fflush(nullptr);
    SetEnvironmentVariableA(kChildFiles, files.c_str());
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION child{};
    const BOOL started =
        CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableA(kChildFiles, nullptr);
    CloseHandle(nul);
    if (!started) throw std::runtime_error("CreateProcess failed");

    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    ChildResult result;
    // An exit code of 0xC0000000 and above is an exception's (a crash),
    // Windows' counterpart of a killing signal.
    result.exited = code < 0xC0000000u;
    result.status = int(code);
    result.out = ReadFile(paths[0]);
    result.err = ReadFile(paths[1]);
    result.side = ReadFile(paths[2]);
    for (const std::string& path : paths) DeleteFileA(path.c_str());
    return result;
}

}  // namespace testing_support
