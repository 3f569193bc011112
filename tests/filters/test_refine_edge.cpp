/*
 * Drives the tool that reshapes a selection's edge while previewing the result on the layer.
 * Start() needs a selection; the tests then move sliders and call set(), which recomputes the
 * mask, and end with cancel() or confirm(), while replay() does the whole run from five values.
 * Both endings put the layer back, and confirm() also stores the new selection as one undo step.
 * Most tests share the global refedge, so they restore the settings they change, such as preview
 * and threads. The last test checks that open filter previews are reported.
 */
#include "filters_fixture.h"
#include "selection/refine_edge.h"

namespace {

class RefineEdge : public FilterTest {
 protected:
  // Builds a row-major mask, 255 inside the box and 0 outside. x2 and y2 are exclusive, so 100 to
  // 200 is 100 pixels wide; the box must lie within W x H, as the indices are not checked.
  std::vector<uint8_t> square(int W, int H, int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> m(size_t(W) * H, 0);
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) m[size_t(y) * W + x] = 255;
    return m;
  }
};

TEST_F(RefineEdge, ShiftEdge) {
  open(300, 260);
  paint(0, 0, 300, 260, {10, 20, 30, 255});
  setMask(square(300, 260, 100, 80, 200, 180));
  _refineedge& e = refedge;
  // With the preview off, set() still fills e.mask, which is what this test reads.
  e.preview = false;
  ASSERT_TRUE(e.Start());
  e.set();
  EXPECT_TRUE(e.mask == std::vector<uint8_t>(d().selection, d().selection + 300 * 260));  // 0.5: no change
  e.expand = 1.0f;  // radius 26
  e.set();
  // The square is 100 pixels wide and grows by 26 on both sides: 100 + 2 x 26 = 152.
  const _rectd b = e.getSelectRectBuf(e.mask.data());
  EXPECT_EQ(b.x2 - b.x1, 152);
  EXPECT_EQ(b.y2 - b.y1, 152);
  e.cancel();
  e.preview = true;
}

TEST_F(RefineEdge, OneThreadEqualsMany) {
  open(200, 300);
  std::vector<uint8_t> m(200 * 300, 0);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) m[size_t(y) * 200 + x] = ((x / 7 + y / 11) % 3 == 0) ? uint8_t(x + y) : 0;
  setMask(m);
  _refineedge& e = refedge;
  e.preview = false;
  ASSERT_TRUE(e.Start());
  for (auto [expand, contract] : {std::pair{0.6f, 0.5f}, std::pair{0.5f, 0.3f}, std::pair{0.9f, 0.5f}}) {
    e.expand = expand, e.contract = contract;
    e.threads = 1;
    e.set();
    const std::vector<uint8_t> one = e.mask;
    // Neither 300 rows nor 200 columns divide evenly by 7, so a split into seven parts has to cope
    // with a remainder.
    e.threads = 7;
    e.set();
    EXPECT_TRUE(e.mask == one) << expand << " " << contract;
    // Guards against both runs agreeing merely because neither changed the mask.
    EXPECT_FALSE(e.mask == m);
  }
  e.threads = 0;
  e.cancel();
  e.preview = true;
}

TEST_F(RefineEdge, ContrastAndSmooth) {
  _refineedge e;
  e.width = 5, e.height = 1;
  e.mask = {0, 127, 255, 60, 200};
  e.contrastCurve(30);
  EXPECT_EQ(e.mask[0], 0);
  // Contrast pushes values away from the middle: 127 holds still, while 60 and 200 already reach 0
  // and 255 at this strength.
  EXPECT_EQ(e.mask[1], 127);
  EXPECT_EQ(e.mask[2], 255);
  EXPECT_EQ(e.mask[3], 0);
  EXPECT_EQ(e.mask[4], 255);

  // Smooth 0.03 blurs with radius 0 and applies contrast k = 0.24 only.
  open(5, 1);
  setMask({0, 127, 255, 60, 200});
  refedge.preview = false;
  ASSERT_TRUE(refedge.Start());
  refedge.smooth = 0.03f;
  refedge.set();
  EXPECT_EQ(refedge.mask, (std::vector<uint8_t>{0, 127, 255, 52, 227}));
  refedge.feather = 1.0f;  // radius 301 reachable: limited to the blur's tables
  refedge.set();
  refedge.cancel();
  refedge.preview = true;
}

TEST_F(RefineEdge, CancelConfirmAndOffCanvasContent) {
  open(200, 150);
  paint(0, 0, 200, 150, {90, 60, 30, 200});
  paint(-60, 10, -10, 40, {1, 2, 3, 255});  // beyond the canvas, kept by every preview
  setMask(square(200, 150, 50, 40, 120, 100));
  const _tilesnap before = snapshot();
  const std::vector<uint8_t> sel(d().selection, d().selection + 200 * 150);
  for (int mode = 0; mode < 4; ++mode) {
    refedge.viewMode = mode;
    ASSERT_TRUE(refedge.Start());
    refedge.expand = 0.7f, refedge.feather = 0.1f;
    refedge.set();
    EXPECT_FALSE(snapshot() == before) << mode;
    EXPECT_EQ(pixel(-30, 20), (_px{1, 2, 3, 255}));
    refedge.cancel();
    EXPECT_TRUE(snapshot() == before) << mode;
    EXPECT_TRUE(std::equal(sel.begin(), sel.end(), d().selection));
  }
  refedge.viewMode = 0;
  // Preview off and on.
  ASSERT_TRUE(refedge.Start());
  // The tool stays open here, so the layer must be back before cancel() gets a chance to restore
  // it.
  refedge.disablePreview();
  EXPECT_TRUE(snapshot() == before);
  refedge.cancel();

  // Confirm: the layer back as it was, the selection grown, one undo step.
  ASSERT_TRUE(refedge.Start());
  refedge.expand = 0.6f;
  refedge.set();
  refedge.confirm();
  EXPECT_FALSE(refedge.active);
  EXPECT_TRUE(snapshot() == before);
  // Column 45 is 5 pixels left of the square's edge at 50, so it is selected only if the edge
  // moved out.
  EXPECT_EQ(d().selection[40 * 200 + 45], 255);
  undoOnce();
  EXPECT_TRUE(std::equal(sel.begin(), sel.end(), d().selection));
}

TEST_F(RefineEdge, ReplayCommitsOnce) {
  open(120, 120);
  paint(0, 0, 120, 120, {5, 5, 5, 255});
  const _tilesnap before = snapshot();
  setMask(square(120, 120, 40, 40, 80, 80));
  // The first value is the expand slider at full. It moves the left edge from 40 to 40 - 26 = 14,
  // which leaves column 13 outside.
  const float values[5] = {1.0f, 0.5f, 0, 0, 0};
  refedge.replay(values);
  EXPECT_FALSE(refedge.active);
  EXPECT_TRUE(refedge.preview);
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(d().selection[40 * 120 + 14], 255);  // grown by 26
  EXPECT_EQ(d().selection[40 * 120 + 13], 0);
}

TEST_F(RefineEdge, NoSelectionIsEmptyArea) {
  open(20, 20);
  EXPECT_FALSE(refedge.Start());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Empty area");
}

}  // namespace

#include "filters/filter_activity.h"

namespace {

class FilterActivity : public FilterTest {};

TEST_F(FilterActivity, EveryPreviewCounts) {
  open(16, 16);
  paint(0, 0, 16, 16, {9, 9, 9, 255});
  EXPECT_FALSE(filterPreviewOpen());
  // Each preview is closed before the next one opens, so a true result can come only from the one
  // under test.
  ASSERT_TRUE(ctrlu.start(false));
  EXPECT_TRUE(filterPreviewOpen());
  ctrlu.Cancel();
  ASSERT_TRUE(ctrlb.start(false));
  EXPECT_TRUE(filterPreviewOpen());
  ctrlb.Cancel();
  ASSERT_TRUE(fblur.start());
  EXPECT_TRUE(filterPreviewOpen());
  fblur.cancel();
  // Refine edge will not start without a selection, so all 16 x 16 = 256 pixels are selected
  // first.
  setMask(std::vector<uint8_t>(256, 255));
  ASSERT_TRUE(refedge.Start());
  EXPECT_TRUE(filterPreviewOpen());
  refedge.cancel();
  EXPECT_FALSE(filterPreviewOpen());
}

}  // namespace
