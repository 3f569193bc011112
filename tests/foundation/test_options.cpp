// The preferences and their file "Data/opt.dat".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "brush/brush_globals.h"
#include "document/tile_grid.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/options.h"
#include "platform/user_folders.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "../common/test_support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Byte offsets of "Data/opt.dat" with both folder strings empty.
constexpr size_t kStepsOffset = 111;     // after the autosave folder
constexpr size_t kDefaultSize = 141;

class OptionsFile : public ::testing::Test {
 protected:
  fs::path file;

  void SetUp() override {
    ASSERT_TRUE(GETProfilePath());
    fs::path data = fs::path(cvtest::homeDir()) / "Corvendale" / "Data";
    fs::remove_all(data);
    fs::create_directories(data);
    file = data / "opt.dat";
    resetCarried();
  }
  void TearDown() override { resetCarried(); }

  // The other objects whose settings the file carries, at their defaults.
  static void resetCarried() {
    stabglob = _stabglob();
    autosave = _autosave();
    shinel = _shinelayers();
  }

  Bytes read() const {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void write(const Bytes& b) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
};

int32_t i32At(const Bytes& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                 uint32_t(b[at + 3]) << 24);
}
float f32At(const Bytes& b, size_t at) {
  uint32_t u = uint32_t(i32At(b, at));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
void putI32(Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}
void putF32(Bytes& b, size_t at, float f) {
  int32_t v;
  std::memcpy(&v, &f, 4);
  putI32(b, at, v);
}

// Preferences, and the carried settings, all away from their defaults.
void changeEverything(_options& o) {
  o.zoomFlag = 0;
  o.zoomSmooth.val = 0.25f;
  o.undoSteps.val = 42;
  o.cursorFlag5 = 1;
  o.pixelizeZoom.val = 0.5f;
  o.gpuPaint = 0;
  o.mirrorLimit2.val = 7;
  o.resizeDragMode = 3;
  o.cursorKind = 2;
  o.lineWidth.val = 2.5f;
  o.multiThread = 0;
  o.outlineOpacity.val = 0.5f;
  o.menuFlag = 1;
  o.maxBrushSize.val = 2500;
  o.cursorFlag6 = 0;
  stabglob.global.longHold = 1;
  stabglob.global.curve.val = 1.5f;
  stabglob.global.startJumpTime.val = 1.05f;
  autosave.enabled = false;
  autosave.interval = 25;
  autosave.customFolder = L"/tmp/Сохранения";
  autosave.stepsEnabled = true;
  autosave.stepsMaxFiles.val = 250;
  autosave.stepsCustomFolder = L"/tmp/steps";
  shinel.onSnap = 1;
}

}  // namespace

TEST_F(OptionsFile, DefaultsAreWrittenInTheFileLayout) {
  _options o;
  o.saveOptions();
  Bytes b = read();
  ASSERT_EQ(b.size(), kDefaultSize);

  struct Int {
    size_t at;
    int32_t value;
  };
  for (Int c : {Int{0, 200}, Int{13, 0}, Int{52, 0}, Int{56, 0}, Int{107, 0}, Int{121, 0}})
    EXPECT_EQ(i32At(b, c.at), c.value) << "int at " << c.at;

  struct Float {
    size_t at;
    float value;
  };
  for (Float c : {Float{5, 0.5f}, Float{9, 0.5f}, Float{17, 150}, Float{21, 800},
                  Float{32, 0.5f}, Float{36, 0.85f}, Float{43, 10}, Float{47, 4}, Float{60, 1},
                  Float{72, 0.3f}, Float{78, 0}, Float{82, 2}, Float{86, 0.5f},
                  Float{90, 0.3f}, Float{99, 10}, Float{103, 10}, Float{113, 5},
                  Float{117, 100}, Float{125, 1}, Float{136, 1000}})
    EXPECT_EQ(f32At(b, c.at), c.value) << "float at " << c.at;

  struct Byte {
    size_t at;
    uint8_t value;
  };
  const Byte bytes[] = {
      {4, 1},   {25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 1}, {30, 0}, {31, 0},
      {40, 1},  {41, 1}, {42, 1}, {51, 1},
      // The stabiliser's eight flags, then the two after its first float.
      {64, 0},  {65, 1}, {66, 1}, {67, 0}, {68, 0}, {69, 1}, {70, 1}, {71, 0},
      {76, 0},  {77, 1},
      {94, 1},  {95, 0}, {96, 1}, {97, 1}, {98, 1},
      {kStepsOffset, 0}, {kStepsOffset + 1, 1},
      {129, 0}, {130, 1}, {131, 0},
      {132, 0}, {133, 1}, {134, 1}, {135, 0},  // the layer highlight
      {140, 1},
  };
  for (Byte c : bytes) EXPECT_EQ(b[c.at], c.value) << "byte at " << c.at;
}

TEST_F(OptionsFile, SavedPreferencesLoadBackEqual) {
  _options changed;
  changeEverything(changed);
  changed.saveOptions();
  Bytes written = read();

  resetCarried();
  _options loaded;
  loaded.loadOptions();
  EXPECT_EQ(loaded.zoomSmooth.val, 0.25f);
  EXPECT_EQ(loaded.zoomSmooth.max, 1.0f);  // bounds are not stored
  EXPECT_EQ(loaded.resizeDragMode, 3);
  EXPECT_EQ(loaded.maxBrushSize.val, 2500);
  EXPECT_EQ(loaded.cursorFlag6, 0);
  EXPECT_EQ(stabglob.global.startJumpTime.val, 1.05f);
  EXPECT_EQ(autosave.customFolder, L"/tmp/Сохранения");
  EXPECT_EQ(autosave.stepsCustomFolder, L"/tmp/steps");
  EXPECT_EQ(shinel.onSnap, 1);
  EXPECT_EQ(loaded.tilesPerSide, 512);
  EXPECT_EQ(loaded.gridOrigin, 10240);

  // Saving what was loaded gives the same file.
  loaded.saveOptions();
  EXPECT_EQ(read(), written);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  // And the defaults round-trip as well.
  resetCarried();
  _options defaults;
  defaults.saveOptions();
  Bytes plain = read();
  changeEverything(loaded);
  // An empty string is stored as a count of 0, which leaves the target as
  // it is; the folders are empty before a load at start-up.
  autosave.customFolder.clear();
  autosave.stepsCustomFolder.clear();
  loaded.loadOptions();
  loaded.saveOptions();
  EXPECT_EQ(read(), plain);
}

TEST_F(OptionsFile, AFileCutAfterItsFirstWideStringKeepsEveryLaterDefault) {
  _options changed;
  changeEverything(changed);
  changed.saveOptions();
  Bytes b = read();
  size_t firstString = 107 + 4 + 2 * autosave.customFolder.size();
  b.resize(firstString);
  write(b);

  resetCarried();
  _options o;
  o.loadOptions();
  EXPECT_EQ(o.zoomFlag, 0);                  // before the cut: from the file
  EXPECT_EQ(autosave.interval, 25);
  EXPECT_EQ(autosave.customFolder, L"/tmp/Сохранения");
  EXPECT_EQ(autosave.stepsEnabled, false);   // after it: defaults
  EXPECT_EQ(autosave.stepsMaxFiles.val, 100);
  EXPECT_EQ(autosave.stepsCustomFolder, L"");
  EXPECT_EQ(o.outlineOpacity.val, 1.0f);
  EXPECT_EQ(o.menuFlag, 0);
  EXPECT_EQ(shinel.onSnap, 0);
  EXPECT_EQ(o.maxBrushSize.val, 1000);
  EXPECT_EQ(o.cursorFlag6, 1);

  // A field cut in its middle is not taken either.
  b.resize(45);  // two bytes into the first mirror limit
  write(b);
  _options p;
  p.loadOptions();
  EXPECT_EQ(p.gpuPaint, 0);
  EXPECT_EQ(p.mirrorLimit1.val, 10);
}

TEST_F(OptionsFile, VersionWordIsIgnoredAndLargeCanvasIsAlwaysOn) {
  _options changed;
  changeEverything(changed);
  changed.largeCanvas = 0;
  changed.saveOptions();
  Bytes b = read();
  EXPECT_EQ(b[25], 0);
  putI32(b, 0, 150);
  write(b);

  _options o;
  o.loadOptions();
  EXPECT_EQ(o.largeCanvas, 1);
  EXPECT_EQ(o.undoSteps.val, 42);
  EXPECT_EQ(o.lineWidth.val, 2.5f);
  EXPECT_EQ(o.maxBrushSize.val, 2500);

  // No file at all: the defaults stay.
  fs::remove(file);
  _options fresh;
  fresh.largeCanvas = 0;
  fresh.loadOptions();
  EXPECT_EQ(fresh.largeCanvas, 1);
  EXPECT_EQ(fresh.undoSteps.val, 150);
}

// Each value outside its bounds is refused on its own: the field keeps what
// it held, and its neighbours in the file still read.
TEST_F(OptionsFile, AValueOutsideItsBoundsIsRefusedFieldByField) {
  _options saved;
  saved.undoSteps.val = 40;
  saved.undoMemory.val = 300;
  saved.zoomSmooth.val = 0.25f;
  saved.resizeDragMode = 3;
  saved.cursorKind = 2;
  saved.maxBrushSize.val = 2500;
  saved.saveOptions();
  const Bytes good = read();

  struct Case {
    const char* what;
    void (*spoil)(Bytes&);
    float (*value)(const _options&);
    float kept;  // the default the refused field keeps
  };
  const Case cases[] = {
      {"undo steps, 2..300", [](Bytes& b) { putF32(b, 17, 5000); },
       [](const _options& o) { return o.undoSteps.val; }, 150},
      {"undo steps below the floor", [](Bytes& b) { putF32(b, 17, 1); },
       [](const _options& o) { return o.undoSteps.val; }, 150},
      {"undo memory, 50..1500 MB", [](Bytes& b) { putF32(b, 21, 1e30f); },
       [](const _options& o) { return o.undoMemory.val; }, 800},
      {"undo memory negative", [](Bytes& b) { putF32(b, 21, -3); },
       [](const _options& o) { return o.undoMemory.val; }, 800},
      {"undo memory infinite", [](Bytes& b) { putF32(b, 21, INFINITY); },
       [](const _options& o) { return o.undoMemory.val; }, 800},
      {"zoom smoothing NaN", [](Bytes& b) { putF32(b, 5, std::nanf("")); },
       [](const _options& o) { return o.zoomSmooth.val; }, 0.5f},
      {"a flag", [](Bytes& b) { b[4] = 7; }, [](const _options& o) { return float(o.zoomFlag); }, 1},
      {"drag-resize mode, 0..5", [](Bytes& b) { putI32(b, 52, 9); },
       [](const _options& o) { return float(o.resizeDragMode); }, 0},
      {"cursor kind, 0..2", [](Bytes& b) { putI32(b, 56, -4); },
       [](const _options& o) { return float(o.cursorKind); }, 0},
      {"stabiliser curve, 0..3", [](Bytes& b) { putF32(b, 82, 40); },
       [](const _options&) { return stabglob.global.curve.val; }, 2},
      {"autosave interval, 0.01..60 minutes", [](Bytes& b) { putF32(b, 99, 0); },
       [](const _options&) { return autosave.interval; }, 10},
      {"autosave files, 0..100", [](Bytes& b) { putF32(b, 103, 1e9f); },
       [](const _options&) { return autosave.maxFiles.val; }, 10},
      {"maximum brush size, 0..4000", [](Bytes& b) { putF32(b, 136, 99999); },
       [](const _options& o) { return o.maxBrushSize.val; }, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.spoil(b);
    write(b);
    resetCarried();
    _options o;
    o.loadOptions();
    EXPECT_EQ(c.value(o), c.kept);
    // Every other field reads what was saved: only the spoiled bytes differ
    // between the file and what the loaded options write.
    o.saveOptions();
    const Bytes again = read();
    ASSERT_EQ(again.size(), good.size());
    size_t differ = 0;
    for (size_t i = 0; i < good.size(); ++i) differ += again[i] != good[i];
    EXPECT_LE(differ, 4u);
  }
}

TEST_F(OptionsFile, AWideStringLongerThanTheFileIsRefused) {
  _options d;
  d.saveOptions();
  Bytes b = read();
  b[96] = 0;                          // window animation off: read before the string
  putI32(b, 107, 0x7FFFFFFF);         // the autosave folder claims 2 GB
  write(b);

  autosave.customFolder = L"kept";
  _options o;
  o.cursorFlag6 = 0;
  o.loadOptions();
  EXPECT_EQ(o.wndAnim, 0);
  EXPECT_EQ(autosave.customFolder, L"kept");
  EXPECT_EQ(o.cursorFlag6, 0);  // reading ended at the bad record
}

TEST_F(OptionsFile, AFailedSaveKeepsTheLastGoodFile) {
  _options changed;
  changeEverything(changed);
  changed.saveOptions();
  Bytes good = read();

  // The temporary file cannot be created: the old file is left alone.
  fs::create_directory(file.string() + ".tmp");
  _options other;
  other.saveOptions();
  EXPECT_EQ(read(), good);
  fs::remove(file.string() + ".tmp");

  other.saveOptions();
  EXPECT_NE(read(), good);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(OptionsBrushLimit, TheMaximumBrushSizeReachesEveryBrush) {
  std::vector<_brush> savedList = brushf;
  int savedCount = numberOfBrushes, savedCurrent = currentBrush;
  _brush* savedBrush = brush;

  struct Case {
    float maxSize;
    float limits[3];  // a bristle brush, a plain one and a small one
    float sizes[3];
  };
  const Case cases[] = {
      {2000, {1000, 2000, 2000}, {1000, 1500, 300}},
      {500, {500, 500, 500}, {500, 500, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxSize);
    brushf.assign(3, _brush());
    numberOfBrushes = 3;
    brushf[0].isBristle = 1;
    for (int i = 0; i < 3; i++) brushf[i].size = _property{i == 2 ? 300.f : 1500.f, 1, 1, 4000};
    currentBrush = 2;
    brush = &brushf[2];

    _options o;
    o.maxBrushSize.val = c.maxSize;
    o.checkBrushesMaxsize();
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(brushf[i].size.max, c.limits[i]) << "brush " << i;
      EXPECT_FLOAT_EQ(brushf[i].size.val, c.sizes[i]) << "brush " << i;
    }
    EXPECT_EQ(currentBrush, 2);
    EXPECT_EQ(brush, &brushf[2]);
    for (_brush& b : brushf) b.destructor();  // size changes build derived data
  }

  brushf = savedList;
  numberOfBrushes = savedCount;
  currentBrush = savedCurrent;
  brush = savedBrush;
}

namespace {

Bytes fixture(const char* name) {
  std::ifstream in(fs::path(cvtest::sourceDir()) / "tests/foundation/fixtures/options" / name,
                   std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The settings "changed.dat" was written with.
void changeAsTheFixture(_options& o) {
  o.zoomFlag = 0;
  o.zoomSmooth.val = 0.25f;
  o.undoSteps.val = 42;
  o.cursorFlag5 = 1;
  o.pixelizeZoom.val = 0.5f;
  o.mirrorLimit2.val = 7;
  o.resizeDragMode = 3;
  o.cursorKind = 2;
  o.lineWidth.val = 2.5f;
  o.multiThread = 0;
  o.outlineOpacity.val = 0.5f;
  o.menuFlag = 1;
  o.maxBrushSize.val = 2500;
  o.cursorFlag6 = 0;
  o.swapThread = 1;
  stabglob.global.longHold = 1;
  stabglob.global.screenSpace = 0;
  stabglob.global.pressureFadeIn = 1;
  stabglob.global.curve.val = 1.5f;
  stabglob.global.releaseDelay.val = 0.75f;
  stabglob.global.startJumpTime.val = 1.05f;
  autosave.enabled = false;
  autosave.defaultFolder = false;
  autosave.interval = 25;
  autosave.maxFiles.val = 33;
  autosave.customFolder = L"/tmp/Сохранения";
  autosave.stepsEnabled = true;
  autosave.stepsInterval = 7;
  autosave.stepsMaxFiles.val = 250;
  autosave.stepsCustomFolder = L"/tmp/steps";
  shinel.onSelect = 1;
  shinel.onPick = 0;
  shinel.onSnap = 1;
}

// Takes every carried row off its field, and gives them back at the end.
struct DetachedRows {
  DetachedRows() {
    for (int s = 0; s < kOptSlotCount; s++)
      EXPECT_TRUE(setOptionSlot(_optslot(s), static_cast<uint8_t*>(nullptr)));
  }
  ~DetachedRows() {
    linkStabiliserOptions();
    linkAutosaveOptions();
    linkHighlightOptions();
  }
};

}  // namespace

TEST_F(OptionsFile, TheFileKeepsItsBytesWithTheSettingsInTheirOwners) {
  _options defaults;
  defaults.saveOptions();
  EXPECT_EQ(read(), fixture("defaults.dat"));

  _options changed;
  changeAsTheFixture(changed);
  changed.saveOptions();
  const Bytes expected = fixture("changed.dat");
  ASSERT_EQ(expected.size(), 191u);
  EXPECT_EQ(read(), expected);

  // Loading the older bytes reaches the owners, and saves them unchanged.
  resetCarried();
  _options loaded;
  loaded.loadOptions();
  EXPECT_EQ(loaded.swapThread, 1);
  EXPECT_EQ(stabglob.global.screenSpace, 0);
  EXPECT_EQ(stabglob.global.releaseDelay.val, 0.75f);
  EXPECT_EQ(autosave.defaultFolder, false);
  EXPECT_EQ(autosave.maxFiles.val, 33);
  EXPECT_EQ(autosave.stepsInterval, 7);
  EXPECT_EQ(shinel.onSelect, 1);
  EXPECT_EQ(shinel.onPick, 0);
  loaded.saveOptions();
  EXPECT_EQ(read(), expected);
}

TEST_F(OptionsFile, RowsWithoutTheirFieldsWriteTheOwnersDefaultsAndSkipOnLoad) {
  {
    DetachedRows detached;
    _options scratch;
    changeAsTheFixture(scratch);  // the owners' changes are not seen
    _options o;
    o.saveOptions();
    EXPECT_EQ(read(), fixture("defaults.dat"));

    resetCarried();
    write(fixture("changed.dat"));
    _options loaded;
    loaded.loadOptions();
    EXPECT_EQ(loaded.zoomSmooth.val, 0.25f);
    // The rows after the detached ones, the wide strings among them, are
    // still read in their places.
    EXPECT_EQ(loaded.outlineOpacity.val, 0.5f);
    EXPECT_EQ(loaded.maxBrushSize.val, 2500);
    EXPECT_EQ(loaded.cursorFlag6, 0);
    EXPECT_EQ(stabglob.global.longHold, 0);
    EXPECT_EQ(autosave.customFolder, L"");
    EXPECT_EQ(autosave.stepsMaxFiles.val, 100);
    EXPECT_EQ(shinel.onSnap, 0);
  }
  // Linked again, the same file reaches the owners.
  _options again;
  again.loadOptions();
  EXPECT_EQ(stabglob.global.longHold, 1);
  EXPECT_EQ(autosave.customFolder, L"/tmp/Сохранения");
  EXPECT_EQ(shinel.onSnap, 1);
}

TEST_F(OptionsFile, AFieldOfAnotherTypeThanItsRowIsRefused) {
  uint8_t byte = 0;
  bool flag = false;
  float number = 0;
  _property prop;
  std::wstring text;
  EXPECT_FALSE(setOptionSlot(kOptStabCurve, &byte));         // a property row
  EXPECT_FALSE(setOptionSlot(kOptAutosaveInterval, &prop));  // a float row
  EXPECT_FALSE(setOptionSlot(kOptAutosaveEnabled, &byte));   // a bool row
  EXPECT_FALSE(setOptionSlot(kOptHighlightOnPick, &flag));   // a byte row
  EXPECT_FALSE(setOptionSlot(kOptStepsCustomFolder, &number));
  EXPECT_FALSE(setOptionSlot(kOptStabLongHold, &text));
  EXPECT_FALSE(setOptionSlot(kOptSlotCount, &byte));

  // The refused rows still write their owners' fields.
  _options o;
  changeAsTheFixture(o);
  o.saveOptions();
  EXPECT_EQ(read(), fixture("changed.dat"));
}

TEST(OptionsTileGrid, TheGridValuesAreTheLayersOwn) {
  _options o;
  EXPECT_EQ(o.tilesPerSide, tilegrid::gridTiles);
  EXPECT_EQ(o.tilesPerSideShift, tilegrid::gridShift);
  EXPECT_EQ(o.tileSize, tilegrid::tileSize);
  EXPECT_EQ(o.tileSizeShift, tilegrid::tileShift);
  EXPECT_EQ(o.gridOrigin, tilegrid::gridMargin);
}
