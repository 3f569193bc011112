// The custom panels' layout file: saving and loading the three panels, brush
// buttons bound by persistent id, and damaged or outdated files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../ui_fixture.h"
#include "brush/brush_globals.h"
#include "foundation/tool_ids.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/panels/custom_panels/custom_transfer.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::wstring> boxes;

class CustomPanelsFile : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    boxes.clear();
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      boxes.push_back(text ? text : L"");
      return 1;
    };
    for (int id : kCustomPanels) wnd[id].w = 250, wnd[id].h = 200, createObj_Custom1(wnd[id]);
    wnd[5].createStandart(6);
    wnd[5].buttons[4].icon = 77;
    wnd[7].items.resize(3);
    wnd[7].items[2].text = L"Flip";
    wnd[8].checkButtons.resize(2);
    wnd[9].polzuns.resize(1);
    wnd[9].polzuns[0].paramId = 131;
    brushf.assign(3, _brush{});
    numberOfBrushes = 3;
    for (int i = 0; i < 3; i++) brushf[size_t(i)].uniqueId = 1001 + i, brushf[size_t(i)].group = 0;
    folder = (fs::path(cvtest::homeDir()) / "ws").wstring() + L"/";
    fs::create_directories(folder);
  }
  void TearDown() override {
    brushf.clear();
    numberOfBrushes = 0;
    UiTest::TearDown();
  }
  _custompanel& c(int id) { return *customPanel(id); }
  // Panel 23: a copy of window 5's button 4, a brush button of brush 2, a
  // slider copy, check item 2 of window 7, check button 1 of window 8;
  // panel 28: one button copy and its picker.
  void fill() {
    auto button = [&](int id, int slot, int src, int win, float x) {
      wnd[id].buttons[size_t(slot)] = wnd[win].buttons[size_t(src)];
      wnd[id].buttons[size_t(slot)].visible = 1;
      wnd[id].buttons[size_t(slot)].x = x, wnd[id].buttons[size_t(slot)].y = 40;
      wnd[id].buttons[size_t(slot)].w = wnd[id].buttons[size_t(slot)].h = 20;
      c(id).copySource[slot] = src, c(id).copyWindow[slot] = win;
    };
    button(23, 4, 4, 5, 10);
    button(28, 4, 1, 5, 30);
    _button& bb = wnd[23].buttons[50];
    bb.visible = 1, bb.x = 60, bb.y = 70, bb.w = bb.h = 26;
    c(23).copySource[50] = 2;
    wnd[23].polzuns[0] = wnd[9].polzuns[0];
    wnd[23].polzuns[0].x = 5, wnd[23].polzuns[0].y = 100, wnd[23].polzuns[0].w = 150;
    c(23).sliderUsed[0] = 1;
    wnd[23].items[0] = wnd[7].items[2];
    wnd[23].items[0].x = 7;
    c(23).itemUsed[0] = 1, c(23).copySource[100] = 2, c(23).copyWindow[100] = 7;
    wnd[23].checkButtons[0].x = 9;
    c(23).checkUsed[0] = 1, c(23).copySource[150] = 1, c(23).copyWindow[150] = 8;
    c(28).picker.enabled = 1;
    c(28).picker.centerX = 77;
    c(28).picker.satLim = {0.2f, 0.6f};
  }
  void resetPanels() {
    for (int id : kCustomPanels) createObj_Custom1(wnd[id]);
  }
  fs::path file() const { return fs::path(folder) / "customwnds.dat"; }
  std::vector<uint8_t> bytes() const {
    std::ifstream in(file(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::vector<uint8_t>& b) const {
    std::ofstream(file(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  std::wstring folder;
};

// Little-endian records written by hand.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& i32(int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
    return *this;
  }
  Bytes& rect(float x = 1, float y = 2) {
    for (float v : {20.0f, 20.0f, x, y}) {
      const auto* p = reinterpret_cast<const uint8_t*>(&v);
      b.insert(b.end(), p, p + 4);
    }
    return *this;
  }
  Bytes& ref(int src, int win, float x = 1) { return i32(src).i32(win).rect(x); }
  Bytes& empty() { return i32(4).i32(0).i32(0).i32(0).i32(0); }
};

// As created: empty, 400 units right of where windows open, only the
// first with its colour wheel, centred; the default layouts store this.
TEST_F(CustomPanelsFile, ThePanelsAsCreated) {
  for (int id : kCustomPanels) {
    wnd[id].x = 0;
    createObj_Custom1(wnd[id]);
    EXPECT_FLOAT_EQ(wnd[id].x, _wnd().x + 400) << id;
    EXPECT_EQ(c(id).picker.enabled, id == 23 ? 1 : 0) << id;
    EXPECT_EQ(customButtonCopies(id) + customBrushButtons(id) + customSliderCopies(id), 0);
  }
  EXPECT_FLOAT_EQ(c(23).picker.centerX, 125);
  EXPECT_FLOAT_EQ(c(23).picker.centerY, 100);
  // 3 x five empty counts, a picker record of 47 bytes and two "none".
  EXPECT_EQ(customPanelsFileBytes().size(), size_t(3 * 20 + 4 + 47 + 4 + 4));
}

TEST_F(CustomPanelsFile, SavingAndLoadingReproduceTheThreePanels) {
  fill();
  ASSERT_TRUE(saveCustomPanels(folder));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "customwnds.dat.tmp"));
  resetPanels();
  // The library was reloaded meanwhile: brush 2 moved to the front.
  std::swap(brushf[0], brushf[2]);
  ASSERT_TRUE(loadCustomPanels(folder));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(customButtonCopies(23), 1);
  EXPECT_EQ(wnd[23].buttons[4].icon, 77);
  EXPECT_FLOAT_EQ(wnd[23].buttons[4].x, 10);
  EXPECT_EQ(wnd[23].buttons[4].owner, 23);
  EXPECT_EQ(c(23).copyWindow[4], 5);
  EXPECT_EQ(customBrushButtons(23), 1);
  EXPECT_EQ(c(23).copySource[50], 0);  // follows its brush by id
  EXPECT_FLOAT_EQ(wnd[23].buttons[50].y, 70);
  EXPECT_EQ(customSliderCopies(23), 1);
  EXPECT_EQ(wnd[23].polzuns[0].paramId, 131);
  EXPECT_FLOAT_EQ(wnd[23].polzuns[0].w, 150);
  EXPECT_EQ(wnd[23].polzuns[0].window, 23);
  EXPECT_EQ(customCheckItems(23), 1);
  EXPECT_EQ(wnd[23].items[0].text, L"Flip");
  EXPECT_EQ(customCheckButtons(23), 1);
  EXPECT_EQ(c(23).copyWindow[150], 8);
  EXPECT_EQ(customButtonCopies(27), 0);
  EXPECT_EQ(customButtonCopies(28), 1);
  EXPECT_FLOAT_EQ(wnd[28].buttons[4].x, 30);
  EXPECT_EQ(c(28).picker.enabled, 1);
  EXPECT_FLOAT_EQ(c(28).picker.centerX, 77);
  EXPECT_FLOAT_EQ(c(28).picker.satLim.high, 0.6f);
  EXPECT_EQ(c(27).picker.enabled, 0);
  // A second save gives the same bytes.
  const std::vector<uint8_t> first = bytes();
  std::swap(brushf[0], brushf[2]);
  c(23).copySource[50] = 2;
  ASSERT_TRUE(saveCustomPanels(folder));
  EXPECT_EQ(bytes(), first);
}

TEST_F(CustomPanelsFile, ABrushButtonWhoseBrushIsGoneIsNotStored) {
  fill();
  c(23).copySource[50] = 7;  // no such brush
  ASSERT_TRUE(saveCustomPanels(folder));
  resetPanels();
  ASSERT_TRUE(loadCustomPanels(folder));
  EXPECT_EQ(customBrushButtons(23), 0);
  EXPECT_EQ(customButtonCopies(23), 1);
}

TEST_F(CustomPanelsFile, DamagedFilesAreRefusedAndChangeNothing) {
  fill();
  ASSERT_TRUE(saveCustomPanels(folder));
  const std::vector<uint8_t> good = bytes();
  // Cut inside each section of panel 23 and inside the picker records.
  std::vector<size_t> cuts = {2, 4 + 10, 4 + 24 + 2, 4 + 24 + 4 + 10, 4 + 24 + 4 + 20 + 4 + 5};
  cuts.push_back(good.size() - 30);
  std::vector<std::vector<uint8_t>> files;
  for (size_t at : cuts) files.emplace_back(good.begin(), good.begin() + long(at));
  files.push_back(Bytes().i32(-1).b);
  files.push_back(Bytes().i32(100000).b);
  files.push_back(Bytes().i32(4).i32(-1).b);
  files.push_back(Bytes().i32(4).i32(100000).b);
  files.push_back(Bytes().i32(4 + 46).b);  // one button copy too many
  // Slider copies: -1, one more than the 50 slots, more than the bytes left.
  for (int n : {-1, 51, 3}) files.push_back(Bytes().i32(4).i32(0).i32(n).i32(131).rect().b);
  resetPanels();
  wnd[27].buttons[4] = wnd[5].buttons[4];
  wnd[27].buttons[4].visible = 1;
  c(27).copyWindow[4] = 5;
  for (size_t k = 0; k < files.size(); k++) {
    SCOPED_TRACE(k);
    boxes.clear();
    write(files[k]);
    EXPECT_FALSE(loadCustomPanels(folder));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"customwnds.dat"), std::wstring::npos);
    EXPECT_EQ(customButtonCopies(27), 1);
    EXPECT_EQ(c(27).copyWindow[4], 5);
  }
  // A missing file leaves the panels as they are, silently.
  fs::remove(file());
  boxes.clear();
  EXPECT_FALSE(loadCustomPanels(folder));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(customButtonCopies(27), 1);
}

TEST_F(CustomPanelsFile, CopiesWithoutASourceAreDroppedAndTheOthersLoad) {
  Bytes f;
  // Panel 23: buttons from window 99, past window 5's buttons, then a good
  // one; a brush id no brush has and a good one; a slider of a parameter
  // no slider has and a good one; check items from a window without any,
  // one past window 7's count (falls back to its first) and a good one;
  // round check buttons past window 8's count and a good one.
  f.i32(4 + 3).ref(0, 99).ref(6, 5).ref(4, 5, 33);
  f.i32(2).i32(424242).rect().i32(1002).rect(44);
  f.i32(2).i32(999).rect().i32(131).rect(55);
  f.i32(3).ref(0, 11).ref(9, 7, 66).ref(2, 7, 67);
  f.i32(2).ref(5, 8).ref(1, 8, 88);
  f.empty().empty();
  // Pickers: panel 23 with a limit of 5, the others off.
  f.i32(1);
  for (float v : {5.0f, 0.0f}) f.b.insert(f.b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
  f.b.push_back(1);
  for (float v : {0.8f, 0.1f, 78.0f, 10.0f, 10.0f, 90.0f, 40.0f}) f.b.insert(f.b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
  f.b.push_back(0), f.b.push_back(1);
  for (float v : {120.0f, 100.0f}) f.b.insert(f.b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
  f.i32(0).i32(0);
  write(f.b);
  ASSERT_TRUE(loadCustomPanels(folder));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(customButtonCopies(23), 1);
  EXPECT_FLOAT_EQ(wnd[23].buttons[4].x, 33);
  EXPECT_EQ(wnd[23].buttons[4].icon, 77);
  EXPECT_EQ(customBrushButtons(23), 1);
  EXPECT_EQ(c(23).copySource[50], 1);
  EXPECT_EQ(customSliderCopies(23), 1);
  EXPECT_FLOAT_EQ(wnd[23].polzuns[0].x, 55);
  EXPECT_EQ(customCheckItems(23), 2);
  EXPECT_EQ(c(23).copySource[100], 0);
  EXPECT_FLOAT_EQ(wnd[23].items[0].x, 66);
  EXPECT_EQ(wnd[23].items[1].text, L"Flip");
  EXPECT_EQ(customCheckButtons(23), 1);
  EXPECT_FLOAT_EQ(wnd[23].checkButtons[0].x, 88);
  const _colorpicker& p = c(23).picker;
  EXPECT_LE(p.valLim.high, 1.0f);
  EXPECT_GE(p.valLim.high - p.valLim.low, 0.1f - 1e-6f);
  EXPECT_FLOAT_EQ(p.centerX, 120);
  EXPECT_EQ(c(27).picker.enabled, 0);
}

}  // namespace

namespace {

// Copies dropped into the panel in edit mode.
TEST_F(CustomPanelsFile, AddingCopies) {
  irf->customEditPanel = 27;
  wnd[27].x = 500, wnd[27].y = 100, wnd[27].shown = 1;
  mousex = 600, mousey = 150;
  auto drop = [&](int t, int src, int index) {
    trans.source = src, trans.index = index, trans.grabX = trans.grabY = 0;
    tool = t;
    trans.onLbuttonUp();
  };
  for (int k = 0; k < kCustomButtonCopies; k++) drop(kToolCopyButton, 5, 4);
  EXPECT_EQ(customButtonCopies(27), kCustomButtonCopies);
  EXPECT_FLOAT_EQ(wnd[27].buttons[4].x, 100);
  EXPECT_EQ(wnd[27].buttons[4].owner, 27);
  EXPECT_TRUE(boxes.empty());
  drop(kToolCopyButton, 5, 4);  // the 46th
  EXPECT_EQ(customButtonCopies(27), kCustomButtonCopies);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"You cannot add more than 50 buttons");
  // A slider copied twice gives one copy.
  drop(kToolCopySlider, 9, 0);
  drop(kToolCopySlider, 9, 0);
  EXPECT_EQ(customSliderCopies(27), 1);
  // A widget index past its source's widgets adds nothing; a drop outside
  // the panel adds nothing either, and the transfer ends.
  drop(kToolCopyCheckItem, 7, 3);
  EXPECT_EQ(customCheckItems(27), 0);
  mousex = 100;
  drop(kToolCopyCheckItem, 7, 2);
  EXPECT_EQ(customCheckItems(27), 0);
  EXPECT_EQ(trans.w, -1);
  EXPECT_EQ(irf->pointerCaptured, 0);
}

}  // namespace
