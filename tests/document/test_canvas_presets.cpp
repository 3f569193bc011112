// Canvas presets: the built-in list, the file and its damage, the default
// marker, the size limit, the unit conversions and unique document names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "document/canvas_presets.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

// The path is built anew on each call from profilePath, so GETProfilePath has to succeed first;
// SetUp asserts that.
std::wstring presetsFile() { return std::wstring(profilePath) + L"Data/canvp.dat"; }
// Each wide character is cut to one char, so only plain ASCII paths and names come through
// unchanged.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they look inside.
std::vector<uint8_t> readBytes() {
  std::ifstream in(narrow(presetsFile()), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::vector<uint8_t>& b) {
  // Truncation matters where one test writes many files in turn: no tail of a longer predecessor
  // may survive behind a shorter one.
  std::ofstream out(narrow(presetsFile()), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A little-endian file written field by field.
struct _bytes {
  std::vector<uint8_t> b;
  // Appends the raw bytes of v in host order. Calls name T explicitly, since its size alone
  // decides how many bytes the field takes.
  template <class T>
  _bytes& put(T v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
    return *this;
  }
  // Writes a 32-bit count, then one 16-bit unit per character. A count of -2 means the true
  // length; another value is written as it is while the characters stay the same, so the count can
  // lie. The marker is -2 because -1 is itself one of the damaged counts tested.
  _bytes& text(const std::wstring& t, int32_t count = -2) {
    put<int32_t>(count == -2 ? int32_t(t.size()) : count);
    for (wchar_t c : t) put<uint16_t>(uint16_t(c));
    return *this;
  }
};

// One preset of the file; the fields the tests change are arguments.
std::vector<uint8_t> onePresetFile(int32_t n = 1, int32_t nameCount = -2, float width = 640,
                                   int32_t texCount = -2) {
  _bytes f;
  f.put<int32_t>(203).put<int32_t>(n);
  // Height comes before width: the 480 here is read back as the height and the argument as the
  // width.
  f.text(L"Mine", nameCount).put<float>(480).put<float>(width).put<int32_t>(72).put<int32_t>(0).put<uint8_t>(0);
  f.put<int32_t>(0);
  f.put<int32_t>(0).put<int32_t>(1).put<uint8_t>(0).put<uint8_t>(0).put<uint8_t>(0);
  f.text(L"Sketch");
  f.put<int32_t>(3).put<uint8_t>(0).put<uint8_t>(1).put<uint8_t>(0).put<uint8_t>(0).put<int32_t>(512);
  f.put<int32_t>(12).put<uint8_t>(0);
  for (float v : {512.0f, 1.0f, 100.0f, 100.0f, 1.0f, 0.0f, 0.0f}) f.put<float>(v);
  // The last field is an empty text, just a count of 0. With texCount at 1000000000 the count
  // promises characters and the file ends right after it.
  f.text(L"", texCount);
  return f.b;
}

// The tests share the global canvpres and one file on disk, so both are reset before and after
// each test; otherwise a list saved by one test would be loaded by the next.
class CanvasPresetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GETProfilePath());
    myCreateFolder(std::wstring(profilePath));
    myCreateFolder(std::wstring(profilePath) + L"Data");
    myDeleteFile(presetsFile());
    canvpres = _canvaspresets();
  }
  void TearDown() override {
    myDeleteFile(presetsFile());
    canvpres = _canvaspresets();
  }
  // Item 2 is not the default, so its name carries no marker and can be compared whole.
  static bool isBuiltIn(const _canvaspresets& p) {
    return p.items.size() == 13 && p.defaultIndex == 8 && p.items[2].name == L"1920x1080 (Full HD)";
  }
};

}  // namespace

TEST_F(CanvasPresetsTest, WithoutAFileTheBuiltInsAreWrittenAndReadBack) {
  EXPECT_FALSE(canvpres.loadPresetsList());
  ASSERT_TRUE(isBuiltIn(canvpres));
  EXPECT_EQ(canvpres.items[8].name, L"1600x900");
  EXPECT_EQ(canvpres.items[5].dpi, 300);
  ASSERT_TRUE(canvpres.savePresetsList());
  const std::vector<uint8_t> b = readBytes();
  // Guards the two copies below, which read the version from bytes 0 to 3 and the preset count
  // from bytes 4 to 7.
  ASSERT_GE(b.size(), 8u);
  int32_t version = 0, n = 0;
  std::memcpy(&version, b.data(), 4);
  std::memcpy(&n, b.data() + 4, 4);
  EXPECT_EQ(version, 203);
  EXPECT_EQ(n, 13);
  _canvaspresets read;
  // Emptied first, so that the 13 items counted below can only come from the file.
  read.items.clear();
  ASSERT_TRUE(read.loadPresetsList());
  EXPECT_EQ(read.items.size(), 13u);
  EXPECT_EQ(read.defaultIndex, 8);
  int w = 0, h = 0;
  read.getDefaultWH(w, h);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 900);
}

TEST_F(CanvasPresetsTest, OnlyTheDefaultKeepsItsMarkerAcrossARoundTrip) {
  // A star inside an ordinary name is taken for the marker: the name comes back as "A", with the
  // star and all after it gone.
  canvpres.items[3].name = L"A*B";
  canvpres.items[3].docset.bgMode = 2;
  canvpres.items[3].docset.bgColor = _rgba{10, 20, 30, 255};
  canvpres.items[3].docset.tex.enabled = 1;
  canvpres.items[3].docset.tex.contrast.val = 150;
  canvpres.items[3].texName = L"canvas";
  canvpres.items[3].docName = L"Study";
  canvpres.remakeCaptionForDefault();
  ASSERT_TRUE(canvpres.savePresetsList());
  ASSERT_TRUE(canvpres.savePresetsList());  // a second save adds no second marker
  _canvaspresets read;
  ASSERT_TRUE(read.loadPresetsList());
  for (size_t i = 0; i < read.items.size(); ++i)
    EXPECT_EQ(read.items[i].name.find(L'*') != std::wstring::npos, i == 8) << i << " " << narrow(read.items[i].name);
  // rfind with position 0 tests for a prefix. The next line compares the first and last "<<<",
  // which are the same place only if there is a single marker.
  EXPECT_EQ(read.items[8].name.rfind(L"1600x900* <<<", 0), 0u);
  EXPECT_EQ(read.items[8].name.find(L"<<<"), read.items[8].name.rfind(L"<<<"));
  EXPECT_EQ(read.items[3].name, L"A");
  EXPECT_EQ(read.items[3].docset.bgMode, 2);
  EXPECT_EQ(read.items[3].docset.bgColor.packed(), (_rgba{10, 20, 30, 255}).packed());
  EXPECT_EQ(read.items[3].docset.tex.enabled, 1);
  EXPECT_FLOAT_EQ(read.items[3].docset.tex.contrast.val, 150);
  EXPECT_EQ(read.items[3].texName, L"canvas");
  EXPECT_EQ(read.items[3].docName, L"Study");
  // A new default moves the marker.
  read.defaultIndex = 2;
  // Changing defaultIndex alone leaves the names as they were; this call strips item 8 back to
  // "1600x900" and marks item 2.
  read.remakeCaptionForDefault();
  EXPECT_EQ(read.items[8].name, L"1600x900");
  EXPECT_NE(read.items[2].name.find(L'*'), std::wstring::npos);
}

// convertPixelsToSm takes a length in the given unit and returns pixels; convertSmToPixels goes
// the other way. For example 210 mm at 300 dpi is 210 / 25.4 x 300 = 2480.3, and 297 mm is 3507.9,
// which the int cast cuts to 3507.
TEST_F(CanvasPresetsTest, UnitsConvertToPixelsAndBack) {
  EXPECT_EQ(int(convertPixelsToSm(kUnitMillimetres, 210, 300)), 2480);
  EXPECT_EQ(int(convertPixelsToSm(kUnitMillimetres, 297, 300)), 3507);
  EXPECT_FLOAT_EQ(convertPixelsToSm(kUnitMillimetres, 25.4f, 72), 72);
  EXPECT_FLOAT_EQ(convertPixelsToSm(kUnitInches, 2, 150), 300);
  EXPECT_FLOAT_EQ(convertPixelsToSm(kUnitPixels, 17, 300), 17);
  EXPECT_FLOAT_EQ(convertSmToPixels(kUnitInches, 300, 150), 2);
  EXPECT_FLOAT_EQ(convertSmToPixels(kUnitMillimetres, 72, 72), 25.4f);
  // The last argument is the full length that a percentage refers to: 500 of 1000 pixels is 50.
  // For pixels it has no effect.
  EXPECT_FLOAT_EQ(convertSmToPixelsP(kUnitPercent, 500, 72, 1000), 50);
  EXPECT_FLOAT_EQ(convertSmToPixelsP(kUnitPixels, 500, 72, 1000), 500);
}

// Both limits are themselves allowed, and one side out of range is enough to refuse the size.
TEST_F(CanvasPresetsTest, TheSizeLimitIsEightToThirtyThousand) {
  struct Row {
    int w, h;
    bool refused;
  } rows[] = {{8, 8, false},     {30000, 30000, false}, {7, 8, true},     {8, 7, true},
              {30001, 8, true},  {8, 30001, true},     {0, -5, true},    {1920, 1080, false}};
  for (const Row& r : rows) {
    // Fresh for each row, so a message from a refused size cannot leak into the check of an
    // accepted one.
    std::wstring message;
    EXPECT_EQ(tooLargeCanvas(r.w, r.h, message), r.refused) << r.w << " x " << r.h;
    EXPECT_EQ(message, r.refused ? L"Canvas size must be from 8 to 30000 pixels" : L"");
  }
}

TEST_F(CanvasPresetsTest, ADefaultOverTheLimitFallsBackToTheFirstPreset) {
  // 40000 is over the limit of 30000, so getDefaultWH does more than read: it makes preset 0 the
  // default, marks its name and saves the list.
  canvpres.items[8].width = 40000;
  int w = 0, h = 0;
  canvpres.getDefaultWH(w, h);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 900);
  EXPECT_EQ(canvpres.defaultIndex, 0);
  EXPECT_NE(canvpres.items[0].name.find(L'*'), std::wstring::npos);
  _canvaspresets read;
  // SetUp deleted the file and this test never saves, so a successful load proves that
  // getDefaultWH wrote it.
  ASSERT_TRUE(read.loadPresetsList()) << "the fallback is saved";
  EXPECT_EQ(read.defaultIndex, 0);
  // An index out of range gives the stand-alone entry.
  canvpres.defaultIndex = 99;
  EXPECT_EQ(canvpres.getDefaultList().name, L"Default");
  EXPECT_EQ(canvpres.getDefaultList().width, 1900);
  canvpres.getDefaultWH(w, h);
  EXPECT_EQ(w, 1600);
}

// A name is changed only on a clash: "Sketch" stays as it is, while "Untitled" skips the taken 2
// and becomes "Untitled 3".
TEST_F(CanvasPresetsTest, NamesAreMadeUniqueAmongTheOpenDocuments) {
  EXPECT_EQ(uniqueDocumentName(L"Untitled", {L"Untitled", L"Untitled 2"}), L"Untitled 3");
  EXPECT_EQ(uniqueDocumentName(L"Untitled", {}), L"Untitled");
  EXPECT_EQ(uniqueDocumentName(L"Sketch", {L"Untitled", L"Untitled 2"}), L"Sketch");
  EXPECT_EQ(uniqueDocumentName(L"", {L"a", L"b", L"c"}), L" 3") << "an empty name counts every document";
}

// Shows that the unchanged onePresetFile loads, so a refusal in the damage test comes from the cut
// or the altered field.
TEST_F(CanvasPresetsTest, AWellFormedFileIsReadWhole) {
  writeBytes(onePresetFile());
  ASSERT_TRUE(canvpres.loadPresetsList());
  ASSERT_EQ(canvpres.items.size(), 1u);
  EXPECT_EQ(canvpres.items[0].width, 640);
  EXPECT_EQ(canvpres.items[0].height, 480);
  EXPECT_EQ(canvpres.items[0].docName, L"Sketch");
  EXPECT_EQ(canvpres.items[0].docset.bgMode, 1);
  EXPECT_EQ(canvpres.defaultIndex, 0);
}

// A failed load must leave the list whole, never half replaced. The same canvpres goes through
// every case, so the built-ins are checked after each one.
TEST_F(CanvasPresetsTest, DamagedFilesKeepTheBuiltIns) {
  const std::vector<uint8_t> good = onePresetFile();
  // Cut at every byte.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    // Cut 0 is an empty file; the longest cut lacks just the last byte of the final count, and
    // even that is refused.
    writeBytes(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
    EXPECT_FALSE(canvpres.loadPresetsList()) << "cut at " << cut;
    ASSERT_TRUE(isBuiltIn(canvpres)) << "cut at " << cut;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Rows 0 to 2 alter the preset count (2 promises a second preset that is not there), 3 and 4 the
  // name length, 5 to 7 the width, 8 and 9 the length of the last text. A -2 keeps the true name
  // length so that a later argument can be changed.
  const std::vector<std::vector<uint8_t>> bad = {
      onePresetFile(1000000000), onePresetFile(-1),       onePresetFile(2),
      onePresetFile(1, -1),      onePresetFile(1, 1000000000), onePresetFile(1, -2, nan),
      onePresetFile(1, -2, std::numeric_limits<float>::infinity()), onePresetFile(1, -2, -4),
      onePresetFile(1, -2, 640, -1), onePresetFile(1, -2, 640, 1000000000)};
  for (size_t i = 0; i < bad.size(); ++i) {
    writeBytes(bad[i]);
    EXPECT_FALSE(canvpres.loadPresetsList()) << "row " << i;
    ASSERT_TRUE(isBuiltIn(canvpres)) << "row " << i;
  }
}
