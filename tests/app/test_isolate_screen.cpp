// Isolate view as it reaches the screen: the canvas pass draws the layers
// outside the isolated set at the isolate opacity over the paper white, and
// follows the current layer once it leaves the set.
#include <gtest/gtest.h>

#include <cmath>

#include "../document/compositing_fixture.h"
#include "../gldraw/gl_target.h"
#include "app/frame_rendering.h"
#include "document/solo_layer.h"
#include "document/document_globals.h"

using gltest::Pixel;
using gltest::Target;

namespace {

constexpr int kW = 256, kH = 128;

// Three layers side by side on a white canvas, bottom up: blue at x 0..63,
// red at 64..127 (the current one), green at 128..191; 192.. is bare paper.
class IsolateScreen : public gltest::DrawTest {
 protected:
  void SetUp() override {
    gltest::DrawTest::SetUp();
    CV_REQUIRE_GL();
    shirf.init();
    ASSERT_TRUE(shirf.enabled);
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(kW, kH, 3);
    paintRect(d().layers[0], 0, 0, 64, kH, _rgba{0, 0, 255, 255});
    paintRect(d().layers[1], 64, 0, 64, kH, _rgba{255, 0, 0, 255});
    paintRect(d().layers[2], 128, 0, 64, kH, _rgba{0, 255, 0, 255});
    for (int s = 0; s < 3; ++s) {
      d().layers[s].calculateMinmaxtileAll();
      d().layers[s].calculateOpt();
    }
    d().currentLayer = 1;
    d().bundle.slots.assign(1, 1);
    _canvas& c = d().canvas;
    c.posx = c.posy = 0;
    c.scale = 1;
    c.angle = 0;
    WindowWidth = kW;
    WindowHeight = kH;
    d().refresh();
    d().remakeUnderlayerInstant();
    c.drawSubImage();
  }
  void TearDown() override {
    delete[] doc;
    doc = nullptr;
    cd = 1;
    FPSherz = 0;
    gltest::DrawTest::TearDown();
  }
  _DOCUMENT& d() { return doc[cd]; }
  _sololayer& solo() { return d().solo; }

  // The canvas drawn into a fresh target, read at the middle of each band.
  struct Shot {
    Pixel blue, red, green, paper;
  };
  Shot shoot() {
    Target t(kW, kH);
    EXPECT_TRUE(t.complete());
    renderCanvas();
    glFinish();
    return Shot{t.at(32, 64), t.at(96, 64), t.at(160, 64), t.at(224, 64)};
  }
};

// A channel of colour c (0 or 255) at factor f over white.
int over(int c, float f) { return int(std::lround(255 * (1 - f) + c * f)); }

void expectPixel(const Pixel& p, int r, int g, int b, const char* what) {
  EXPECT_NEAR(p.r, r, 2) << what;
  EXPECT_NEAR(p.g, g, 2) << what;
  EXPECT_NEAR(p.b, b, 2) << what;
}

}  // namespace

TEST_F(IsolateScreen, OthersAreDimmedByTheIsolateOpacity) {
  Shot s = shoot();
  expectPixel(s.blue, 0, 0, 255, "blue before isolate");
  expectPixel(s.green, 0, 255, 0, "green before isolate");

  solo().enterToIsolate(1, false, true);
  ASSERT_EQ(solo().isolateOn, 1);
  // The default factor, then one the slider set and let go.
  for (float f : {0.2f, 0.5f, 0.05f}) {
    SCOPED_TRACE(f);
    viewset.isolateOpacity = f;
    solo().onEndMoveOpacPolzun();
    s = shoot();
    expectPixel(s.red, 255, 0, 0, "the isolated layer");
    expectPixel(s.blue, over(0, f), over(0, f), 255, "blue below");
    expectPixel(s.green, over(0, f), 255, over(0, f), "green above");
    expectPixel(s.paper, 255, 255, 255, "paper");
  }

  solo().enterToIsolate(1, false, true);  // a second time leaves
  ASSERT_EQ(solo().isolateOn, 0);
  s = shoot();
  expectPixel(s.blue, 0, 0, 255, "blue after isolate");
  expectPixel(s.green, 0, 255, 0, "green after isolate");
}

TEST_F(IsolateScreen, ACurrentLayerOutsideTheSetIsShownWithinATenthOfASecond) {
  viewset.isolateOpacity = 0.2f;
  solo().enterToIsolate(1, false, true);
  d().currentLayer = 0;
  FPSherz = 0.04;
  solo().calcOnChangeLayerIso(false);
  solo().calcOnChangeLayerIso(false);
  Shot s = shoot();
  expectPixel(s.blue, over(0, 0.2f), over(0, 0.2f), 255, "0.08 s: not yet followed");
  solo().calcOnChangeLayerIso(false);
  EXPECT_FALSE(solo().isLayerInStartbuf(1)) << "the set was not emptied";
  s = shoot();
  expectPixel(s.blue, 0, 0, 255, "0.12 s: the new current layer");
  expectPixel(s.green, over(0, 0.2f), 255, over(0, 0.2f), "0.12 s: green");
  // The layer left was in the set while the flags were worked out; the next
  // re-evaluation dims it, leaving the current layer alone at full opacity.
  for (int i = 0; i < 3; ++i) solo().calcOnChangeLayerIso(false);
  s = shoot();
  expectPixel(s.blue, 0, 0, 255, "0.24 s: the new current layer");
  expectPixel(s.red, 255, over(0, 0.2f), over(0, 0.2f), "0.24 s: the layer left");
  expectPixel(s.green, over(0, 0.2f), 255, over(0, 0.2f), "0.24 s: green");
}
