// Every kept case of the fuzz targets (tests/fuzz/cases/<reader>/) fed to
// its reader: each is a file that once crashed a reader, made it hang or
// made it take gigabytes. The reader must refuse it and return at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../common/library_setup.h"
#include "../common/test_support.h"
#include "document/layer.h"
#include "files/image_files.h"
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
double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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
      // Processor time, not the clock's: a busy machine stretches the
      // wall time of a refusal that is quick.
      const double start = processSeconds();
      const bool taken = reader.feed(input);
      const double seconds = processSeconds() - start;
      EXPECT_FALSE(taken) << reader.name << ": " << c.filename();
      EXPECT_LT(seconds, 1.0) << reader.name << ": " << c.filename();
      ++fed;
    }
  }
  cvtest::resetLists();
  messageBoxHook = nullptr;
  EXPECT_GT(fed, 0);
}

// Every reader takes at least one of its committed seeds, so fuzzing starts
// inside the reader and not at its first refusal (a seed may be a picture
// of a size its reader refuses, to be mutated into one it takes). The
// readers that start the brush library are left to their own processes:
// one process starting it again after a package import keeps pictures of
// the earlier start past the lists' reset.
TEST(FuzzCases, EveryReaderTakesOneOfItsSeeds) {
  const fs::path seeds = fs::path(cvtest::sourceDir()) / "tests" / "fuzz" / "seeds";
  int readers = 0;
  for (const cvfuzz::_fuzzreader& reader : cvfuzz::readers()) {
    const fs::path folder = seeds / reader.name;
    if (reader.needsLibrary || (reader.needsGL && !cvtest::hasGL())) continue;
    ASSERT_TRUE(fs::is_directory(folder)) << reader.name << " has no seeds";
    std::set<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) files.insert(e.path());
    cvfuzz::setUpProcess(reader);
    int taken = 0;
    for (const fs::path& f : files) {
      const std::vector<uint8_t> bytes = readBytes(f);
      taken += reader.feed(cvfuzz::writeInput(reader, bytes.data(), bytes.size())) ? 1 : 0;
    }
    EXPECT_GT(taken, 0) << reader.name;
    ++readers;
  }
  cvtest::resetLists();
  messageBoxHook = nullptr;
  EXPECT_GT(readers, 0);
}

// A JPEG cut inside its picture data is refused with a message that says
// so, wherever the cut falls, down to the end marker alone.
TEST(FuzzCases, ACutJpegIsRefusedAndSaysSo) {
  cvfuzz::setUpProcess(*cvfuzz::findReader("image_jpg"));
  std::vector<uint8_t> pixels(40 * 40 * 3), jpg;
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 131 ^ i >> 3);
  ASSERT_TRUE(jpegEncode(pixels.data(), 40, 40, 3, 3, 90, jpg));
  size_t scan = 0;
  for (size_t i = 0; i + 1 < jpg.size(); ++i)
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xDA) scan = i;
  ASSERT_GT(scan, 0u);
  const fs::path file = fs::path(cvtest::freshFolder("cut-jpeg")) / "cut.jpg";
  const std::string name = file.string();
  const std::wstring path(name.begin(), name.end());
  _layer layer;
  layer.init(64, 64, 999);
  const size_t rest = jpg.size() - scan;
  struct Cut {
    size_t keep;
    bool opens;
  };
  for (const Cut c : {Cut{jpg.size(), true}, Cut{jpg.size() - 2, false}, Cut{scan + 20, false},
                      Cut{scan + rest / 2, false}, Cut{jpg.size() - 12, false}}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(jpg.data()), std::streamsize(c.keep));
    cvfuzz::shownMessages().clear();
    EXPECT_EQ(loadBmpJpg(path, &layer, false, 1), c.opens) << c.keep << " of " << jpg.size();
    if (c.opens) {
      EXPECT_TRUE(cvfuzz::shownMessages().empty());
    } else {
      ASSERT_EQ(cvfuzz::shownMessages().size(), 1u);
      EXPECT_EQ(cvfuzz::shownMessages()[0], L"Error opening file: the file is truncated");
    }
  }

  messageBoxHook = nullptr;
}

}  // namespace
