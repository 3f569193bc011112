// Text layers in ".cvd" files: what a file keeps of a text, and stored
// values a text must not take as they are.
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "files/cvd_format.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/user_folders.h"
#include "text_fixture.h"

namespace {

// Saves a document holding a text layer with saveCvdFormat, loads it back with loadCvdFormat and
// compares the layer's text. One test expects ordinary values to survive; the other stores
// out-of-range values, then damages the saved bytes and expects the load to be refused. The
// fixture replaces the message box with a hook that appends to the shared list here, so a test can
// tell whether a load complained. That list outlives a single test, so set-up empties it.
std::vector<std::wstring>& messages() {
  static std::vector<std::wstring> m;
  return m;
}

class TextFiles : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    macProfilePath();
    gtemp.quietFl = 1;
    messages().clear();
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      messages().push_back(text);
      return 1;
    };
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    TextTest::TearDown();
  }
  std::wstring path(const std::string& name) {
    const std::string f = cvtest::freshFolder(name) + "/text.cvd";
    return std::wstring(f.begin(), f.end());
  }
  static std::vector<uint8_t> bytesOf(const std::wstring& p) {
    std::ifstream in(std::string(p.begin(), p.end()), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void write(const std::wstring& p, const std::vector<uint8_t>& b) {
    // The temporary stream truncates the old file and closes at the end of this statement, so a
    // load on the next line reads exactly these bytes.
    std::ofstream(std::string(p.begin(), p.end()), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // The offset of a family name's string record (count, then UTF-16).
  static size_t find(const std::vector<uint8_t>& b, const std::wstring& name) {
    // Matches only names under 256 characters whose codes fit in one byte: "Qqqq" gives 4, 0, 0,
    // 0, then 0x51, 0, 0x71, 0 and so on.
    std::vector<uint8_t> rec{uint8_t(name.size()), 0, 0, 0};
    for (wchar_t c : name) rec.push_back(uint8_t(c)), rec.push_back(0);
    const auto at = std::search(b.begin(), b.end(), rec.begin(), rec.end());
    return at == b.end() ? std::string::npos : size_t(at - b.begin());
  }
};

}  // namespace

TEST_F(TextFiles, ATextLayerSurvivesSaveAndOpen) {
  open(300, 200, 2);
  d().layersCount = 2;
  // lineOf makes one run per letter, so the style set below touches only the "i". The alpha of 0.5
  // is there to be lost.
  _mstrings first = lineOf(L"Hi", 1, 30, _rgbaf{0.2f, 0.4f, 0.6f, 0.5f});
  first.runs[1].style = L"Bold";
  // The second line has no runs, so its alignment 2 and size 22 can only come back from the line's
  // own fields.
  _mtext& t = makeText(1, {first, lineOf(L"", 2, 22)}, 12, 34);
  t.angle = 0.5;
  t.nameKept = true;
  t.getAllTextRect();
  // Taken before the layer moves: the loaded corner must equal it, unaffected by the shift of 40.
  const _vec2d c2 = t.corners[2];
  layer(1).offsetX -= 40;  // a moved layer: the text is placed where the layer now is
  const std::wstring p = path("roundtrip");
  ASSERT_TRUE(saveCvdFormat(p));
  // With document 1 modified and without a path, the load is expected to open document 2 and make
  // it current.
  doc[1].modified = 2;
  doc[1].path.clear();
  ASSERT_EQ(loadCvdFormat(p), 1);
  ASSERT_EQ(cd, 2);
  const _layer& l = doc[2].layers[1];
  ASSERT_TRUE(l.isText);
  const _mtext& b = l.text;
  EXPECT_EQ(b.posX, 12);
  EXPECT_EQ(b.posY, 34);
  EXPECT_EQ(b.angle, 0.5);
  EXPECT_TRUE(b.nameKept);
  EXPECT_EQ(b.corners[2].x, c2.x);
  EXPECT_EQ(b.corners[2].y, c2.y);
  EXPECT_EQ(b.layerIndex, 1);
  EXPECT_EQ(b.layoutOffX, int32_t(l.offsetX));
  EXPECT_EQ(b.layoutOffY, int32_t(l.offsetY));
  EXPECT_FALSE(b.fontMissing);
  ASSERT_EQ(b.lines.size(), 2u);
  EXPECT_EQ(b.lines[0].align, 1);
  EXPECT_EQ(b.lines[1].align, 2);
  EXPECT_EQ(b.lines[1].size, 22);
  EXPECT_TRUE(b.lines[1].runs.empty());
  ASSERT_EQ(b.lines[0].runs.size(), 2u);
  EXPECT_EQ(b.lines[0].runs[0].text, L"H");
  EXPECT_EQ(b.lines[0].runs[1].text, L"i");
  EXPECT_EQ(b.lines[0].runs[1].style, L"Bold");
  EXPECT_EQ(b.lines[0].runs[0].family, mttool.defaultFont().first);
  EXPECT_EQ(b.lines[0].runs[0].size, 30);
  EXPECT_FLOAT_EQ(b.lines[0].runs[0].color.g, 0.4f);
  EXPECT_EQ(b.lines[0].runs[0].color.a, 1);  // alpha is not kept
  EXPECT_EQ(mttool.fontsLayer, -1);
}

TEST_F(TextFiles, HostileTextValuesAreClampedAndBrokenRecordsRefused) {
  open(300, 200, 2);
  d().layersCount = 2;
  _mstrings line = lineOf(L"abc", 7, 30);
  line.size = std::numeric_limits<float>::quiet_NaN();
  line.runs[0].size = -5;
  line.runs[1].size = 1e9f;
  line.runs[2].size = std::numeric_limits<float>::infinity();
  line.runs[2].family = L"Qqqq";
  line.color.r = 7;
  _mtext& t = makeText(1, {line}, 10, 10);
  t.angle = std::numeric_limits<double>::quiet_NaN();
  const std::wstring p = path("hostile");
  ASSERT_TRUE(saveCvdFormat(p));
  // Read before the file is overwritten below, as both damaged variants are built from these
  // bytes.
  const std::vector<uint8_t> good = bytesOf(p);

  doc[1].modified = 2;
  doc[1].path.clear();
  ASSERT_EQ(loadCvdFormat(p), 1);
  const _mtext& b = doc[cd].layers[1].text;
  ASSERT_EQ(b.lines.size(), 1u);
  EXPECT_EQ(b.lines[0].align, 0);
  EXPECT_TRUE(std::isfinite(b.lines[0].size));
  EXPECT_EQ(b.lines[0].runs[0].size, kTextMinSize);
  EXPECT_EQ(b.lines[0].runs[1].size, kTextMaxSize);
  EXPECT_TRUE(std::isfinite(b.lines[0].runs[2].size));
  EXPECT_EQ(b.lines[0].color.r, 1);
  EXPECT_EQ(b.angle, 0);
  EXPECT_TRUE(b.fontMissing);  // "Qqqq" is not installed

  // A string count of 2^31 and a file cut inside the text: a message, no text.
  const size_t at = find(good, L"Qqqq");
  // Without this stop, a missing name would make the writes below index far outside the vector.
  ASSERT_NE(at, std::string::npos);
  std::vector<uint8_t> huge = good;
  huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = 0, huge[at + 3] = 0x80;
  // The second variant ends three bytes into the four-byte count of the family name.
  for (const std::vector<uint8_t>& bad : {huge, std::vector<uint8_t>(good.begin(), good.begin() + long(at) + 3)}) {
    write(p, bad);
    messages().clear();
    // A refused load must leave the current document as it was.
    const int docs = cd;
    EXPECT_NE(loadCvdFormat(p), 1);
    EXPECT_FALSE(messages().empty());
    EXPECT_EQ(cd, docs);
  }
}
