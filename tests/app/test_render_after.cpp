// The pass above the panels, drawn into a window-sized target: the
// mask-brush hint and the refusal mark.
#include "spine_fixture.h"

#include "../gldraw/gl_target.h"
#include "app/frame_rendering.h"
#include "platform/tablet.h"

namespace {

class RenderAfterTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    gltest::warmUpDriver();
  }
  void TearDown() override {
    if (!doc) return;
    irf->brushListPick = 0;
    doc[cd].layers[doc[cd].currentLayer].visible = 1;
  }
  // Pixels darker than grey 60 in the 24 x 24 square around (x, y).
  static int darkAround(const gltest::Target& t, int x, int y) {
    int n = 0;
    for (int j = y - 12; j < y + 12; j++)
      for (int i = x - 12; i < x + 12; i++) {
        const gltest::Pixel p = t.at(i, j);
        n += p.r < 60 && p.g < 60 && p.b < 60;
      }
    return n;
  }
};

}  // namespace

TEST_F(RenderAfterTest, TheMaskBrushHintShowsWhileTheBrushListPicks) {
  gltest::Target t(WindowWidth, WindowHeight);
  const int x = WindowWidth - 436 + 120, y = 9;  // inside the bar, right of its text
  irf->brushListPick = 1;
  renderAfter();
  const gltest::Pixel on = t.at(x, y);
  EXPECT_EQ(on.r, 31);
  EXPECT_EQ(on.g, 220);
  EXPECT_EQ(on.b, 0);
  t.clear(0, 0, 0, 1);
  irf->brushListPick = 0;
  renderAfter();
  EXPECT_FALSE(t.at(x, y).lit());
}

// Over the white canvas the mark is black, and only while the brush is refused.
TEST_F(RenderAfterTest, TheRefusalMarkFollowsThePointerOverAHiddenLayer) {
  const _canvas& c = doc[cd].canvas;  // its centre, in an unrotated view
  const int x = int(c.posx + float(c.width) * c.scale / 2), y = int(c.posy + float(c.height) * c.scale / 2);
  mousex = float(x), mousey = float(y);
  for (int i = 0; i < 10 && doc[cd].canvas.pickColorRgba(mousex, mousey).r != 255; i++) MyIdle();
  ASSERT_EQ(doc[cd].canvas.pickColorRgba(mousex, mousey).r, 255) << "the canvas under the pointer is white";
  gltest::Target t(WindowWidth, WindowHeight);
  t.clear(0.5f, 0.5f, 0.5f, 1);
  renderAfter();
  const int shown = darkAround(t, x, y);
  doc[cd].layers[doc[cd].currentLayer].visible = 0;
  t.clear(0.5f, 0.5f, 0.5f, 1);
  renderAfter();
  EXPECT_GT(darkAround(t, x, y), shown + 20);
}
