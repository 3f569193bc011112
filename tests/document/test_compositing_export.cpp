// Compositing into export buffers: the union alpha of job 8, selections of
// the stack, masks in folders, and the bounds of the export rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "compositing_fixture.h"

namespace {

class Export : public CompositingTest {
 protected:
  _layer& L(int slot) { return d().layers[slot]; }
  std::vector<uint8_t> exportAll(_rectd r) {
    std::vector<uint8_t> out(size_t(r.x2 - r.x1) * size_t(r.y2 - r.y1) * 4, 9);
    EXPECT_TRUE(d().createBufferForPng(d().layersCount, r, out.data()));
    return out;
  }
};

}  // namespace

// Over transparency the union alpha is trunc(P x 255): an opaque pixel at
// opacity 1 gives 254.99998, which truncates to 254 and is stored as 255.
TEST_F(Export, UnionAlphaStores254As255) {
  struct Case {
    uint8_t alpha;
    int stored;
  };
  for (const Case c : {Case{255, 255}, Case{254, 253}, Case{128, 127}}) {
    SCOPED_TRACE(int(c.alpha));
    openDocument(64, 64, 1);
    paintRect(L(0), 0, 0, 64, 64, _rgba{10, 20, 30, c.alpha});
    const auto out = exportAll(_rectd{0, 0, 64, 64});
    EXPECT_EQ(px(out.data(), 64, 3, 3), rgba(10, 20, 30, c.stored));
    TearDown();
  }
}

TEST_F(Export, EmptyStackExportsTransparency) {
  openDocument(64, 64, 1);
  const auto out = exportAll(_rectd{0, 0, 64, 64});
  EXPECT_EQ(px(out.data(), 64, 0, 0), rgba(0, 0, 0, 0));
}

// The export rectangle is bounded by the canvas and the layers' content; a
// larger one is refused and the buffer left as it was.
TEST_F(Export, RectangleBeyondCanvasAndContentIsRefused) {
  openDocument(256, 128, 1);
  paintRect(L(0), 0, 0, 128, 128, kBlue);
  L(0).offsetX += 128;  // the content now lies at canvas x -128 .. 0
  std::vector<uint8_t> small(16, 9);
  EXPECT_FALSE(d().createBufferForPng(1, _rectd{0, 0, 100000, 100000}, small.data()));
  EXPECT_FALSE(d().createBufferForPngFromTo(0, 0, _rectd{-20000, 0, 10, 10}, small.data()));
  EXPECT_FALSE(d().createBufferForPng(1, _rectd{10, 10, 10, 20}, small.data()));  // empty
  EXPECT_EQ(small, std::vector<uint8_t>(16, 9));
  const _rectd inside{-128, 0, 128, 128};
  const auto out = exportAll(inside);
  EXPECT_EQ(px(out.data(), 256, 10, 10), rgba(0, 0, 255, 255));  // canvas x -118
  EXPECT_EQ(px(out.data(), 256, 200, 10), rgba(0, 0, 0, 0));
}

// An export does not disturb the display's group snapshots: a clipping group
// whose base lies in the underlayer is shown the same before and after.
TEST_F(Export, DisplayGroupsSurviveAnExport) {
  openDocument(256, 128, 3);
  paintRect(L(0), 0, 0, 256, 128, kRed);
  paintRect(L(1), 0, 0, 128, 128, _rgba{0, 255, 0, 255});
  paintRect(L(2), 0, 0, 256, 128, kBlue);
  L(2).clipping = 1;
  d().currentLayer = 2;
  d().remakeUnderlayerInstant();
  d().refresh();
  d().makeRenderData();
  const std::vector<uint8_t> before(d().renderdata, d().renderdata + 256 * 128 * 4);
  exportAll(_rectd{0, 0, 256, 128});
  d().refresh();
  d().makeRenderData();
  EXPECT_TRUE(std::vector<uint8_t>(d().renderdata, d().renderdata + 256 * 128 * 4) == before);
  EXPECT_EQ(px(d().renderdata, 256, 200, 10), rgba(255, 0, 0, 255));
}

// Selections of the stack: the bundle with the base of its clipped layer,
// and the layers above the bundle.
TEST_F(Export, SelectionsOfTheStack) {
  openDocument(128, 64, 3);
  paintRect(L(0), 0, 0, 64, 64, kRed);  // base, left half
  paintRect(L(1), 0, 0, 128, 64, kBlue);
  L(1).clipping = 1;
  paintRect(L(2), 0, 32, 128, 32, _rgba{0, 255, 0, 255});
  d().bundle.slots = {1};
  std::vector<uint8_t> out(size_t(128) * 64 * 4);
  ASSERT_TRUE(d().createBufferForPngFromTo(-1, 0, _rectd{0, 0, 128, 64}, out.data()));
  EXPECT_EQ(px(out.data(), 128, 10, 40), rgba(0, 0, 255, 255));  // clipped onto its base
  EXPECT_EQ(px(out.data(), 128, 100, 10)[3], 0);
  ASSERT_TRUE(d().createBufferForPngFromTo(-2, 0, _rectd{0, 0, 128, 64}, out.data()));
  EXPECT_EQ(px(out.data(), 128, 100, 40), rgba(0, 255, 0, 255));  // only the layer above
  EXPECT_EQ(px(out.data(), 128, 10, 10)[3], 0);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(L(s).visible, 1);  // visibility restored
}

// A mask inside a folder at opacity 0.5: full strength on screen, half in
// exports.
TEST_F(Export, MaskInsideAFolderAtHalfOpacity) {
  openDocument(64, 64, 3);
  paintRect(L(0), 0, 0, 64, 64, kRed);
  L(1).isMask = 1;
  L(1).maskBlack = 1;  // hides everything
  L(2).isFolder = 1;
  L(2).opacity = 0.5f;
  L(0).parent = L(1).parent = 2;
  d().currentLayer = 0;
  d().refresh();
  d().remakeUnderlayerInstant();
  d().makeRenderData();
  // On screen the red layer is at half opacity and fully masked.
  EXPECT_EQ(px(d().renderdata, 64, 5, 5), rgba(255, 255, 255, 255));
  const auto out = exportAll(_rectd{0, 0, 64, 64});
  const auto p = px(out.data(), 64, 5, 5);
  EXPECT_EQ(p[0], 255);
  // Alpha 127 (half opacity), scaled by the mask to trunc(127 x 0.5) = 63.
  EXPECT_EQ(p[3], 63);
}

// A mask on a folder merges the folder's group with the folder's blend
// mode in one export and with its bottom member's in the other.
TEST_F(Export, MaskOnFolderMergeModeDiffersBetweenExports) {
  openDocument(64, 64, 4);
  paintRect(L(0), 0, 0, 64, 64, _rgba{200, 100, 50, 255});
  paintRect(L(1), 0, 0, 64, 64, _rgba{100, 200, 250, 255});
  L(1).parent = 2;
  L(1).blendmode = 0;
  L(2).isFolder = 1;
  L(2).blendmode = 3;  // multiply
  L(3).isMask = 1;     // white: shows all
  const _rectd r{0, 0, 64, 64};
  std::vector<uint8_t> a(64 * 64 * 4), b(64 * 64 * 4);
  ASSERT_TRUE(d().createBufferForPng(4, r, a.data()));
  ASSERT_TRUE(d().createBufferForPngFromTo_withMaskFolds(0, 3, r, b.data(), 0));
  EXPECT_EQ(px(b.data(), 64, 1, 1), rgba(100, 200, 250, 255));  // normal, the member's mode
  EXPECT_EQ(px(a.data(), 64, 1, 1), rgba(78, 78, 49, 255));     // multiply, the folder's
}
