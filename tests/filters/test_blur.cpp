#include <random>

#include "filters/stack_blur.h"
#include "filters_fixture.h"

namespace {

// Direct triangle sums: every output of a line is the sum over the 2r + 1
// neighbours (ends repeated) weighted r + 1 - |k|, times mul >> shr.
template <int C>
void referenceBlur(std::vector<uint8_t>& buf, int w, int h, int r) {
  const uint64_t m = stackblur::mul(r), s = stackblur::shr(r);
  auto pass = [&](bool rows) {
    std::vector<uint8_t> in = buf;
    const int lines = rows ? h : w, n = rows ? w : h;
    for (int line = 0; line < lines; ++line)
      for (int i = 0; i < n; ++i) {
        uint64_t sum[4] = {};
        for (int k = -r; k <= r; ++k) {
          const int j = std::clamp(i + k, 0, n - 1);
          const uint8_t* p = &in[(rows ? size_t(line) * w + j : size_t(j) * w + line) * C];
          const uint64_t wt = uint64_t(r + 1 - std::abs(k));
          if (C == 4) {
            const float a = float(p[3]) / 255.0f;
            for (int c = 0; c < 3; ++c) sum[c] += wt * uint32_t(float(p[c]) * a);
            sum[3] += wt * p[3];
          } else {
            sum[0] += wt * p[0];
          }
        }
        uint8_t* o = &buf[(rows ? size_t(line) * w + i : size_t(i) * w + line) * C];
        if (C == 4) {
          const uint32_t A = uint32_t((sum[3] * m) >> s);
          o[3] = uint8_t(A);
          for (int c = 0; c < 3; ++c)
            o[c] = A ? uint8_t(std::min(255.0f, float(uint32_t((sum[c] * m) >> s)) * (255.0f / float(A)))) : 0;
        } else {
          o[0] = uint8_t((sum[0] * m) >> s);
        }
      }
  };
  pass(true);
  pass(false);
}

TEST(StackBlur, Tables) {
  const uint32_t mul[6] = {512, 512, 456, 512, 328, 456}, shr[6] = {9, 11, 12, 13, 13, 14};
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(stackblur::mul(r), mul[r]) << r;
    EXPECT_EQ(stackblur::shr(r), shr[r]) << r;
  }
  // Full scale never overflows a byte: 255 (r + 1)^2 x mul >> shr stays 255.
  for (int r = 0; r <= stackblur::kMaxRadius; ++r)
    ASSERT_EQ((uint64_t(255) * (r + 1) * (r + 1) * stackblur::mul(r)) >> stackblur::shr(r), 255u) << r;
}

TEST(StackBlur, EqualsDirectTriangleSums) {
  std::mt19937 rng(7);
  for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 9}, std::pair{5, 1}}) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4), grey(size_t(w) * h);
    for (auto& b : rgba) b = uint8_t(rng());
    for (auto& b : grey) b = uint8_t(rng());
    for (int r : {1, 2, 5, 30}) {
      std::vector<uint8_t> a = rgba, b = rgba, g1 = grey, g2 = grey;
      stackblurRGBA(a.data(), w, h, r);
      referenceBlur<4>(b, w, h, r);
      EXPECT_TRUE(a == b) << w << "x" << h << " radius " << r;
      // From one buffer into another: the same bytes, the source untouched.
      std::vector<uint8_t> into(rgba.size(), 7);
      const std::vector<uint8_t> from = rgba;
      stackblurRGBA(from.data(), into.data(), w, h, r);
      EXPECT_TRUE(into == b) << w << "x" << h << " radius " << r;
      EXPECT_TRUE(from == rgba);
      stackblurOneChannel(g1.data(), w, h, r);
      referenceBlur<1>(g2, w, h, r);
      EXPECT_TRUE(g1 == g2) << w << "x" << h << " radius " << r;
    }
  }
}

TEST(StackBlur, RadiusZeroAndUniformAreas) {
  std::vector<uint8_t> px = {10, 20, 30, 255, 40, 50, 60, 0, 200, 100, 50, 255};
  stackblurRGBA(px.data(), 3, 1, 0);
  EXPECT_EQ(px, (std::vector<uint8_t>{10, 20, 30, 255, 0, 0, 0, 0, 200, 100, 50, 255}));
  for (unsigned r : {1u, 4u, 30u, 150u, 254u, 400u}) {
    std::vector<uint8_t> flat(size_t(40) * 30 * 4);
    for (size_t i = 0; i < flat.size(); i += 4) flat[i] = 90, flat[i + 1] = 140, flat[i + 2] = 7, flat[i + 3] = 255;
    const std::vector<uint8_t> keep = flat;
    stackblurRGBA(flat.data(), 40, 30, r);
    EXPECT_TRUE(flat == keep) << r;
    std::vector<uint8_t> g(1200, 77);
    stackblurOneChannel(g.data(), 40, 30, r);
    EXPECT_TRUE(g == std::vector<uint8_t>(1200, 77)) << r;
  }
}

TEST(Sharpen, CrossKernel) {
  _fblur f;
  std::vector<uint8_t> src(9 * 4);
  for (int i = 0; i < 9; ++i) src[i * 4] = src[i * 4 + 1] = src[i * 4 + 2] = 100, src[i * 4 + 3] = uint8_t(50 + i);
  src[4 * 4] = src[4 * 4 + 1] = src[4 * 4 + 2] = 200;
  const std::vector<uint8_t> keep = src;
  std::vector<uint8_t> dst(9 * 4, 7);
  f.makeSharpen(src.data(), dst.data(), 3, 3, 15);
  const int expect[9] = {100, 90, 100, 90, 240, 90, 100, 90, 100};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(dst[i * 4], expect[i]) << i;
    EXPECT_EQ(dst[i * 4 + 2], expect[i]) << i;
    EXPECT_EQ(dst[i * 4 + 3], 7) << i;  // alpha not written
  }
  EXPECT_TRUE(src == keep);
  // Narrow images read nothing outside (ASan checks), flat stays flat.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{2, 1}}) {
    std::vector<uint8_t> s(size_t(w) * h * 4, 60), o(size_t(w) * h * 4, 0);
    f.makeSharpen(s.data(), o.data(), w, h, 15);
    EXPECT_EQ(o[0], 60);
  }
  std::vector<uint8_t> o(36, 1);
  f.makeSharpen(src.data(), o.data(), 3, 3, 0);  // nothing for amount 0
  EXPECT_EQ(o, std::vector<uint8_t>(36, 1));
}

class Blur : public FilterTest {};

TEST_F(Blur, SpreadsIntoNewTilesThatCancelAndUndoRemove) {
  open(400, 300);
  paint(100, 100, 128, 128, {250, 10, 10, 255});  // the corner of tile (0, 0)
  const _tilesnap before = snapshot();
  ASSERT_EQ(before.size(), 1u);
  fblur.mode = 0;
  fblur.amount.val = 0.1f;  // radius 15
  fblur.preview = 1;
  ASSERT_TRUE(fblur.start());
  EXPECT_GT(snapshot().size(), 1u);  // the blur reached tiles (1, 0), (0, 1), (1, 1)
  EXPECT_GT(pixel(130, 130)[3], 0);
  fblur.cancel();
  EXPECT_EQ(fblur.active, 0);
  EXPECT_TRUE(snapshot() == before);

  ASSERT_TRUE(fblur.start());
  fblur.finish();
  const _tilesnap after = snapshot();
  EXPECT_GT(after.size(), 1u);
  undoOnce();
  EXPECT_TRUE(snapshot() == before);
  redoOnce();
  EXPECT_TRUE(snapshot() == after);
}

// The committed layer holds the Stack Blur of the area as it was, read pixel
// by pixel here, however the dialog got there: with the preview on, off,
// switched off again, or with the strength changed after the last preview;
// on a layer in place and on one moved by a part of a tile.
TEST_F(Blur, CommitsTheBlurOfTheAreaWhicheverWayItGetsThere) {
  enum _way { previewOn, previewOff, previewCancelled, changedAfterPreview };
  const struct {
    _way way;
    int shift;  // canvas pixels the layer is moved left
  } cases[] = {{previewOn, 0}, {previewOff, 0}, {previewCancelled, 0}, {changedAfterPreview, 0},
               {previewOn, 37}, {previewOff, 37}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "way " << c.way << " shift " << c.shift);
    open(300, 260);
    layer().offsetX -= c.shift;
    // Content across tile borders, some of it half transparent.
    paint(90, 100, 170, 140, {200, 30, 90, 255});
    paint(120, 120, 140, 200, {10, 220, 40, 128});
    paint(5, 5, 30, 12, {0, 0, 255, 60});
    const _tilesnap before = snapshot();
    const _layer& l = layer();
    auto was = [&](int64_t x, int64_t y) -> _px {
      const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
      const auto t = before.find(int(gx >> 7) + (int(gy >> 7) << 9));
      if (t == before.end()) return {0, 0, 0, 0};
      const uint8_t* p = t->second.data() + ((gy & 127) * 128 + (gx & 127)) * 4;
      return {p[0], p[1], p[2], p[3]};
    };
    fblur.mode = 0;
    fblur.amount.val = 0.1f;  // radius 15
    fblur.preview = c.way == previewOff ? 0 : 1;
    ASSERT_TRUE(fblur.start());
    if (c.way == previewCancelled) fblur.cancelPreview();
    if (c.way == changedAfterPreview) fblur.amount.val = 0.2f;  // radius 30, never previewed
    const int64_t x1 = fblur.x1, y1 = fblur.y1, w = fblur.width(), h = fblur.height();
    const int radius = fblur.radius();
    fblur.finish();
    fblur.preview = 1;
    std::vector<uint8_t> expect(size_t(w * h) * 4);
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) std::memcpy(&expect[size_t(y * w + x) * 4], was(x1 + x, y1 + y).data(), 4);
    stackblurRGBA(expect.data(), unsigned(w), unsigned(h), unsigned(radius));
    int wrong = 0;
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) {
        const _px got = pixel(int(x1 + x), int(y1 + y));
        wrong += std::memcmp(got.data(), &expect[size_t(y * w + x) * 4], 4) != 0;
      }
    EXPECT_EQ(wrong, 0);
    delete[] doc;
    doc = nullptr;
  }
}

// Only the area changes. Its tiles are cut by the canvas edge (where the
// area of a layer in place ends) and by the reach of a selection; noise
// past those edges keeps its bytes, with the preview on (the tiles wholly
// inside the area take the result in new tiles) and off, and undo brings
// back every tile.
TEST_F(Blur, LeavesTheLayerOutsideItsAreaAsItWas) {
  const struct {
    bool preview, selection;
  } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "preview " << c.preview << " selection " << c.selection);
    open(300, 600);
    // Tiles 3 columns by 5 rows from the canvas corner: past its right and
    // bottom edges.
    std::mt19937 rng(11);
    const int tx = int(layer().offsetX >> tilegrid::tileShift), ty = int(layer().offsetY >> tilegrid::tileShift);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        uint8_t* t = layer().tileForWrite(tx + col, ty + row);
        for (int i = 0; i < tilegrid::tileBytes; ++i) t[i] = uint8_t(rng());
      }
    if (c.selection) {
      // Reaches 150 pixels around it: x 0 to 210, y 250 to 590.
      std::vector<uint8_t> m(300 * 600, 0);
      for (int y = 400; y < 440; ++y) std::fill_n(&m[size_t(y) * 300 + 20], 40, uint8_t(255));
      setMask(m);
    }
    const _tilesnap before = snapshot();
    fblur.mode = 0;
    fblur.amount.val = 0.1f;
    fblur.preview = c.preview;
    ASSERT_TRUE(fblur.start());
    const int64_t x1 = fblur.x1, y1 = fblur.y1, x2 = fblur.x2, y2 = fblur.y2;
    fblur.finish();
    fblur.preview = 1;
    const _tilesnap after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    int outside = 0, changed = 0;
    for (const auto& [slot, bytes] : before) {
      const uint8_t* now = after.at(slot).data();
      const int64_t cx = int64_t(slot & (tilegrid::gridTiles - 1)) * 128 - layer().offsetX;
      const int64_t cy = int64_t(slot >> tilegrid::gridShift) * 128 - layer().offsetY;
      for (int i = 0; i < tilegrid::tilePixels; ++i) {
        const int64_t x = cx + i % 128, y = cy + i / 128;
        const bool same = std::memcmp(now + i * 4, bytes.data() + i * 4, 4) == 0;
        if (x < x1 || x >= x2 || y < y1 || y >= y2)
          outside += !same;
        else
          changed += !same;
      }
    }
    EXPECT_EQ(outside, 0);  // no tolerance: the filter never writes these pixels
    EXPECT_GT(changed, 0);
    undoOnce();
    EXPECT_TRUE(snapshot() == before);
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(Blur, OpeningWithoutPreviewLeavesTheLayer) {
  open(200, 200);
  paint(20, 20, 60, 60, {1, 2, 3, 255});
  const _tilesnap before = snapshot();
  fblur.mode = 0;
  fblur.preview = 0;
  fblur.amount.val = 0.2f;
  ASSERT_TRUE(fblur.start());
  EXPECT_TRUE(snapshot() == before);
  fblur.set();
  fblur.cancelPreview();
  EXPECT_TRUE(snapshot() == before);
  fblur.cancel();
  fblur.preview = 1;
}

TEST_F(Blur, SharpenAndRadiusZero) {
  open(64, 64);
  paint(0, 0, 64, 64, {100, 100, 100, 255});
  paint(30, 30, 31, 31, {200, 200, 200, 255});
  fblur.mode = 1;
  fblur.amount.val = 0.1f;  // amount 15
  ASSERT_TRUE(fblur.start());
  fblur.finish();
  EXPECT_EQ(pixel(30, 30)[0], 240);
  EXPECT_EQ(pixel(31, 30)[0], 90);
  EXPECT_EQ(pixel(31, 31)[0], 100);
  fblur.mode = 0;
  fblur.amount.val = 0;
  const _tilesnap before = snapshot();
  ASSERT_TRUE(fblur.start());
  fblur.finish();
  EXPECT_TRUE(snapshot() == before);  // opaque pixels come back unchanged
}

TEST_F(Blur, SelectionMixesAndMaskFadesToItsEmptyValue) {
  open(64, 64);
  paint(0, 0, 64, 32, {0, 0, 0, 255});
  std::vector<uint8_t> m(64 * 64, 0);
  for (int x = 0; x < 64; ++x) m[31 * 64 + x] = 255, m[30 * 64 + x] = 128;
  setMask(m);
  fblur.mode = 0;
  fblur.amount.val = 0.05f;
  ASSERT_TRUE(fblur.start());
  fblur.finish();
  EXPECT_EQ(pixel(10, 29), (_px{0, 0, 0, 255}));  // unselected
  const int full = 255 - pixel(10, 31)[3], half = 255 - pixel(10, 30)[3];
  EXPECT_GT(full, 0);
  EXPECT_GT(half, 0);
  EXPECT_LT(half, full);
  EXPECT_EQ(pixel(10, 32)[3], 0);  // unselected, stays empty

  // A revealing mask's missing tiles read white: a blur fades towards white.
  delete[] d().selection;
  d().selection = nullptr;
  d().selectionActive = 0;
  layer().freeTiles();
  layer().isMask = 1;
  paint(0, 0, 64, 32, {0, 0, 0, 255});
  ASSERT_TRUE(fblur.start());
  fblur.finish();
  EXPECT_EQ(pixel(10, 40)[0], 255);
  EXPECT_EQ(pixel(10, 40)[3], 255);
  EXPECT_GT(pixel(10, 32)[0], 0);
}

TEST_F(Blur, EmptyLayerShowsEmptyArea) {
  open(600, 600);
  fblur.mode = 0;
  EXPECT_FALSE(fblur.start());
  EXPECT_EQ(fblur.active, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Empty area");
  // A selection that misses the content leaves the area empty too.
  paint(0, 0, 10, 10, {1, 1, 1, 255});
  std::vector<uint8_t> m(600 * 600, 0);
  m[599 * 600 + 599] = 255;
  setMask(m);
  fblur.amount.val = 0.2f;
  EXPECT_FALSE(fblur.start());
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(Blur, MovedLayerStaysInsideTheGrid) {
  open(64, 64);
  layer().offsetX = 0;  // canvas pixel 0 at the grid's left edge
  paint(0, 0, 20, 20, {9, 9, 9, 255});
  fblur.mode = 0;
  fblur.amount.val = 0.1f;
  ASSERT_TRUE(fblur.start()) << (messages.empty() ? "" : "message");
  EXPECT_GE(fblur.x1, 0);
  fblur.finish();
  EXPECT_GT(pixel(22, 5)[3], 0);
}

}  // namespace
