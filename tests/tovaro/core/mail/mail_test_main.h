#pragma once
// Mail dates are local times: the mail tests read them in UTC, in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace quillory::test {

class UtcDates : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::setlocale(LC_TIME, "C");
  }
};

} // namespace quillory::test
