// The test frame itself: every test runs in a fresh HOME and sees the
// assembled data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../common/test_support.h"

namespace fs = std::filesystem;

TEST(TestFrame, HomeIsFreshAndPrivate) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(std::string(home), cvtest::homeDir());
  EXPECT_NE(std::string(home).find("cvtest-"), std::string::npos);
  // Made for this process alone, readable by its owner only.
  EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(TestFrame, DataFolderIsAssembled) {
  const char* data = std::getenv("CORVENDALE_DATA");
  ASSERT_NE(data, nullptr);
  for (const char* f : {"/Defaults/font.ttf", "/Defaults/koreanfont.ttf", "/Defaults/arialuni.ttf"})
    EXPECT_TRUE(fs::exists(std::string(data) + f)) << f;
}

// Under the virtual X server every test process has a GL context, with the
// framebuffer objects and GLSL programs the interface needs.
TEST(TestFrame, GLContextWhenDisplayIsSet) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
  ASSERT_TRUE(cvtest::hasGL());
}
