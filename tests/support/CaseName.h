#pragma once

#include <ostream>
#include <string>

// Table-driven tests: each row has a `what`, printed as the row's name in
// test listings and failure messages, and
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::Values(...), CaseName);
// names the instantiated tests after it.

template <class Case>
    requires requires(const Case& c) { c.what; }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.what); };
