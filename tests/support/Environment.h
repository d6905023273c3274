#pragma once

// Sets an environment variable of this process, replacing any value it had
// (setenv(name, value, 1); Windows' C library has _putenv_s for it).

#include <cstdlib>

namespace testing_support {

inline void SetEnvironment(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

}  // namespace testing_support
