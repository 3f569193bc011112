// Quick export: the settings file and its presets, file naming, the layer
// framings and the export command with its result message.
#include <filesystem>
#include <memory>

#include "files/fast_export.h"
#include "files/files_globals.h"
#include "files/image_files.h"
#include "files_fixture.h"
#include "foundation/strings.h"
#include "platform/file_choosers.h"
#include "platform/safe_save.h"

namespace {

class FastExport : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    saved = std::make_unique<_fastexport>();
    *saved = fastexport;
    fastexport = _fastexport();
    fileChooserHook = [](int, const std::wstring& proposed) {
      proposals().push_back(proposed);
      return chooserAnswer();
    };
    proposals().clear();
    chooserAnswer().clear();
  }
  void TearDown() override {
    fastexport = *saved;
    fileChooserHook = nullptr;
    FilesTest::TearDown();
  }
  static std::vector<std::wstring>& proposals() {
    static std::vector<std::wstring> p;
    return p;
  }
  static std::wstring& chooserAnswer() {
    static std::wstring a;
    return a;
  }
  static void touch(const std::wstring& path) { writeBytes(path, {1}); }
  // A picture written by an export: its size and RGBA pixels.
  struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    // The bounding box of the pixels with alpha.
    void box(int& x0, int& y0, int& x1, int& y1) const {
      x0 = w, y0 = h, x1 = -1, y1 = -1;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (at(x, y)[3]) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  };
  static Picture read(const std::wstring& path) {
    Picture p;
    int n = 0;
    uint8_t* b = loadRastorToBuffer(path, &p.w, &p.h, &n);
    if (!b) return p;
    p.px.resize(size_t(p.w) * size_t(p.h) * 4);
    for (size_t i = 0; i < size_t(p.w) * size_t(p.h); ++i)
      for (int c = 0; c < 4; ++c) p.px[i * 4 + size_t(c)] = c < n ? b[i * size_t(n) + size_t(c)] : 255;
    delete[] b;
    return p;
  }
  // Document 1: w x h, count layers, the last one current.
  _DOCUMENT& document(int w, int h, int count) {
    _DOCUMENT& d = doc[1];
    if (d.isOpen()) d.deleteDoc();
    d.init(w, h, count);
    for (int i = 0; i < count; ++i) d.layers[i].name = L"L" + std::to_wstring(i);
    d.currentLayer = count - 1;
    return d;
  }
  std::unique_ptr<_fastexport> saved;
};

// ---- Settings and presets ----------------------------------------------------------

TEST_F(FastExport, DefaultsAndAMissingFile) {
  fastexport.loadFrom(folder("fe_missing") + L"fexp.dat");
  const _fastexport& f = fastexport;
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.caclJpgQuality(), 100);
  EXPECT_EQ(f.destMode, 0);
  EXPECT_EQ(f.existsMode, 0);
  EXPECT_TRUE(f.showResult);
  EXPECT_TRUE(f.askFirst);
  EXPECT_EQ(f.sizeMode, 0);
  EXPECT_EQ(f.customWidth, 512);
  EXPECT_EQ(f.customHeight, 512);
  EXPECT_EQ(f.gap, 0);
  const int kinds[8] = {1, 7, 5, 0, 9, 0, 0, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(f.comps[k].type, kinds[k]) << k;
  EXPECT_TRUE(f.presets.empty());
  EXPECT_EQ(f.getCurPresetId(), -1);
  // An empty folder becomes the user data folder for good.
  EXPECT_EQ(fastexport.getAbsolutePath(), std::wstring(profilePath));
  EXPECT_EQ(fastexport.folder, std::wstring(profilePath));
}

TEST_F(FastExport, FileLayoutAndRoundTrip) {
  const std::wstring dir = folder("fe_file");
  ASSERT_TRUE(fastexport.saveTo(dir + L"one.dat"));
  const std::vector<uint8_t> one = fileBytes(dir + L"one.dat");
  // Header, one record of each pass: 90 + 17 + 1 bytes with empty strings.
  ASSERT_EQ(one.size(), 8u + 90 + 17 + 1);
  EXPECT_EQ(wordAt(one, 0), 250);
  EXPECT_EQ(wordAt(one, 4), 1);

  _fastexport& f = fastexport;
  f.format = 2, f.destMode = 3, f.folder = L"/tmp/x", f.quality.val = 4.5f, f.sizeMode = 4;
  f.customWidth = 300, f.gap = 12, f.fitToSize = true, f.visibleLayers = true;
  f.comps[3] = {2, L"tail"};
  f.presetName = L"first";
  f.presets.push_back(f);
  f.presets.back().sizeMode = 5;
  f.presets.back().presetName = L"second";
  ASSERT_TRUE(f.saveTo(dir + L"two.dat"));
  const _fastexport written = f;
  fastexport = _fastexport();
  fastexport.loadFrom(dir + L"two.dat");
  EXPECT_TRUE(fastexport.sameSettings(written));
  EXPECT_EQ(fastexport.presetName, L"first");
  ASSERT_EQ(fastexport.presets.size(), 1u);
  EXPECT_EQ(fastexport.presets[0].sizeMode, 5);
  EXPECT_EQ(fastexport.presets[0].presetName, L"second");
  EXPECT_EQ(fastexport.presets[0].comps[3].text, L"tail");
  EXPECT_FALSE(FileExistsWchar(dir + L"two.dat.tmp"));

  // Cut after the first pass: every record keeps its first-pass fields and
  // takes the defaults of the others.
  std::vector<uint8_t> cut = fileBytes(dir + L"two.dat");
  cut.resize(cut.size() - 2 * 17 - 2);
  writeBytes(dir + L"cut.dat", cut);
  fastexport = _fastexport();
  fastexport.loadFrom(dir + L"cut.dat");
  const _fastexportpreset* records[2] = {&fastexport, &fastexport.presets.at(0)};
  for (const _fastexportpreset* r : records) {
    EXPECT_EQ(r->format, 2);
    EXPECT_EQ(r->folder, L"/tmp/x");
    EXPECT_EQ(r->sizeMode, 0);
    EXPECT_EQ(r->customWidth, 512);
    EXPECT_EQ(r->customHeight, 512);
    EXPECT_EQ(r->gap, 0);
    EXPECT_FALSE(r->fitToSize);
    EXPECT_FALSE(r->visibleLayers);
  }
}

TEST_F(FastExport, PresetMatching) {
  _fastexport& f = fastexport;
  _fastexportpreset p = f;
  p.presetName = L"named";
  f.presets.push_back(p);  // differs in its name only: matches
  EXPECT_EQ(f.getCurPresetId(), 0);
  EXPECT_EQ(f.getCurPresetName(), L"named");
  f.presets[0].comps[3].text = L"hidden";  // the text of a kind-0 component counts
  EXPECT_EQ(f.getCurPresetId(), -1);
  EXPECT_FALSE(f.isPresetEqual(0));
  p.presetName = L"second";
  f.presets.push_back(p);
  p.presetName = L"third";
  f.presets.push_back(p);
  EXPECT_EQ(f.getCurPresetId(), 1);  // the first of two equal ones
  EXPECT_EQ(f.getCurPresetName(), L"second");
  f.quality.val = 9;
  EXPECT_EQ(f.getCurPresetId(), -1);
}

TEST_F(FastExport, JpegQualityOfTheIndex) {
  struct Case {
    float index;
    int quality;
  };
  for (const Case c : {Case{0, 40}, {1, 45}, {2, 50}, {3, 55}, {4, 60}, {4.99f, 60}, {5, 70}, {6, 80}, {7, 90},
                       {8, 95}, {9, 98}, {9.9f, 98}, {10, 100}, {11, 100}, {-0.5f, 40}, {-3, 100}, {1e30f, 100}}) {
    fastexport.quality.val = c.index;
    EXPECT_EQ(fastexport.caclJpgQuality(), c.quality) << c.index;
  }
}

TEST_F(FastExport, HostileSettingsFiles) {
  const std::wstring dir = folder("fe_hostile");
  _fastexport& f = fastexport;
  f.format = 2;
  f.presets.resize(2);
  f.presets[1].folder = L"/somewhere";
  ASSERT_TRUE(f.saveTo(dir + L"good.dat"));
  const std::vector<uint8_t> good = fileBytes(dir + L"good.dat");

  // Counts that no file of ours has: the file is ignored.
  for (const int32_t n : {0, -1, int32_t(0x80000000u), 1002, 0x7fffffff, 4}) {
    std::vector<uint8_t> b = good;
    setWord(b, 4, n);
    writeBytes(dir + L"n.dat", b);
    fastexport = _fastexport();
    fastexport.loadFrom(dir + L"n.dat");
    EXPECT_EQ(fastexport.format, 1) << n;
    EXPECT_TRUE(fastexport.presets.empty()) << n;
  }
  // A string count past the end: read up to it, the rest keeps its defaults.
  {
    std::vector<uint8_t> b = good;
    const size_t folderCount = 8 + 4 + 4 + 1 + 4 + 4 + 1;
    setWord(b, folderCount, 0x40000000);
    writeBytes(dir + L"s.dat", b);
    fastexport = _fastexport();
    fastexport.loadFrom(dir + L"s.dat");
    EXPECT_EQ(fastexport.format, 2);
    EXPECT_TRUE(fastexport.folder.empty());
    ASSERT_EQ(fastexport.presets.size(), 2u);
    EXPECT_TRUE(fastexport.presets[1].folder.empty());
  }
  // Cut at every length: never a crash; a file too short for its count is
  // ignored, a longer one read up to the cut.
  for (size_t len = 1; len < good.size(); len += 3) {
    writeBytes(dir + L"c.dat", std::vector<uint8_t>(good.begin(), good.begin() + long(len)));
    fastexport = _fastexport();
    fastexport.loadFrom(dir + L"c.dat");
    EXPECT_EQ(fastexport.format, len >= 8 + 3 * 90 ? 2 : 1) << len;
    EXPECT_LE(fastexport.presets.size(), 2u);
  }
  // Hostile numbers are kept in the window's ranges.
  {
    std::vector<uint8_t> b = good;
    const size_t pass2 = good.size() - 3 * 17 - 3;
    setWord(b, pass2 + 4, -5);
    setWord(b, pass2 + 8, 1 << 30);
    setWord(b, pass2 + 12, -7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&b[8 + 9], &nan, 4);
    writeBytes(dir + L"r.dat", b);
    fastexport = _fastexport();
    fastexport.loadFrom(dir + L"r.dat");
    EXPECT_EQ(fastexport.customWidth, 8);
    EXPECT_EQ(fastexport.customHeight, 15000);
    EXPECT_EQ(fastexport.gap, 0);
    EXPECT_EQ(fastexport.caclJpgQuality(), 100);
  }
}

// ---- Naming ------------------------------------------------------------------------

TEST_F(FastExport, NamesOverFolderFixtures) {
  struct Case {
    const char* what;
    std::vector<std::wstring> files;
    std::vector<int> kinds;  // the whole-picture template
    std::wstring docName;
    std::wstring expected;   // after the folder and "/"
  };
  const std::vector<int> def = {1, 7, 5, 0};
  const std::vector<Case> cases = {
      {"empty folder", {}, def, L"Untitled", L"Untitled_001.jpg"},
      {"continues the largest", {L"Untitled_001.jpg", L"Untitled_007.jpg"}, def, L"Untitled", L"Untitled_008.jpg"},
      {"other formats do not count", {L"Untitled_005.png", L"Untitled_009.JPG"}, def, L"Untitled", L"Untitled_001.jpg"},
      {"letters are no counter", {L"Untitled_abc.jpg"}, def, L"Untitled", L"Untitled_001.jpg"},
      {"a wider number still counts", {L"Untitled_1000.jpg"}, def, L"Untitled", L"Untitled_1001.jpg"},
      {"one digit goes past 9", {L"x_9.jpg", L"x_10.jpg"}, {1, 7, 3, 0}, L"x", L"x_11.jpg"},
      {"two digits", {}, {1, 7, 4, 0}, L"x", L"x_01.jpg"},
      {"three digits at 12", {L"x_011.jpg"}, {1, 7, 5, 0}, L"x", L"x_012.jpg"},
      {"in full past the width", {L"x_1233.jpg"}, {1, 7, 5, 0}, L"x", L"x_1234.jpg"},
      {"other names do not count", {L"y_050.jpg", L"x_abc_002.jpg"}, def, L"x", L"x_001.jpg"},
      {"nothing at all", {}, {0, 0, 0, 0}, L"x", L".jpg"},
      {"no counter: the same name", {L"x.jpg"}, {1, 0, 0, 0}, L"x", L"x.jpg"},
      {"a document file's extension goes", {}, {1, 0, 0, 0}, L"sketch.cvd", L"sketch.jpg"},
      {"a short name is used whole", {}, {1, 0, 0, 0}, L"a.b", L"a.b.jpg"},
      {"counter first", {L"3-x.jpg"}, {3, 8, 1, 0}, L"x", L"4-x.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring dir = folder(std::string("fe_names_") + std::to_string(&c - cases.data()));
    for (const std::wstring& n : c.files) touch(dir + n);
    _DOCUMENT& d = document(40, 30, 1);
    d.name = c.docName;
    for (int k = 0; k < 4; ++k) fastexport.comps[k] = {c.kinds[size_t(k)], L""};
    EXPECT_EQ(fastexport.calcName(dir.substr(0, dir.size() - 1), 1, true), dir + c.expected);
  }
}

TEST_F(FastExport, LayerNamesRandomCharactersAndExamples) {
  const std::wstring dir = folder("fe_layer_names");
  _DOCUMENT& d = document(40, 30, 2);
  d.layers[1].name = L"a/b";
  const std::wstring at = dir.substr(0, dir.size() - 1);
  EXPECT_EQ(fastexport.calcName(at, 2, false), dir + L"a_b.png");
  EXPECT_EQ(fastexport.getExampleFname(false), L"a_b");
  EXPECT_EQ(fastexport.getExampleFname(true), L"Untitled_001");
  // Random characters: in every name written, never in the example.
  fastexport.comps[4] = {9, L""};
  fastexport.comps[5] = {10, L""};
  const std::wstring a = fastexport.calcName(at, 2, false);
  const std::wstring b = fastexport.calcName(at, 2, false);
  ASSERT_EQ(a.size(), (dir + L"a_b????.png").size());
  EXPECT_NE(a, b);
  const std::wstring alphabet = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (wchar_t ch : a.substr(a.size() - 8, 4)) EXPECT_NE(alphabet.find(ch), std::wstring::npos);
  EXPECT_EQ(fastexport.getExampleFname(false), L"a_b");
  // A counter written as its placeholder for matching.
  fastexport.comps[6] = {4, L""};
  EXPECT_EQ(fastexport.calcSubstr(2, false), L"**");
  EXPECT_EQ(fastexport.calcSubstr(2, true), L"***");
  EXPECT_EQ(fastexport.getExampleFname(false), L"a_b01");
}

// ---- Layer rendering ---------------------------------------------------------------

TEST_F(FastExport, FramingsOfTheSizeModes) {
  const std::wstring dir = folder("fe_render");
  struct Case {
    const char* what;
    int layerW, layerH, mode, width, height, gap;
    bool fit;
    int outW, outH, boxX, boxY, boxW, boxH;
  };
  const Case cases[] = {
      {"bounds with a gap", 100, 40, 1, 512, 512, 10, false, 120, 60, 10, 10, 100, 40},
      {"square with a gap", 100, 40, 2, 512, 512, 10, false, 120, 120, 10, 40, 100, 40},
      {"tall square", 40, 100, 2, 512, 512, 0, false, 100, 100, 30, 0, 40, 100},
      {"custom, fitted", 1000, 500, 3, 512, 512, 10, true, 512, 512, 10, 133, 492, 246},
      {"custom, cropped", 600, 600, 3, 512, 512, 0, false, 512, 512, 0, 0, 512, 512},
      {"width given, fitted", 600, 200, 4, 300, 512, 0, true, 300, 100, 0, 0, 300, 100},
      {"width given", 100, 40, 4, 300, 512, 0, false, 300, 40, 100, 0, 100, 40},
      {"height given", 100, 40, 5, 512, 60, 0, false, 100, 60, 0, 10, 100, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _DOCUMENT& d = document(c.layerW + 10, c.layerH + 10, 1);
    paintRect(d.layers[0], 3, 5, c.layerW, c.layerH, _rgba{10, 200, 30, 255});
    fastexport.sizeMode = c.mode, fastexport.customWidth = c.width, fastexport.customHeight = c.height;
    fastexport.gap = c.gap, fastexport.fitToSize = c.fit;
    const std::wstring path = dir + L"out.png";
    std::wstring status = L"OK";
    bool ok = false;
    switch (c.mode) {
      case 1: ok = fastexport.saveLayer_Bounds(path.c_str(), 2, status); break;
      case 2: ok = fastexport.saveLayer_Bounds_Quad(path.c_str(), 2, status); break;
      case 3: ok = fastexport.saveLayer_Custom(path.c_str(), 2, status); break;
      default: ok = fastexport.saveLayer_Custom_WidthOrHeight(path.c_str(), 2, status, c.mode == 4); break;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(status, L"OK");
    const Picture p = read(path);
    EXPECT_EQ(p.w, c.outW);
    EXPECT_EQ(p.h, c.outH);
    int x0, y0, x1, y1;
    p.box(x0, y0, x1, y1);
    EXPECT_EQ(x0, c.boxX);
    EXPECT_EQ(y0, c.boxY);
    EXPECT_NEAR(x1 - x0 + 1, c.boxW, 1);
    EXPECT_NEAR(y1 - y0 + 1, c.boxH, 1);
    EXPECT_EQ(fastexport.lastSaveFolder + L"/", dir);
  }
}

TEST_F(FastExport, RefusedFramings) {
  const std::wstring dir = folder("fe_refused");
  _DOCUMENT& d = document(600, 600, 2);
  paintRect(d.layers[1], 0, 0, 500, 250, _rgba{1, 2, 3, 255});
  std::wstring status = L"OK";
  fastexport.sizeMode = 3, fastexport.fitToSize = true, fastexport.gap = 300;
  EXPECT_FALSE(fastexport.saveLayer_Custom((dir + L"gap.png").c_str(), 2, status));
  EXPECT_EQ(shownMessages().back(), L"Gaps too large");
  EXPECT_EQ(status, L"OK");
  EXPECT_FALSE(FileExistsWchar(dir + L"gap.png"));
  // A fitted side that would pass any sane size is refused too.
  d.layers[1].freeTiles();
  paintRect(d.layers[1], 0, 0, 1, 300, _rgba{1, 2, 3, 255});
  fastexport.gap = 0, fastexport.customWidth = 15000;
  EXPECT_FALSE(fastexport.saveLayer_Custom_WidthOrHeight((dir + L"huge.png").c_str(), 2, status, true));
  EXPECT_EQ(shownMessages().back(), L"Size too large");
  EXPECT_FALSE(FileExistsWchar(dir + L"huge.png"));
  // An empty layer writes nothing in every cropping mode.
  d.layers[1].freeTiles();
  fastexport.lastSaveFolder = L"before";
  EXPECT_FALSE(fastexport.saveLayer_Bounds((dir + L"empty.png").c_str(), 2, status));
  EXPECT_EQ(status, L"Empty layer");
  EXPECT_EQ(fastexport.lastSaveFolder, L"before");
  // Writing into a missing folder fails and says so.
  paintRect(d.layers[1], 0, 0, 5, 5, _rgba{1, 2, 3, 255});
  status = L"OK";
  EXPECT_FALSE(fastexport.saveLayer_Bounds((dir + L"missing/x.png").c_str(), 2, status));
  EXPECT_EQ(status, L"error save");
}

TEST_F(FastExport, PixelsOfTheLayerModes) {
  const std::wstring dir = folder("fe_pixels");
  // Wider than a tile: past x 128 the mask has no tile.
  _DOCUMENT& d = document(200, 4, 2);
  paintRect(d.layers[0], 0, 0, 4, 4, _rgba{200, 100, 50, 200});
  paintRect(d.layers[0], 0, 0, 1, 1, _rgba{9, 9, 9, 254});
  // The mask above, grey 128 on the left half, empty on the right.
  _layer& mask = d.layers[1];
  mask.isMask = 1;
  paintRect(mask, 0, 0, 2, 4, _rgba{128, 128, 128, 255});
  d.currentLayer = 0;
  struct Case {
    const char* what;
    bool maskOn;
    int alphaAt1, alphaAt3, cornerAlpha;
  };
  for (const Case c : {Case{"mask enabled", true, 100, 200, 127}, Case{"mask disabled", false, 200, 200, 255}}) {
    SCOPED_TRACE(c.what);
    mask.visible = c.maskOn;
    ASSERT_TRUE(fastexport.saveLayer((dir + L"m0.png").c_str(), 2));
    const Picture p = read(dir + L"m0.png");
    ASSERT_EQ(p.w, 200);
    ASSERT_EQ(p.h, 4);
    EXPECT_EQ(p.at(1, 1)[3], c.alphaAt1);
    EXPECT_EQ(p.at(3, 1)[3], c.alphaAt3);  // the mask's empty part shows all
    EXPECT_EQ(p.at(0, 0)[3], c.cornerAlpha);  // 254 is written as 255
    EXPECT_EQ(p.at(6, 1)[3], 0);
    EXPECT_EQ(p.at(1, 1)[0], 200);
  }
  // A mask layer: opaque grey, white or black where empty.
  d.currentLayer = 1;
  for (const int black : {0, 1}) {
    mask.maskBlack = uint8_t(black);
    ASSERT_TRUE(fastexport.saveLayer((dir + L"mask.png").c_str(), 2));
    const Picture p = read(dir + L"mask.png");
    EXPECT_EQ(p.at(1, 1)[0], 128);
    EXPECT_EQ(p.at(1, 1)[3], 255);
    EXPECT_EQ(p.at(150, 2)[0], black ? 0 : 255);
    EXPECT_EQ(p.at(150, 2)[3], 255);
  }
  // Opacity: halved alpha when cropped, the stored alpha at the layer's place.
  d.currentLayer = 0;
  mask.visible = 0;
  d.layers[0].opacity = 0.5f;
  std::wstring status;
  ASSERT_TRUE(fastexport.saveLayer_Bounds((dir + L"half.png").c_str(), 2, status));
  EXPECT_EQ(read(dir + L"half.png").at(2, 2)[3], 100);
  ASSERT_TRUE(fastexport.saveLayer((dir + L"full.png").c_str(), 2));
  EXPECT_EQ(read(dir + L"full.png").at(2, 2)[3], 200);
  // JPG: flattened over white.
  d.layers[0].opacity = 1;
  d.layers[0].freeTiles();
  paintRect(d.layers[0], 0, 0, 8, 4, _rgba{255, 0, 0, 128});
  // The JPG decoder smooths chroma: one colour over the whole picture.
  fastexport.quality.val = 10;
  ASSERT_TRUE(fastexport.saveLayer_Bounds((dir + L"red.jpg").c_str(), 1, status));
  const Picture j = read(dir + L"red.jpg");
  EXPECT_NEAR(j.at(4, 2)[0], 255, 2);
  EXPECT_NEAR(j.at(4, 2)[1], 127, 3);
  EXPECT_NEAR(j.at(4, 2)[2], 127, 3);
}

// ---- The command and the message ---------------------------------------------------

TEST_F(FastExport, ExportingLayers) {
  const std::wstring dir = folder("fe_cmd_layers");
  _DOCUMENT& d = document(50, 40, 6);
  for (int i = 0; i < 6; ++i) paintRect(d.layers[i], i, i, 10, 10, _rgba{uint8_t(i * 40), 0, 0, 255});
  fastexport.askFirst = false;
  fastexport.destMode = 3;
  fastexport.folder = dir.substr(0, dir.size() - 1);
  fastexport.format = 2;
  fastexport.sizeMode = 1;
  d.currentLayer = 1;
  d.bundle.slots = {1, 2, 4};
  fastexport.doExport(0, true, false);
  for (const wchar_t* n : {L"L1.png", L"L2.png", L"L4.png"}) EXPECT_TRUE(FileExistsWchar(dir + n)) << narrow(n);
  EXPECT_FALSE(FileExistsWchar(dir + L"L3.png"));
  EXPECT_EQ(d.currentLayer, 1);
  // The message names the file as the system writes paths.
  EXPECT_EQ(fastexport.resText, dir + L"L4.png");
  EXPECT_EQ(fastexport.resText.find(L'\\'), std::wstring::npos);
  EXPECT_TRUE(fastexport.resShow);

  // Visible layers: not the hidden one, not those in a hidden folder, not folders.
  const std::wstring dir2 = folder("fe_cmd_visible");
  fastexport.folder = dir2.substr(0, dir2.size() - 1);
  fastexport.visibleLayers = true;
  d.layers[0].visible = 0;
  d.layers[4].isFolder = 1;
  d.layers[4].visible = 0;
  d.layers[3].parent = 4;
  d.layers[5].isFolder = 1;
  d.currentLayer = 2;
  fastexport.doExport(0, false, false);
  std::vector<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(narrow(dir2))) written.push_back(e.path().filename());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"L1.png", "L2.png"}));
  EXPECT_EQ(d.currentLayer, 2);

  // An empty layer writes nothing and says so.
  d.layers[2].freeTiles();
  fastexport.visibleLayers = false;
  d.bundle.slots = {2};
  fastexport.doExport(0, false, false);
  EXPECT_EQ(fastexport.resText, L"Empty layer");
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(FastExport, AskingFirstDialogsAndFailures) {
  const std::wstring dir = folder("fe_cmd_ask");
  _DOCUMENT& d = document(30, 20, 1);
  paintRect(d.layers[0], 0, 0, 30, 20, _rgba{1, 2, 3, 255});
  static int shownForExport;
  shownForExport = 0;
  fastexport.hooks.showOptionsForExport = [] { ++shownForExport; };
  // A writer that, like the native one, would mark the document saved.
  fastexport.hooks.savePicture = [](const std::wstring& path) {
    doc[cd].modified = 0;
    return writeFileThroughTemporary(path, std::vector<uint8_t>{1, 2});
  };
  // The first export of the document asks and writes nothing.
  fastexport.doExport(0, true, true);
  EXPECT_EQ(shownForExport, 1);
  EXPECT_TRUE(fastexport.pendingWhole);
  EXPECT_TRUE(proposals().empty());
  // The next one asks for a path, proposing the bare name.
  chooserAnswer() = dir + L"chosen";
  fastexport.doExport(0, true, true);
  EXPECT_EQ(shownForExport, 1);
  ASSERT_EQ(proposals().size(), 1u);
  EXPECT_EQ(proposals()[0], L"Untitled_001");
  EXPECT_TRUE(FileExistsWchar(dir + L"chosen.jpg"));
  EXPECT_EQ(quickExportDialogFolder(), dir);
  // A typed extension is kept; a layered file written here stays an export.
  d.modified = 2;
  chooserAnswer() = dir + L"pic.cvd";
  EXPECT_EQ(fastexport.exportAs(1, true), dir + L"pic.cvd");
  fastexport.doExport(0, false, true);
  EXPECT_EQ(d.modified, 2);
  EXPECT_TRUE(d.path.empty());
  // A cancelled dialog writes nothing.
  chooserAnswer().clear();
  fastexport.resText.clear();
  fastexport.doExport(0, false, true);
  EXPECT_TRUE(fastexport.resText.empty());
  // Destination 3 with a folder that is gone asks too.
  fastexport.destMode = 3;
  fastexport.folder = dir + L"gone";
  proposals().clear();
  fastexport.doExport(0, false, true);
  EXPECT_EQ(proposals().size(), 1u);
  // Quality of the write, and 100 again after a failed one.
  static float qualitySeen;
  fastexport.hooks.savePicture = [](const std::wstring&) {
    qualitySeen = fastexport.jpgQuality;
    return false;
  };
  fastexport.quality.val = 4;
  fastexport.folder = dir.substr(0, dir.size() - 1);
  fastexport.doExport(0, false, true);
  EXPECT_EQ(qualitySeen, 60);
  EXPECT_EQ(fastexport.jpgQuality, 100);
  ASSERT_FALSE(shownMessages().empty());
  EXPECT_NE(shownMessages().back().find(dir + L"Untitled_001.jpg"), std::wstring::npos);
  // Quick mask on: nothing at all.
  d.quickMask.on = 1;
  shownMessages().clear();
  fastexport.doExport(0, false, true);
  EXPECT_TRUE(shownMessages().empty());
  d.quickMask.on = 0;
}

TEST_F(FastExport, ResultMessageFades) {
  _fastexport& f = fastexport;
  f.resShow = true, f.resTimer = 0;
  f.calcTimer(0.5);  // a long frame does not age it
  EXPECT_EQ(f.resTimer, 0);
  int frames = 0;
  while (f.resShow && frames < 1000) f.calcTimer(1.0 / 60), ++frames;
  EXPECT_NEAR(frames / 60.0, 3.33, 0.05);
  // Turned off: kept, neither aged nor shown; on again it fades as before.
  f.resShow = true, f.resTimer = 0.5f;
  f.showResult = false;
  f.calcTimer(0.05);
  EXPECT_TRUE(f.resShow);
  EXPECT_EQ(f.resTimer, 0.5f);
  f.showResult = true;
  f.calcTimer(0.05);
  EXPECT_GT(f.resTimer, 0.5f);
}

}  // namespace
