// Every kept case of the fuzz targets (tests/fuzz/cases/<reader>/) fed to
// its reader: each is a file that once crashed a reader, made it hang or
// made it take gigabytes. The reader must refuse it and return at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../common/library_setup.h"
#include "../common/test_support.h"
#include "fuzz_readers.h"
#include "platform/platform_globals.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

fs::path casesRoot() { return fs::path(cvtest::sourceDir()) / "tests" / "fuzz" / "cases"; }

TEST(FuzzCases, EveryCaseFolderNamesAReader) {
  for (const fs::directory_entry& e : fs::directory_iterator(casesRoot()))
    EXPECT_NE(cvfuzz::findReader(e.path().filename().string()), nullptr) << e.path();
}

// One process serves every reader, so each reader's set-up runs before its
// cases; the cases of a reader needing GL are skipped without a display.
TEST(FuzzCases, EveryCaseIsRefusedQuickly) {
  int fed = 0;
  for (const cvfuzz::_fuzzreader& reader : cvfuzz::readers()) {
    const fs::path folder = casesRoot() / reader.name;
    if (!fs::is_directory(folder)) continue;
    if (reader.needsGL && !cvtest::hasGL()) continue;
    std::set<fs::path> cases;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) cases.insert(e.path());
    cvfuzz::setUpProcess(reader);
    for (const fs::path& c : cases) {
      const std::vector<uint8_t> bytes = readBytes(c);
      const std::wstring input = cvfuzz::writeInput(reader, bytes.data(), bytes.size());
      const auto start = std::chrono::steady_clock::now();
      const bool taken = reader.feed(input);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_FALSE(taken) << reader.name << ": " << c.filename();
      EXPECT_LT(seconds, 1.0) << reader.name << ": " << c.filename();
      ++fed;
    }
  }
  cvtest::resetLists();
  messageBoxHook = nullptr;
  EXPECT_GT(fed, 0);
}

}  // namespace
