// The window placement file "Data/wplace.dat".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "platform/user_folders.h"
#include "platform/window_placement.h"

namespace {

// Gives the tests an empty place for the file and a zeroed mainWindow, and reads and writes the
// file as raw fields so that its layout is checked independently of _hwndplace.
class WindowPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GETProfilePath());
    mkdir((cvtest::homeDir() + "/Corvendale").c_str(), 0777);
    // mkdir makes one level only, so the parent folder has to come first.
    mkdir((cvtest::homeDir() + "/Corvendale/Data").c_str(), 0777);
    file_ = cvtest::homeDir() + "/Corvendale/Data/wplace.dat";
    std::remove(file_.c_str());
    saved_ = mainWindow;
    mainWindow = {};
  }
  void TearDown() override { mainWindow = saved_; }

  // Writes little-endian 32-bit fields whatever the host's byte order. Going through uint32_t
  // gives negatives a defined pattern: -40 becomes D8 FF FF FF.
  void writeFile(const std::vector<int32_t>& fields) {
    std::ofstream out(file_, std::ios::binary);
    for (int32_t v : fields) {
      uint32_t u = uint32_t(v);
      char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
      out.write(b, 4);
    }
  }
  // A missing file gives an empty list. The top byte is widened to uint32_t before its shift,
  // since 0x80 or more shifted by 24 doesn't fit an int.
  std::vector<int32_t> readFile() {
    std::ifstream in(file_, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::vector<int32_t> fields;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
      fields.push_back(int32_t(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                               uint32_t(bytes[i + 3]) << 24));
    if (bytes.size() % 4) fields.push_back(-999999);  // a torn field shows up
    return fields;
  }
  std::string file_;
  _mainwindowstate saved_;
};

TEST_F(WindowPlacement, WindowedPlacementRoundTrips) {
  _hwndplace out;
  out.x = 120;
  out.y = -40;
  out.width = 1300;
  out.height = 700;
  mainWindow.windowed = 1;
  ASSERT_TRUE(out.save());
  // x, y, width, height, two metrics, the windowed flag, two metrics.
  EXPECT_EQ(readFile(), (std::vector<int32_t>{120, -40, 1300, 700, 0, 0, 1, 0, 0}));
  EXPECT_FALSE(std::ifstream(file_ + ".tmp"));

  _hwndplace in;
  // Cleared so that the values checked below can only come from load().
  mainWindow = {};
  in.load();
  EXPECT_EQ(in.x, 120);
  EXPECT_EQ(in.y, -40);
  EXPECT_EQ(in.width, 1300);
  EXPECT_EQ(in.height, 700);
  EXPECT_EQ(in.windowed, 1);
  EXPECT_EQ(mainWindow.windowed, 1);
  EXPECT_EQ(mainWindow.restoreLeft, 120);
  EXPECT_EQ(mainWindow.restoreTop, -40);
  // The rectangle holds edges, not sizes: 120 + 1300 = 1420, and -40 + 700 = 660 for the bottom.
  EXPECT_EQ(mainWindow.restoreRight, 1420);
  EXPECT_EQ(mainWindow.restoreBottom, 660);
}

// With the flag at 0, load moves the corner by 10 and takes 30 off the width and 20 off the
// height: right is 10 + 994 = 1004, bottom 10 + 748 = 758.
TEST_F(WindowPlacement, FullScreenPlacementShrinksTheRestoreRectangle) {
  writeFile({0, 0, 1024, 768, 5, 6, 0, 7, 8});
  _hwndplace p;
  p.load();
  EXPECT_EQ(mainWindow.windowed, 0);
  EXPECT_EQ(mainWindow.restoreLeft, 10);
  EXPECT_EQ(mainWindow.restoreTop, 10);
  EXPECT_EQ(mainWindow.restoreRight, 1004);
  EXPECT_EQ(mainWindow.restoreBottom, 758);
  // The file holds 5 and 6 here, but load leaves these two at 0; the last two metrics are kept as
  // read.
  EXPECT_EQ(p.metric0, 0);
  EXPECT_EQ(p.metric1, 0);
  EXPECT_EQ(p.metric2, 7);
  EXPECT_EQ(p.metric3, 8);
}

TEST_F(WindowPlacement, AnyNonZeroFlagIsWindowed) {
  writeFile({1, 2, 3, 4, 0, 0, 7, 0, 0});
  _hwndplace p;
  p.load();
  EXPECT_EQ(p.windowed, 1);
  // 1 + 3: a windowed placement isn't shrunk.
  EXPECT_EQ(mainWindow.restoreRight, 4);
}

TEST_F(WindowPlacement, MissingOrShortFileKeepsWhatItLacks) {
  _hwndplace p;
  mainWindow.restoreLeft = 77;
  p.load();
  EXPECT_EQ(p.width, 1024);
  EXPECT_EQ(mainWindow.restoreLeft, 77);

  writeFile({50, 60});
  // Two stray bytes make a torn third field, which must be ignored so that the width keeps its
  // default of 1024.
  std::ofstream(file_, std::ios::binary | std::ios::app).write("\x01\x02", 2);
  _hwndplace q;
  q.load();
  EXPECT_EQ(q.x, 60);  // not windowed: shrunk by 10
  EXPECT_EQ(q.y, 70);
  EXPECT_EQ(q.width, 1024 - 30);
  EXPECT_EQ(q.height, 768 - 20);
}

TEST_F(WindowPlacement, ExtremeValuesDoNotOverflow) {
  writeFile({INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 0, 0, 0, 0, 0});
  _hwndplace p;
  p.load();  // the sanitizers catch a signed overflow here
  // The shift by 10 wraps round: INT32_MAX + 1 is INT32_MIN, and 9 more follow.
  EXPECT_EQ(p.x, INT32_MIN + 9);
}

// At -32000 the object's own position is useless, so save writes the restore rectangle as position
// and size, 900 - 100 = 800 by 650 - 50 = 600, and sets the windowed flag although mainWindow has
// 0.
TEST_F(WindowPlacement, MinimisedWindowKeepsTheRestoreRectangle) {
  _hwndplace p;
  p.x = -32000;
  p.y = -32000;
  mainWindow.windowed = 0;
  mainWindow.restoreLeft = 100;
  mainWindow.restoreTop = 50;
  mainWindow.restoreRight = 900;
  mainWindow.restoreBottom = 650;
  ASSERT_TRUE(p.save());
  EXPECT_EQ(readFile(), (std::vector<int32_t>{100, 50, 800, 600, 0, 0, 1, 0, 0}));
}

TEST_F(WindowPlacement, FailedSaveKeepsTheLastFile) {
  writeFile({1, 2, 3, 4, 0, 0, 1, 0, 0});
  // A folder where the temporary file would go makes the write fail.
  mkdir((file_ + ".tmp").c_str(), 0777);
  _hwndplace p;
  // Differs from the 1 on disk, so a save that touched the real file would show.
  p.x = 99;
  EXPECT_FALSE(p.save());
  EXPECT_EQ(readFile(), (std::vector<int32_t>{1, 2, 3, 4, 0, 0, 1, 0, 0}));
  // Left in place, the folder would make saves in later tests fail too.
  rmdir((file_ + ".tmp").c_str());
}

}  // namespace
