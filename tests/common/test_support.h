// Shared helpers of the test executables.
#pragma once
#include <string>

namespace cvtest {

// The fresh, empty HOME folder this test process runs in (ends in no slash).
const std::string& homeDir();
// The assembled data folder of the build tree.
std::string dataDir();
// The source tree's root, for fixtures kept under tests/.
std::string sourceDir();
// The build tree's root (the built program lives there).
std::string buildDir();
// True when the shared test main made a GL context current on this thread.
bool hasGL();
// A fresh empty folder under HOME, for a test that needs its own.
std::string freshFolder(const std::string& name);

}  // namespace cvtest

// Skips the current test when there is no GL context (no DISPLAY).
#define CV_REQUIRE_GL()                                        \
  do {                                                         \
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";     \
  } while (0)
