#pragma once
// Rows of parameterised tests, named by what they try: the test's name and
// its printed parameter are the row's name, the same in every build.
//
//   struct SpeedCase : test_support::NamedCase {
//     double seconds;
//   };
//   INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTest, ::testing::Values(SpeedCase{"Short", 0.1}),
//                            test_support::CaseName());
//
// GoogleTest finds PrintTo through the case's base class, so a case may sit
// in an unnamed namespace.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace test_support {

struct NamedCase {
  const char* name;
};

template <class Case>
  requires std::derived_from<Case, NamedCase>
void PrintTo(const Case& row, std::ostream* out) {
  *out << row.name;
}

// Names each instantiated test by its row's name.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace test_support
