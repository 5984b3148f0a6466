// Strings by number: the buffer rules of the loader and the shared buffer of get_string.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/basegame.h"
#include "app/core/string_resources.h"
#include "testing/app_sandbox.h"

namespace {

class Strings : public ::testing::Test {
 protected:
  void SetUp() override {
    box.write_strings("10\tHello\n11\t" + std::string(3000, 'w') + "\n12\t\n13\tSecond\n");
    ASSERT_TRUE(load_string_library(box.library().c_str()));
  }
  void TearDown() override {
    free_string_library();
    free_string_buffer();
  }
  app_test::Sandbox box;
};

TEST_F(Strings, LoaderBufferRules) {
  char buf[256];
  EXPECT_EQ(load_string_resource(string_library_handle, 10, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Hello");
  EXPECT_EQ(string_scratch_size(), 4192);
  // A 3000-character text into 256 bytes: 255 characters and the terminator; the scratch
  // buffer stays at its least size.
  EXPECT_EQ(load_string_resource(string_library_handle, 11, buf, sizeof buf), 255);
  EXPECT_EQ(std::strlen(buf), 255u);
  EXPECT_EQ(string_scratch_size(), 4192);
  char one[1] = {'x'};
  EXPECT_EQ(load_string_resource(string_library_handle, 10, one, 1), 0);
  EXPECT_EQ(one[0], 0);
  // A missing id and an empty text give an empty buffer.
  std::strcpy(buf, "old");
  EXPECT_EQ(load_string_resource(string_library_handle, 99, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(load_string_resource(string_library_handle, 12, buf, sizeof buf), 0);
  EXPECT_EQ(load_string_resource(string_library_handle, 10, nullptr, 10), 0);
  EXPECT_EQ(load_string_resource(string_library_handle, 10, buf, 0), 0);
  // A large request grows the scratch buffer to twice its size.
  std::string big(5000, 0);
  EXPECT_EQ(load_string_resource(string_library_handle, 11, big.data(), 5000), 3000);
  EXPECT_EQ(string_scratch_size(), 10000);
  // Without a library every text is empty.
  EXPECT_EQ(load_string_resource(nullptr, 10, buf, sizeof buf), 0);
  free_string_buffer();
  EXPECT_EQ(string_scratch_size(), 0);
}

TEST_F(Strings, SharedBufferIsOverwritten) {
  program_info info;
  box.fill(info);
  basegame g(&info, 0);
  char* first = g.get_string(10);
  EXPECT_STREQ(first, "Hello");
  char* second = g.get_string(13);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Second");
  char small[4];
  EXPECT_STREQ(g.copy_string(10, small, sizeof small), "Hel");
  EXPECT_STREQ(g.copy_string(77, small, sizeof small), "");
}

}  // namespace
