// The default library's bristle brush in the running program: a stroke shows
// the streaks of its bristles side by side. Across the stroke the shade
// changes from row to row; along it each row keeps its shade, so the marks
// run parallel to the stroke.
#include <cmath>
#include <vector>

#include "spine_fixture.h"

#include "app/mouse_dispatch.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/layer.h"
#include "foundation/tool_ids.h"
#include "library/brush_list_state.h"
#include "platform/platform_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

class BristleStrokesTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    shad.gpuOn = 0;  // the CPU bristles
    _canvas& c = doc[cd].canvas;
    c.scale = 1, c.posx = c.posy = 0, c.angle = 0;
    keptBrush = currentBrush;
  }
  void TearDown() override {
    if (!doc) return;
    selectCurrentBrush(keptBrush);
    tool = maintool = kToolBrush;
  }
  // Brightness of the layer pixel; -1 where the stroke has not covered it.
  static double shade(int x, int y) {
    const _DOCUMENT& d = doc[cd];
    const _rgba p = _rgba::fromPacked(d.getPixelFromLayer(x, y, d.currentLayer));
    if (p.a < 250) return -1;
    return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
  }
  int keptBrush = 0;
};

}  // namespace

TEST_F(BristleStrokesTest, TheStrokeShowsParallelBristleMarks) {
  int bristles = -1;
  for (int i = 0; i < numberOfBrushes; i++)
    if (brushf[size_t(i)].name == L"Bristle brush") bristles = i;
  ASSERT_GE(bristles, 0) << "the default library has its bristle brush";
  selectCurrentBrush(bristles);
  ASSERT_TRUE(brush->isBristle);
  drag(400, 300, 800, 300, 40);
  // The rows of two columns 60 pixels apart in the stroke's middle, where
  // the paint covers the layer.
  std::vector<double> a, b;
  for (int y = 250; y < 350; ++y) {
    const double s = shade(560, y), t = shade(620, y);
    if (s < 0 || t < 0) continue;
    a.push_back(s);
    b.push_back(t);
  }
  ASSERT_GE(a.size(), 10u) << "the stroke covers at least ten rows";
  double mean = 0;
  for (double v : a) mean += v;
  mean /= double(a.size());
  double across = 0, along = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    across += (a[i] - mean) * (a[i] - mean);
    along += std::fabs(a[i] - b[i]);
  }
  across = std::sqrt(across / double(a.size()));
  along /= double(a.size());
  // The bristles' random places change the picture from run to run, never
  // its kind: the shades across the stroke spread by well over 5 levels of
  // 255 (a flat band spreads by none), and a row changes along the stroke
  // by less than half that spread.
  EXPECT_GT(across, 5) << "rows " << a.size();
  EXPECT_LT(along, across / 2);
}
