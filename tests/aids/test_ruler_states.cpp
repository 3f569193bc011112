// Saved drawing-aid states: the list operations, applying a snapshot, and
// the ".cvnrstates" file with its checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "aids/aids_settings.h"
#include "aids/mirror.h"
#include "aids/ruler_states.h"
#include "aids/state_selector.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

// One open document is not needed: the snapshots read the aids of a bare
// document record, whose symmetry is made here.
struct StatesTest : ::testing::Test {
  _DOCUMENT d;
  _rulerstates& s() { return d.rulerStates; }
  static inline std::string lastMessage;
  void SetUp() override {
    d.mirror = new _mirror;
    d.mirror->changeMaxMirrorsNumber(10, 4);
    d.canvas.width = 1000, d.canvas.height = 800;
    lastMessage.clear();
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
      lastMessage.assign(text, text + std::wcslen(text));
      return 1;
    };
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    delete d.mirror;
    d.mirror = nullptr;
  }
  // A snapshot told apart by the ruler's first handle.
  void add(float x1) {
    d.ruler.x1 = x1;
    s().addState(d, 0);
  }
  std::vector<float> order() const {
    std::vector<float> v;
    for (const _rulerstatebuf& b : d.rulerStates.states) v.push_back(b.rfloats[0]);
    return v;
  }
  std::wstring path(const char* name) {
    const std::string p = std::string(std::getenv("HOME")) + "/" + name;
    return std::wstring(p.begin(), p.end());
  }
  static std::vector<uint8_t> bytesOf(const std::wstring& p) {
    std::vector<uint8_t> b;
    FILE* f = _wfopen(p, L"rb");
    if (!f) return b;
    int c;
    while ((c = std::fgetc(f)) != EOF) b.push_back(uint8_t(c));
    std::fclose(f);
    return b;
  }
  static void write(const std::wstring& p, const std::vector<uint8_t>& b) {
    FILE* f = _wfopen(p, L"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
  static void putInt(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
};

}  // namespace

TEST_F(StatesTest, AddingInsertsAfterTheCurrentAndStepsWrapAround) {
  add(1), add(2), add(3);
  s().current = 1;
  add(4);
  EXPECT_EQ(order(), (std::vector<float>{1, 2, 4, 3}));
  EXPECT_EQ(s().current, 2);
  s().current = 3;
  add(5);
  EXPECT_EQ(order(), (std::vector<float>{1, 2, 4, 3, 5}));
  EXPECT_EQ(s().current, 4);
  // Previous from the first goes to the last, next from the last to the
  // first; stepping applies the snapshot.
  s().current = 0;
  s().changeState(d, true);
  EXPECT_EQ(s().current, 4);
  EXPECT_EQ(d.ruler.x1, 5);
  s().changeState(d, false);
  EXPECT_EQ(s().current, 0);
  EXPECT_EQ(d.ruler.x1, 1);
}

TEST_F(StatesTest, DeletingKeepsOneAndTheFirstMakesTheLastCurrent) {
  add(1);
  s().deleteState(d);
  EXPECT_EQ(s().states.size(), 1u);
  add(2), add(3);
  s().current = 0;
  s().deleteState(d);
  EXPECT_EQ(order(), (std::vector<float>{2, 3}));
  EXPECT_EQ(s().current, 1);
  EXPECT_EQ(d.ruler.x1, 3);
}

TEST_F(StatesTest, ThreeStatesSaveAs1320BytesAndRestoreEveryAid) {
  d.ruler.type = 1;
  d.ruler.cx = 321;
  d.ruler.pp[7] = {12.5, -4};
  d.mirror->mode = 1;
  d.mirror->count.val = 7;
  d.mirror->cx = 250;
  d.guides.spacing = 77;
  d.guides.x = 33;
  add(1), add(2), add(3);
  s().current = 1;
  const std::wstring p = path("three.cvnrstates");
  ASSERT_EQ(s().writeFile(p), "");
  const std::vector<uint8_t> b = bytesOf(p);
  ASSERT_EQ(b.size(), 1320u);
  int32_t version = 0;
  std::memcpy(&version, b.data(), 4);
  EXPECT_EQ(version, 204);

  _DOCUMENT other;
  other.mirror = new _mirror;
  other.mirror->changeMaxMirrorsNumber(10, 4);
  other.canvas.width = 1000, other.canvas.height = 800;
  other.rulerStates.loadStates(other, p);
  EXPECT_EQ(other.rulerStates.states.size(), 3u);
  EXPECT_EQ(other.rulerStates.current, 1);
  EXPECT_EQ(other.ruler.x1, 2);
  EXPECT_EQ(other.ruler.type, 1);
  EXPECT_EQ(other.ruler.cx, 321);
  EXPECT_EQ(other.ruler.pp[7].x, 12.5);
  EXPECT_EQ(other.mirror->mode, 1);
  EXPECT_EQ(other.mirror->count.val, 7);
  EXPECT_EQ(other.mirror->cx, 250);
  EXPECT_EQ(other.guides.spacing, 77);
  EXPECT_EQ(other.guides.x, 33);
  delete other.mirror;
  other.mirror = nullptr;
  EXPECT_TRUE(lastMessage.empty());
}

TEST_F(StatesTest, AStoredIndexOfMinusOneAppliesTheLast) {
  add(1), add(2), add(3);
  s().current = -1;
  const std::wstring p = path("last.cvnrstates");
  ASSERT_EQ(s().writeFile(p), "");
  s().freeMemory();
  s().loadStates(d, p);
  EXPECT_EQ(s().current, 2);
  EXPECT_EQ(d.ruler.x1, 3);
}

TEST_F(StatesTest, TheMirrorIsRebuiltOnlyWhenItsCountsDiffer) {
  add(1);
  d.mirror->count.val = 4;
  add(2);
  s().current = 1;
  // The marker on the bound shows whether the tables were remade (which
  // sets the bound from the preferences again).
  d.mirror->count.max = 77;
  s().changeState(d, false);  // to the first: count 5 against 4
  EXPECT_NE(d.mirror->count.max, 77);
  d.mirror->count.max = 77;
  d.ruler.x1 = 9;
  s().states[0].rfloats[0] = 9;
  s().apply(d, s().states[0]);  // the same counts
  EXPECT_EQ(d.mirror->count.max, 77);
}

TEST(StatesFile, TheExtensionIsAddedOnlyWhenMissing) {
  EXPECT_EQ(withStatesExtension(L"/tmp/a.cvnrstates"), L"/tmp/a.cvnrstates");
  EXPECT_EQ(withStatesExtension(L"/tmp/a"), L"/tmp/a.cvnrstates");
  EXPECT_EQ(withStatesExtension(L"ab"), L"ab.cvnrstates");  // shorter than the extension
  EXPECT_EQ(withStatesExtension(L""), L".cvnrstates");
}

TEST_F(StatesTest, HostileFilesAreRefusedAndChangeNothing) {
  add(1), add(2), add(3);
  const std::wstring good = path("good.cvnrstates");
  ASSERT_EQ(s().writeFile(good), "");
  const std::vector<uint8_t> base = bytesOf(good);
  ASSERT_EQ(base.size(), 1320u);
  // The first snapshot's rints count sits after the header and its type.
  struct Case {
    const char* what;
    size_t at;  // where the int goes; base.size() cuts the file instead
    int32_t value;
    size_t cut;
  } cases[] = {
      {"version", 0, 203, 0},
      {"too many states", 8, 4, 0},
      {"negative count", 8, -1, 0},
      {"huge vector", 16, 1000000, 0},
      {"current past the end", 4, 3, 0},
      {"cut inside a state", 0, 204, 1000},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = base;
    putInt(b, c.at, c.value);
    if (c.cut) b.resize(c.cut);
    const std::wstring p = path("bad.cvnrstates");
    write(p, b);
    d.ruler.x1 = 42;
    s().current = 2;
    lastMessage.clear();
    s().loadStates(d, p);
    EXPECT_FALSE(lastMessage.empty()) << c.what;
    EXPECT_EQ(order(), (std::vector<float>{1, 2, 3})) << c.what;
    EXPECT_EQ(s().current, 2) << c.what;
    EXPECT_EQ(d.ruler.x1, 42) << c.what;
  }
}

TEST_F(StatesTest, ALegacyTenFloatRulerRecordStillLoads) {
  add(1);
  _rulerstatebuf& b = s().states[0];
  b.rfloats.resize(10);
  const std::wstring p = path("old.cvnrstates");
  ASSERT_EQ(s().writeFile(p), "");
  EXPECT_EQ(bytesOf(p).size(), 12u + 436 - 16);
  s().freeMemory();
  s().loadStates(d, p);
  ASSERT_EQ(s().states.size(), 1u);
  EXPECT_TRUE(lastMessage.empty());
  // The ellipse takes the defaults for 1000 x 800: d = 62.
  const std::vector<float>& f = s().states[0].rfloats;
  ASSERT_EQ(f.size(), 14u);
  EXPECT_EQ(f[8], 500);
  EXPECT_EQ(f[9], 400 - 124);
  EXPECT_EQ(f[10], 500);
  EXPECT_EQ(f[11], 400);
  EXPECT_EQ(f[12], 500 + 124);
  EXPECT_EQ(f[13], 400);
  EXPECT_EQ(d.ruler.cx, 500);
}

TEST_F(StatesTest, FirstUseCentresTheAidsOnceAndStoresThem) {
  d.canvas.width = 1001, d.canvas.height = 801;
  s().onThirstEnable(d, 6, 2);
  ASSERT_EQ(s().states.size(), 1u);
  EXPECT_EQ(d.mirror->cx, 500);
  EXPECT_EQ(d.mirror->cy, 400);
  EXPECT_EQ(d.mirror->ay, 100);
  EXPECT_EQ(d.mirror->count.val, 6);
  EXPECT_EQ(d.mirror->ringCount.val, 2);
  EXPECT_EQ(d.guides.x, 500);
  EXPECT_EQ(d.guides.spacing, 400 - 50);
  EXPECT_EQ(d.ruler.x1, 500.5f);
  // With states present nothing moves.
  d.mirror->cx = 7;
  s().onThirstEnable(d, 6, 2);
  EXPECT_EQ(s().states.size(), 1u);
  EXPECT_EQ(d.mirror->cx, 7);
}

TEST_F(StatesTest, TheQuickSelectorPicksTheNearestLineOrEllipseAndSkipsPerspectives) {
  // S0: a line along y = 100; S1: an ellipse about (500, 500) with
  // semi-axes 200 and 100; S2: a perspective.
  _ruler& r = d.ruler;
  r.type = 0, r.x1 = 100, r.y1 = 100, r.x2 = 900, r.y2 = 100;
  s().addState(d, 0);
  r.type = 1, r.cx = 500, r.cy = 500, r.ax = 700, r.ay = 500, r.bx = 500, r.by = 400;
  s().addState(d, 0);
  r.type = 2;
  s().addState(d, 0);
  struct Case {
    double x, y;
    float zoom;
    int state;
  };
  const Case cases[] = {
      {500, 110, 1, 0},   // 10 off the line, 290 off the ellipse's similar one
      {710, 500, 1, 1},   // 10 past the ellipse, 400 from the line
      {300, 120, 1, 0},
      {500, 330, 10, 1},  // the line's band is 50 canvas pixels at 1000 %
  };
  for (const Case& c : cases) {
    s().current = 2;
    r.type = 2;
    EXPECT_EQ(s().fastSelectChoice(d, {c.x, c.y}, c.zoom), c.state) << c.x << "," << c.y;
    EXPECT_EQ(s().current, c.state);
    EXPECT_EQ(r.type, c.state);  // the ruler shows the chosen kind meanwhile
  }
  // Only perspectives: the choice stays where it was.
  _rulerstates only;
  r.type = 3;
  only.addState(d, 0), only.addState(d, 0);
  only.current = 1;
  EXPECT_EQ(only.fastSelectChoice(d, {500, 100}, 1), 1);
  EXPECT_EQ(r.type, 3);

  // Closing applies the chosen snapshot and ends the tool.
  maintool = kToolBrush;
  tool = kToolAidStateSelect;
  aidsopt.handleDrag = 1;
  s().fastSelectChoice(d, {710, 500}, 1);
  r.cx = 3;
  closeStateSelector(d);
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_EQ(aidsopt.handleDrag, 0);
  EXPECT_EQ(s().current, 1);
  EXPECT_EQ(r.type, 1);
  EXPECT_EQ(r.cx, 500);
}
