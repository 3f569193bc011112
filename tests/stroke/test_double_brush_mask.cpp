// The double brush's partner as the main brush's mask: with the double
// brush in its masking mode, the partner's narrow stroke decides where the
// wide main stroke shows, and the partner itself leaves no paint.
#include "brush/double_brush.h"
#include "stroke_harness.h"

namespace {

struct DoubleBrushMask : StrokeTest {
  // A wide red main brush over a narrow partner on the same dabs.
  void SetUp() override {
    StrokeTest::SetUp();
    _brush& m = brushf[0];
    m.size = {30, 30, 0, 1000};
    m.partner = m.partnerCopy = 1;
    m.follow[0] = 1;  // the partner shares the main brush's dabs
    m.doubleEffect = {1, 1, 0, 1};
    _brush& p = brushf[1];
    p.size = {6, 6, 0, 1000};
    p.mainBrush = 0;
    p.brushColor = {0, 0, 255, 1};
  }
  void stroke(float y) {
    penDown(50, y);
    for (float x = 54; x <= 250; x += 4) turn(x, y);
    penUp(250, y);
    ASSERT_GT(finish(250, y), 0);
  }
};

}  // namespace

TEST_F(DoubleBrushMask, ThePartnerMasksOnlyInTheMaskingMode) {
  struct Case {
    uint8_t mode, invert;
    int y;      // each case on a line of its own
    bool edge;  // paint 10 pixels off the line, inside the main dab only
    bool centre;
  };
  const Case cases[] = {
      {kDoublePainting, 0, 40, true, true},  // both paint, as double brushes always did
      {kDoubleMasking, 0, 100, false, true},  // the partner's stroke reveals the main stroke
      {kDoubleMasking, 1, 160, true, false},  // inverted, it hides it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " invert " << int(c.invert));
    brushf[0].doubleOn = c.mode;
    brushf[0].invertMask = c.invert;
    stroke(float(c.y));
    const _rgba edge = layerPixel(150, c.y + 10), centre = layerPixel(150, c.y);
    EXPECT_EQ(edge.a > 0, c.edge) << int(edge.a);
    EXPECT_EQ(centre.a > 0, c.centre) << int(centre.a);
    // A masking partner leaves none of its own blue.
    if (c.mode == kDoubleMasking && c.centre) {
      EXPECT_GT(centre.r, 200);
      EXPECT_LT(centre.b, 40);
    }
    // The mask is gone after the stroke, so the next one starts clean.
    EXPECT_EQ(d().strokeMask[size_t(c.y) * 300 + 150], 0);
  }
}
