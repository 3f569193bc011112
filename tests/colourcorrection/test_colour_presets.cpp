// Presets and colour-mask files on disk, their lists, and the bundles:
// names, round trips, and damaged or hostile files that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "colour_fixture.h"
#include "colourcorrection/fraw.h"
#include "colourcorrection/fraw_files.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

using cctest::narrow;

namespace {

namespace fs = std::filesystem;

// Widens byte by byte, one wchar_t per char, so the text passed in must be plain ASCII: a UTF-8
// character of several bytes would come out as several wrong characters.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The names are sorted because directory_iterator promises no order; with zero-padded numbers in
// front, files[0] is then the lowest-numbered file. A missing folder gives an empty list.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  if (fs::exists(folder))
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before the next line reads it. An existing file is truncated first.
void writeBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The type of v decides how many bytes are overwritten, so callers pass an int32_t or a float
// exactly. The caller also keeps at + sizeof v inside the buffer.
template <typename T>
void poke(std::vector<uint8_t>& b, size_t at, T v) {
  // memcpy, because offsets such as 10 and 18 are not aligned for a four-byte value.
  std::memcpy(b.data() + at, &v, sizeof v);
}

// Gives each test empty preset and mask folders below the home directory of the test process, so
// file numbers start at 001 and a leftover file cannot pass for one the test wrote.
class PresetFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (profilePath[0] == 0) macProfilePath();
    root = fs::path(cvtest::homeDir()) / "Corvendale";
    fs::remove_all(root / "Colors");
    fs::create_directories(root / "Colors" / "Presets");
    fs::create_directories(root / "Colors" / "Cmask");
  }
  fs::path presets() const { return root / "Colors" / "Presets"; }
  fs::path cmask() const { return root / "Colors" / "Cmask"; }

  // A state with two masks whose shifts are not neutral.
  static void fill(_fraw& f) {
    f.sliders[kSlotBrightness].val = 0.7f;
    f.sliders[kSlotHslHue].val = 0.25f;
    f.sliders[kSlotFinalChroma].val = 0.6f;
    f.blendMode = 3;
    // A mask has to be added before masks[0] is touched; the same holds for masks[1] below.
    f.addNewCustomMsk();
    f.masks[0].maskShift1.val = 0.8f;
    f.masks[0].hueOffset.val = 0.3f;
    f.addNewCustomMsk();
    f.masks[1].maskShift3.val = 0.1f;
    f.masks[1].rgbMode = true;
    // With two stops, stops[1] belongs to the saved state, and the size sum in
    // DamagedPresetsChangeNothing depends on this count.
    f.mapGradient.count = 2;
    f.mapGradient.stops[1].r = 0.25f;
  }

  fs::path root;
};

TEST_F(PresetFilesTest, NamesAndCaptions) {
  EXPECT_EQ(ccfiles::numberText(1), L"001");
  EXPECT_EQ(ccfiles::numberText(10), L"010");
  EXPECT_EQ(ccfiles::numberText(100), L"100");
  // One name per reason to refuse: empty, each kind of slash, the parent folder, two dots inside a
  // name, a leading dot and a control character.
  for (const wchar_t* bad : {L"", L"a/b", L"a\\b", L"..", L"x..y", L".hidden", L"tab\there"})
    EXPECT_FALSE(ccfiles::safeName(bad)) << narrow(bad);
  EXPECT_TRUE(ccfiles::safeName(L"Warm evening"));
  EXPECT_EQ(ccfiles::bundleName(L"looks", L".cvncc"), L"looks.cvncc");
  EXPECT_EQ(ccfiles::bundleName(L"looks.cvncc", L".cvncc"), L"looks.cvncc");
  _fraw f;
  EXPECT_FALSE(f.savePreset(L"../evil"));
  EXPECT_TRUE(listing(presets()).empty());
  // The two entries are Presets and Cmask themselves. A file written as "../evil" from Presets
  // would have landed here as a third.
  EXPECT_TRUE(listing(root / "Colors").size() == 2);
}

TEST_F(PresetFilesTest, APresetKeepsItsMasksAndMaskFilesLoadWithoutShifts) {
  _fraw f;
  fill(f);
  ASSERT_TRUE(f.savePreset(L"Warm"));
  const std::vector<std::string> files = listing(presets());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("001_Warm_", 0), 0u) << files[0];
  EXPECT_EQ(files[0].substr(files[0].size() - 4), ".dat");
  // "001_Warm_" takes 9 characters and ".dat" takes 4, so dropping 13 from the length leaves the
  // part between them, which must be digits.
  for (char c : files[0].substr(9, files[0].size() - 13)) EXPECT_TRUE(std::isdigit(c)) << files[0];

  _fraw g;
  g.createPresetsList();
  ASSERT_EQ(g.presets.size(), 1u);
  EXPECT_EQ(g.presets[0].name, L"Warm");
  g.curPreset = 0;
  ASSERT_TRUE(g.loadPreset());
  // Comparing the serialised bytes checks the whole saved state at once, masks and gradient
  // included; the checks after it show which value went wrong.
  EXPECT_EQ(g.presetBytes(L"Warm"), f.presetBytes(L"Warm"));
  ASSERT_EQ(g.cnum(), 2);
  EXPECT_EQ(g.curMask, 0);
  EXPECT_FLOAT_EQ(g.masks[0].maskShift1.val, 0.8f);
  EXPECT_FLOAT_EQ(g.masks[1].maskShift3.val, 0.1f);
  EXPECT_FLOAT_EQ(g.mapGradient.stops[1].r, 0.25f);

  // The same mask from its own file selects colours without shifting them.
  ASSERT_TRUE(f.masks[0].saveToFile());
  ASSERT_TRUE(f.masks[1].saveToFile());
  const std::vector<std::string> masks = listing(cmask());
  ASSERT_EQ(masks.size(), 2u);
  // File numbers count from 1 while mask captions count from 0, so the second mask is file 002
  // with the caption "Custom 1".
  EXPECT_EQ(masks[1].rfind("002_Custom 1_", 0), 0u) << masks[1];
  _colormaskrec r;
  ASSERT_TRUE(r.loadFromFile(wide((cmask() / masks[0]).string())));
  // The shift was saved from a mask holding 0.8 and comes back as the neutral 0.5, while the hue
  // offset, which is part of the selection, keeps its 0.3.
  EXPECT_FLOAT_EQ(r.maskShift1.val, 0.5f);
  EXPECT_FLOAT_EQ(r.hueOffset.val, 0.3f);
  _colormask list;
  list.createPresetsList();
  // Three entries: the built-in "Custom", which has an empty path, and the two files just saved.
  ASSERT_EQ(list.maskPresets.size(), 3u);
  EXPECT_EQ(list.maskPresets[0].name, L"Custom");
  EXPECT_TRUE(list.maskPresets[0].path.empty());
  EXPECT_EQ(list.maskPresets[1].name, L"Custom 0");
}

TEST_F(PresetFilesTest, TheMaskListStartsWithCustomAndStopsAtTen) {
  _colormask m;
  m.createPresetsList();
  ASSERT_EQ(m.maskPresets.size(), 1u);
  EXPECT_EQ(m.maskPresets[0].name, L"Custom");
  // Two calls more than the limit: the surplus calls must leave the count at kMaxColourMasks, with
  // "Custom 9" as the tenth mask.
  for (int i = 0; i < 12; ++i) m.addNewCustomMsk();
  EXPECT_EQ(m.cnum(), kMaxColourMasks);
  EXPECT_EQ(m.masks[9].name, L"Custom 9");
  // Removal works on the current mask, so a valid one is chosen first. The loop ends only if each
  // call shortens the list, and -1 then means that no mask is selected.
  m.curMask = 0;
  while (m.cnum()) m.removeCurrentMsk();
  EXPECT_EQ(m.curMask, -1);
}

TEST_F(PresetFilesTest, ExportAndImportNumberTheElements) {
  _fraw f;
  // The files are written directly rather than through savePreset, so their digits are known and
  // the names can be compared in full.
  writeBytes(presets() / "001_Warm_123.dat", f.presetBytes(L"Warm"));
  writeBytes(presets() / "002_Cold_456.dat", f.presetBytes(L"Cold"));
  const fs::path out = fs::path(cvtest::homeDir()) / "looks";
  exportFrawPresets(wide(out.string()));
  const std::vector<uint8_t> b = readBytes(out.string() + ".cvncc");
  ASSERT_GT(b.size(), 8u);
  int32_t version;
  std::memcpy(&version, b.data(), 4);
  EXPECT_EQ(version, 142);
  // The first element's name, without its number.
  int32_t chars;
  std::memcpy(&chars, b.data() + 4, 4);
  // "001_Warm_123.dat" loses its four-character number prefix, which leaves the 12 characters of
  // "Warm_123.dat".
  ASSERT_EQ(chars, 12);
  std::wstring first;
  // Names are stored as two bytes per character, low byte first, starting after the version and
  // the count at offset 8. The low byte is enough for this ASCII name.
  for (int i = 0; i < chars; ++i) first.push_back(wchar_t(b[size_t(8 + 2 * i)]));
  EXPECT_EQ(first, L"Warm_123.dat");

  fs::remove_all(presets());
  fs::create_directories(presets());
  // Numbers 1 to 3 are taken by other presets, so the imported elements must continue at 004 and
  // 005 in bundle order.
  for (const char* n : {"001_A_1.dat", "002_B_2.dat", "003_C_3.dat"}) writeBytes(presets() / n, f.presetBytes(L"x"));
  importFrawPresets(1, wide(out.string() + ".cvncc"));
  const std::vector<std::string> files = listing(presets());
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[3], "004_Warm_123.dat");
  EXPECT_EQ(files[4], "005_Cold_456.dat");
  EXPECT_EQ(readBytes(presets() / files[3]), f.presetBytes(L"Warm"));
}

TEST_F(PresetFilesTest, DamagedPresetsChangeNothing) {
  _fraw source;
  fill(source);
  const std::vector<uint8_t> good = source.presetBytes(L"A");
  _fraw f;
  // A value away from the default, so a refused read that merely reset the state would show up as
  // well as one that loaded part of it.
  f.sliders[kSlotContrast].val = 0.9f;
  const std::vector<uint8_t> before = f.presetBytes(L"A");
  std::wstring why;
  // Tries each proper prefix, from no bytes at all to one byte short of the whole preset.
  for (size_t n = 0; n < good.size(); ++n) {
    ASSERT_FALSE(f.readPreset(good.data(), n, &why)) << n;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(f.presetBytes(L"A"), before);

  // Offsets in a preset with the one-character caption "A": caption count
  // at 4, opacity at 18; the mask count stands before the two masks.
  const size_t gradientBytes = 4 + 25 * size_t(source.mapGradient.count);
  // Without masks nothing of variable length stands between the mask count and the gradient, so
  // the offset can be worked out from the end of the file.
  _fraw noMasks;
  noMasks.mapGradient = source.mapGradient;
  const std::vector<uint8_t> plain = noMasks.presetBytes(L"A");
  // Two stops make the gradient 4 + 25 * 2 = 54 bytes. Taking off those, 9 further bytes and the 4
  // of the count itself gives the offset where the count begins.
  const size_t maskCount = plain.size() - gradientBytes - 9 - 4;
  struct Case { const char* what; size_t at; int32_t value; };
  for (const Case& c : {Case{"caption -1", 4, -1}, Case{"caption 2^31-1", 4, std::numeric_limits<int32_t>::max()},
                        Case{"masks -1", maskCount, -1}, Case{"masks 2^31-1", maskCount, std::numeric_limits<int32_t>::max()},
                        Case{"12 masks", maskCount, 12}, Case{"blend mode 99", 10, 99}}) {
    // maskCount was measured in the preset without masks and is valid only there.
    std::vector<uint8_t> b = c.at == maskCount || c.at == 10 ? plain : good;
    poke(b, c.at, c.value);
    EXPECT_FALSE(f.readPreset(b.data(), b.size(), &why)) << c.what;
  }
  std::vector<uint8_t> nan = good;
  // NaN compares false with both ends of a range, so a test of the form "below minimum or above
  // maximum" would let it through.
  poke(nan, 18, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(f.readPreset(nan.data(), nan.size(), &why));
  EXPECT_EQ(f.presetBytes(L"A"), before);
  // The undamaged bytes still load into the same state, so the refusals above came from the
  // damage.
  ASSERT_TRUE(f.readPreset(good.data(), good.size(), &why));
  EXPECT_EQ(f.cnum(), 2);
}

TEST_F(PresetFilesTest, HostileBundlesWriteNothing) {
  _fraw f;
  const std::vector<uint8_t> element = f.presetBytes(L"x");
  auto bundle = [&](std::vector<ccfiles::_bundleelement> e) { return ccfiles::bundleBytes(e); };
  // Takes number 001 and must be the sole survivor of each refused import.
  writeBytes(presets() / "001_Keep_1.dat", element);
  const fs::path file = fs::path(cvtest::homeDir()) / "hostile.cvncc";
  // Appending an empty component leaves a separator at the end of the folder string.
  const std::wstring folder = wide((presets() / "").string());
  std::wstring why;
  for (const wchar_t* name : {L"../x.dat", L"/tmp/abs.dat", L"a/b", L"..\\y.dat", L""}) {
    // The bad name comes second, so an importer that wrote elements as it read them would leave
    // Good_1.dat behind.
    std::vector<uint8_t> b = bundle({{L"Good_1.dat", element}, {name, element}});
    writeBytes(file, b);
    const bool ok = ccfiles::importBundle(wide(file.string()), folder, false, &why);
    // An empty name ends the bundle: the good element before it is taken.
    if (std::wstring(name).empty()) {
      EXPECT_TRUE(ok);
      // Good_1.dat was written under the next free number, 002; it is removed so that the folder
      // again holds just the first file.
      fs::remove(presets() / "002_Good_1.dat");
      continue;
    }
    EXPECT_FALSE(ok) << narrow(name);
    EXPECT_EQ(listing(presets()), std::vector<std::string>{"001_Keep_1.dat"}) << narrow(name);
  }
  EXPECT_FALSE(fs::exists(root / "Colors" / "x.dat"));
  EXPECT_FALSE(fs::exists("/tmp/abs.dat"));

  const std::vector<uint8_t> good = bundle({{L"Good_1.dat", element}, {L"Good_2.dat", element}});
  // Cuts through the header, the first name and count, every few bytes of
  // the contents, and around the second element's start.
  const size_t second = 4 + 4 + 20 + 4 + element.size();
  std::vector<size_t> cuts;
  for (size_t n = 1; n < 40; ++n) cuts.push_back(n);
  for (size_t n = 40; n < good.size(); n += 61) cuts.push_back(n);
  for (size_t n = second - 2; n < second + 40; ++n) cuts.push_back(n);
  for (size_t n : cuts) {
    // The limit keeps the cut at least one byte shorter than the bundle, even if n runs past its
    // end.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(std::min(n, good.size() - 1)));
    writeBytes(file, cut);
    // Cut inside an element: refused before anything is written; cut just
    // after one, the bundle simply ends there.
    ccfiles::importBundle(wide(file.string()), folder, false, &why);
    for (const std::string& name : listing(presets())) {
      if (name == "001_Keep_1.dat") continue;
      // The result of the import is not checked because either outcome can be right here. What
      // must hold is that a file which was written has its complete contents.
      EXPECT_EQ(readBytes(presets() / name), element) << n;
      fs::remove(presets() / name);
    }
  }
  struct Case { size_t at; int32_t value; };
  // Offset 28, the content count of the first element: it follows the version, the name count and
  // the 20 bytes of the name.
  const size_t countAt = 4 + 4 + 2 * 10;
  for (const Case& c : {Case{4, -1}, Case{4, std::numeric_limits<int32_t>::max()}, Case{countAt, -1},
                        Case{countAt, std::numeric_limits<int32_t>::max()}}) {
    std::vector<uint8_t> b = good;
    poke(b, c.at, c.value);
    writeBytes(file, b);
    EXPECT_FALSE(ccfiles::importBundle(wide(file.string()), folder, true, &why)) << c.at << " " << c.value;
    EXPECT_EQ(listing(presets()), std::vector<std::string>{"001_Keep_1.dat"});
  }
}

}  // namespace
