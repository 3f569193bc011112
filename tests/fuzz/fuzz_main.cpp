// The libFuzzer entry of the readers: the environment variable
// CV_FUZZ_TARGET names the reader one run fuzzes (scripts/fuzz sets it).
// Like a test process it runs in a fresh HOME, which it removes at exit,
// with the build tree's data folder.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../common/gl_context.h"
#include "../common/library_setup.h"
#include "../common/test_support.h"
#include "fuzz_readers.h"

namespace cvtest {
extern std::string g_homeDir;
extern bool g_hasGL;
}  // namespace cvtest

namespace {

const cvfuzz::_fuzzreader* g_reader = nullptr;

// At exit, before the library's lists are destroyed with the pixel
// buffers they own, the lists are released, so the leak check at exit
// reports only what a reader lost.
void removeHome() {
  if (g_reader && g_reader->needsLibrary) cvtest::resetLists();
  std::error_code ec;
  if (!cvtest::g_homeDir.empty()) std::filesystem::remove_all(cvtest::g_homeDir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::setlocale(LC_ALL, "en_US.utf-8")) std::setlocale(LC_ALL, "C.UTF-8");
  const char* name = std::getenv("CV_FUZZ_TARGET");
  g_reader = cvfuzz::findReader(name ? name : "");
  if (!g_reader) {
    std::fprintf(stderr, "CV_FUZZ_TARGET names no reader; the readers are:\n");
    for (const cvfuzz::_fuzzreader& r : cvfuzz::readers()) std::fprintf(stderr, "  %s\n", r.name);
    std::exit(2);
  }
  std::string home = (std::filesystem::temp_directory_path() / "cvfuzz-XXXXXX").string();
  if (!mkdtemp(home.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  cvtest::g_homeDir = home;
  std::atexit(removeHome);
  setenv("HOME", home.c_str(), 1);
  setenv("CORVENDALE_DATA", CV_TEST_DATA_DIR, 0);
  if (g_reader->needsGL) {
    cvtest::g_hasGL = cvtest::openHiddenGL();
    if (!cvtest::g_hasGL) {
      std::fprintf(stderr, "%s needs a display with GL (run under xvfb-run)\n", g_reader->name);
      std::exit(2);
    }
  }
  cvfuzz::setUpProcess(*g_reader);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_reader->feed(cvfuzz::writeInput(*g_reader, data, size));
  return 0;
}
