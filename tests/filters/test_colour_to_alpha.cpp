/*
 * Checks a filter that scales alpha by a factor found from the pixel's luma through a curve and
 * leaves the colour bytes alone. The tests paint known pixels, call make() and read them back,
 * also across undo and redo, under a selection mask and while a script records.
 */
#include "filters_fixture.h"
#include "script/script.h"
#include "script/script_globals.h"

namespace {

class ColourToAlpha : public FilterTest {};

TEST_F(ColourToAlpha, LumaSetsAlpha) {
  open(200, 140);
  paint(0, 0, 10, 10, {255, 255, 255, 255});
  paint(10, 0, 20, 10, {128, 128, 128, 255});
  paint(20, 0, 30, 10, {0, 0, 0, 255});
  paint(130, 0, 140, 10, {0, 0, 0, 100});  // a second tile
  const _tilesnap before = snapshot();
  _colortoalpha f;
  ASSERT_TRUE(f.make());
  // The factor here is (255 - luma) x 0.0039215686, a hair under 1/255, and the result is cut to
  // an integer: the grey gives 127 x 0.0039215686 x 255 = 126.99, so 126, and opaque black ends at
  // 254.
  EXPECT_EQ(pixel(5, 5), (_px{255, 255, 255, 0}));  // colour kept at alpha 0
  EXPECT_EQ(pixel(15, 5), (_px{128, 128, 128, 126}));
  EXPECT_EQ(pixel(25, 5), (_px{0, 0, 0, 254}));
  EXPECT_EQ(pixel(135, 5), (_px{0, 0, 0, 99}));
  const _tilesnap after = snapshot();
  undoOnce();
  EXPECT_TRUE(snapshot() == before);
  redoOnce();
  EXPECT_TRUE(snapshot() == after);

  // A flat curve at 0.5: every alpha scaled by 128 x 0.0039215686.
  paint(0, 0, 30, 10, {17, 200, 3, 200});
  setCurve(f.curve, {curvePoint(0, 0.5), curvePoint(1, 0.5)});
  ASSERT_TRUE(f.make());
  EXPECT_EQ(pixel(5, 5)[3], int(128 * 0.0039215686 * 200));
}

TEST_F(ColourToAlpha, SelectionAndRecording) {
  open(64, 64);
  paint(0, 0, 64, 64, {255, 255, 255, 255});
  std::vector<uint8_t> m(64 * 64, 0);
  m[10 * 64 + 10] = 128;
  m[10 * 64 + 11] = 255;
  setMask(m);
  _colortoalpha f;
  ASSERT_TRUE(f.make());
  EXPECT_NEAR(pixel(10, 10)[3], 127, 1);  // half way to 0
  EXPECT_EQ(pixel(11, 10)[3], 0);
  EXPECT_EQ(pixel(12, 10)[3], 255);  // unselected
  _script recorder;
  // The global pointer is swapped for a local recorder, so it must be put back before that
  // recorder goes out of scope.
  _script* keep = script;
  script = &recorder;
  recorder.mode = 3;
  const int steps = d().ctrlz.pos;
  // The refusal tells the artist in a box: answered here.
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return 1; };
  EXPECT_FALSE(f.make());
  messageBoxHook = nullptr;
  EXPECT_EQ(d().ctrlz.pos, steps);
  EXPECT_EQ(pixel(10, 10)[3], 127);
  script = keep;
}

}  // namespace
