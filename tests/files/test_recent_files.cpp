// The recent-files list: order and bounds, icons, the list file and what a
// damaged list file does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "files/recent_files.h"
#include "files_fixture.h"

namespace {

namespace fs = std::filesystem;

// Fills the recent-files list from small pictures and checks it in memory, as raw bytes of the
// list file and after loading it again. openAs prepares document 1 and a file at its path,
// addNewFromDcd then puts it at the front of recentN and writes the list file, and init or a
// second list object reads that file back. The damage tests change the saved bytes between those
// two steps. The tests share recentN and document 1, so SetUp clears the list and deletes its file
// first.
std::vector<uint8_t> readPathBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Truncates the old file, so a shorter damaged version leaves no tail of the longer one behind.
void writePathBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Stores v with its lowest byte first, as the list file does: 232 becomes e8 00 00 00 and -1
// becomes four ff bytes. The four bytes must already exist, since b is not grown.
void set32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

class RecentFiles : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    recentN.clearMemoryOnExit();
    dir = folder("recent");
    fs::create_directories(listFile().parent_path());
    // Removing a file that does not exist is no error here, so the first test passes this line
    // too.
    fs::remove(listFile());
  }
  void TearDown() override {
    recentN.clearMemoryOnExit();
    FilesTest::TearDown();
  }
  fs::path listFile() const { return fs::path(narrow(_recentfilesN::filePath())); }
  // Document 1 as a W x H picture of one colour saved under name.
  std::wstring openAs(const std::wstring& name, int W, int H, uint8_t red) {
    _DOCUMENT& d = doc[1];
    d.deleteDoc();
    d.init(W, H, 1);
    d.layersCount = 1;
    paintRect(d.layers[0], 0, 0, W, H, _rgba{red, 20, 30, 255});
    d.refresh();
    d.makeRenderData();
    d.path = dir + name;
    // The content does not matter, but the file must exist: init drops entries whose file is gone.
    std::ofstream(narrow(d.path)) << "x";
    return d.path;
  }
  std::wstring dir;
};

TEST_F(RecentFiles, NewestFirstTenAtMostAndASaveMovesItsEntryToTheFront) {
  std::vector<std::wstring> paths;
  // Eleven pictures for ten places, so p0 falls out and p1 is the last one left.
  for (int i = 0; i < 11; i++) {
    paths.push_back(openAs(L"p" + std::to_wstring(i) + L".cvd", 40, 40, uint8_t(i * 20)));
    recentN.addNewFromDcd(true);
  }
  ASSERT_EQ(recentN.list.size(), 10u);
  EXPECT_EQ(recentN.list.front().path, paths[10]);
  EXPECT_EQ(recentN.list.back().path, paths[1]) << "the oldest is dropped";

  // Saving p5 again, repainted, brings it to the front with a new icon.
  openAs(L"p5.cvd", 40, 40, 250);
  recentN.addNewFromDcd(false);
  ASSERT_EQ(recentN.list.size(), 10u);
  EXPECT_EQ(recentN.list.front().path, paths[5]);
  // The loop used reds from 0 to 200, so 250 can only come from the repainted picture.
  EXPECT_EQ(recentN.list.front().pixels[0], 250);
  // The entry is found by its path and moved, not added a second time; the size stays ten and p10
  // slides to second place.
  EXPECT_EQ(std::count_if(recentN.list.begin(), recentN.list.end(),
                          [&](const _recfile& e) { return e.path == paths[5]; }),
            1);
  EXPECT_EQ(recentN.list[1].path, paths[10]);

  // The file starts with the version 232 and reads back the same.
  const std::vector<uint8_t> bytes = readPathBytes(listFile());
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes[0], 0xe8);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 0);
  // A second object knows only what the file holds, so equal entries prove the file and not the
  // memory.
  _recentfilesN again;
  ASSERT_TRUE(again.load());
  ASSERT_EQ(again.list.size(), 10u);
  for (size_t i = 0; i < 10; i++) {
    EXPECT_EQ(again.list[i].path, recentN.list[i].path);
    EXPECT_EQ(again.list[i].pixels, recentN.list[i].pixels);
  }
  EXPECT_FALSE(fs::exists(narrow(_recentfilesN::filePath()) + ".tmp"));
}

TEST_F(RecentFiles, IconSizesFollowTheDocumentsShape) {
  struct Case {
    int W, H, iw, ih;
  } cases[] = {{3000, 1000, 64, 21}, {1000, 3000, 21, 64}, {500, 500, 64, 64}, {10000, 10, 64, 1}};
  for (const Case& c : cases) {
    int iw = 0, ih = 0;
    // The longer side becomes 64 and the other follows in proportion: 1000 * 64 / 3000 = 21.3
    // gives 21. For 10000 x 10 the result would be 0.064, which is raised to 1 so that the icon
    // keeps a row.
    ASSERT_TRUE(recentIconSize(c.W, c.H, 64, iw, ih));
    EXPECT_EQ(iw, c.iw) << c.W << "x" << c.H;
    EXPECT_EQ(ih, c.ih) << c.W << "x" << c.H;
  }
  openAs(L"wide.cvd", 3000, 1000, 200);
  recentN.addNewFromDcd(false);
  ASSERT_EQ(recentN.list.size(), 1u);
  const _recfile& e = recentN.list[0];
  EXPECT_EQ(e.iconWidth, 64);
  EXPECT_EQ(e.iconHeight, 21);
  ASSERT_EQ(e.pixels.size(), 64u * 21u * 4u);
  EXPECT_EQ(e.pixels[0], 200);
  EXPECT_EQ(e.pixels[3], 255);
}

TEST_F(RecentFiles, EntriesWhoseFilesAreGoneVanishAtStart) {
  const std::wstring a = openAs(L"a.cvd", 20, 20, 1);
  recentN.addNewFromDcd(false);
  const std::wstring b = openAs(L"b.cvd", 20, 20, 2);
  recentN.addNewFromDcd(false);
  fs::remove(narrow(a));
  // The list file still names both pictures, as a was deleted after the last write. init drops it
  // without a message, since a missing picture is not a damaged list.
  recentN.init();
  ASSERT_EQ(recentN.list.size(), 1u);
  EXPECT_EQ(recentN.list[0].path, b);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(RecentFiles, RemovingAnEntryRewritesTheFile) {
  for (int i = 0; i < 3; i++) {
    openAs(L"r" + std::to_wstring(i) + L".cvd", 20, 20, 1);
    recentN.addNewFromDcd(false);
  }
  // Newest first the list is r2, r1, r0, so index 1 is r1.
  recentN.remove(1);
  _recentfilesN again;
  ASSERT_TRUE(again.load());
  ASSERT_EQ(again.list.size(), 2u);
  EXPECT_EQ(again.list[0].path, dir + L"r2.cvd");
  EXPECT_EQ(again.list[1].path, dir + L"r0.cvd");
}

// A well-formed list of three entries, then each damage to it.
TEST_F(RecentFiles, ADamagedListIsRefusedWholeWithAMessage) {
  for (int i = 0; i < 3; i++) {
    openAs(L"h" + std::to_wstring(i) + L".cvd", 30, 10, 1);
    recentN.addNewFromDcd(false);
  }
  const std::vector<uint8_t> good = readPathBytes(listFile());
  // Offsets of the first entry: tag at 8, length at 12, then icon size,
  // width, height, the path's count at 28.
  std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
  damaged.push_back({"count -1", good});
  set32(damaged.back().second, 4, -1);
  damaged.push_back({"count 1000000", good});
  set32(damaged.back().second, 4, 1000000);
  // The path's characters start at 32, after its count, so 40 bytes end inside them.
  damaged.push_back({"cut inside a path", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
  damaged.push_back({"path length past the end", good});
  // Close to the largest signed 32-bit value: added to the offset 32 it would overflow a 32-bit
  // sum, so a bounds check must not rely on one.
  set32(damaged.back().second, 28, 0x7ffffff0);
  damaged.push_back({"icon width 1000000", good});
  set32(damaged.back().second, 20, 1000000);
  damaged.push_back({"negative entry length", good});
  // Stepping by -8 from the entry's data at 16 would lead back to its own tag at 8.
  set32(damaged.back().second, 12, -8);
  {
    // 11 entries: one more copy of the first entry behind the others.
    std::vector<uint8_t> b = good;
    // The length counts the bytes after the tag and length fields, so the whole entry spans 8 to
    // 16 + firstLength.
    const int32_t firstLength = int32_t(b[12] | b[13] << 8 | b[14] << 16 | b[15] << 24);
    b.insert(b.end(), good.begin() + 8, good.begin() + 16 + firstLength);
    // Seven further copies make 3 + 1 + 7 = 11, so the data agrees with the count and only the
    // limit of ten is broken.
    for (int k = 0; k < 7; k++) b.insert(b.end(), good.begin() + 8, good.begin() + 16 + firstLength);
    set32(b, 4, 11);
    damaged.push_back({"11 entries", b});
  }
  {
    // A wrong tag in the third entry.
    std::vector<uint8_t> b = good;
    size_t at = 8;
    // Each step skips 8 bytes of tag and length plus the entry's data; two steps end on the third
    // tag.
    for (int k = 0; k < 2; k++) {
      const int32_t len = int32_t(b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | b[at + 7] << 24);
      at += 8 + size_t(len);
    }
    set32(b, at, 777);
    damaged.push_back({"bad tag in entry 3", b});
  }
  for (const auto& [what, bytes] : damaged) {
    writePathBytes(listFile(), bytes);
    shownMessages().clear();
    recentN.init();
    // Entries read before the damage are not kept either: with the bad third tag the first two are
    // whole, yet the list stays empty.
    EXPECT_TRUE(recentN.list.empty()) << what;
    ASSERT_EQ(shownMessages().size(), 1u) << what;
    EXPECT_NE(shownMessages()[0].find(L"recfiles.dat"), std::wstring::npos) << what;
  }
  // A version other than 232 reads like 232.
  std::vector<uint8_t> other = good;
  set32(other, 0, 5);
  writePathBytes(listFile(), other);
  recentN.init();
  EXPECT_EQ(recentN.list.size(), 3u);
}

TEST_F(RecentFiles, UnknownTrailingDataOfAnEntryIsSkipped) {
  openAs(L"t.cvd", 10, 10, 1);
  recentN.addNewFromDcd(false);
  std::vector<uint8_t> b = readPathBytes(listFile());
  const int32_t len = int32_t(b[12] | b[13] << 8 | b[14] << 16 | b[15] << 24);
  // The five bytes go to the entry's end, and the length grows by as many, so a reader that goes
  // by the length still finds where the entry stops.
  b.insert(b.begin() + 16 + len, {1, 2, 3, 4, 5});
  set32(b, 12, len + 5);
  writePathBytes(listFile(), b);
  recentN.init();
  ASSERT_EQ(recentN.list.size(), 1u);
  EXPECT_EQ(recentN.list[0].path, dir + L"t.cvd");
}

TEST_F(RecentFiles, AnUnwritableFolderLeavesTheOldFileAndSaysNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  openAs(L"u.cvd", 10, 10, 1);
  recentN.addNewFromDcd(false);
  const std::vector<uint8_t> before = readPathBytes(listFile());
  // Without write permission no file can be created in the folder or renamed over the list.
  fs::permissions(listFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  openAs(L"v.cvd", 10, 10, 1);
  recentN.addNewFromDcd(false);
  // Given back before the checks, so the folder can be written and cleaned up again whatever they
  // find.
  fs::permissions(listFile().parent_path(), fs::perms::owner_all);
  EXPECT_EQ(readPathBytes(listFile()), before);
  EXPECT_TRUE(shownMessages().empty());
}

}  // namespace
