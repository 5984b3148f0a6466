/*
 * Checks that the test program runs on the null backend.
 */
#include "platform/backend.h"

#include <gtest/gtest.h>

TEST(Backend, TestsRunOnTheNullBackend) {
  EXPECT_EQ(platform::current_backend(), platform::Backend::null);
}
