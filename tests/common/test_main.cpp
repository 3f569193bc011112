// The main of every test executable.
//
// Each process runs with HOME set to a fresh empty folder, so no test can
// touch a real user data folder, and with CORVENDALE_DATA pointing at the
// build tree's assembled data folder. When an X display is available it also
// makes a GL compatibility context current on the main thread, on a window
// that is never mapped, so tests of GL code need no set-up of their own.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gl_context.h"
#include "test_support.h"

namespace cvtest {
extern std::string g_homeDir;
extern bool g_hasGL;
}  // namespace cvtest

namespace {

std::string makeHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "cvtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::setlocale(LC_ALL, "en_US.utf-8")) std::setlocale(LC_ALL, "C.UTF-8");
  cvtest::g_homeDir = makeHome();
  setenv("HOME", cvtest::g_homeDir.c_str(), 1);
  setenv("CORVENDALE_DATA", CV_TEST_DATA_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  cvtest::g_hasGL = cvtest::openHiddenGL();
  int rc = RUN_ALL_TESTS();
  cvtest::keepGLDriversLoaded();  // drivers a test loaded later, too
  cvtest::closeHiddenGL();
  std::error_code ec;
  std::filesystem::remove_all(cvtest::g_homeDir, ec);  // does not follow links
  return rc;
}
