#include "test_support.h"

#include <filesystem>

namespace cvtest {

std::string g_homeDir;  // set by the test main
bool g_hasGL = false;   // set by the test main

const std::string& homeDir() { return g_homeDir; }
std::string dataDir() { return CV_TEST_DATA_DIR; }
std::string sourceDir() { return CV_TEST_SOURCE_DIR; }
std::string buildDir() { return CV_TEST_BUILD_DIR; }
bool hasGL() { return g_hasGL; }

std::string freshFolder(const std::string& name) {
  std::filesystem::path p = std::filesystem::path(g_homeDir) / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

}  // namespace cvtest
