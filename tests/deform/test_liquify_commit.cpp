// Writing a liquified result into a layer: the selection's mix, the margin
// that stays unwritten, and the pixels outside the framed area.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../common/layer_paint.h"
#include "deform/liquify.h"
#include "document/layer.h"

namespace {

struct _rgba8 {
  uint8_t r, g, b, a;
};

_rgba8 at(const _layer& l, int x, int y) {
  const uint32_t v = layerpaint::pixel(l, x, y);
  _rgba8 p;
  std::memcpy(&p, &v, 4);
  return p;
}

// A 20 x 20 float buffer over (0, 0) of one colour.
std::vector<float> solid(float r, float g, float b, float a) {
  std::vector<float> buf(20 * 20 * 4);
  for (size_t i = 0; i < buf.size(); i += 4) buf[i] = r, buf[i + 1] = g, buf[i + 2] = b, buf[i + 3] = a;
  return buf;
}

}  // namespace

TEST(LiquifyCommit, SelectionMixesLeavesOrReplaces) {
  _layer l;
  l.init(20, 20, 999);
  const uint8_t blue[4] = {0, 0, 255, 255};
  layerpaint::fill(l, 0, 0, 20, 20, blue);
  std::vector<uint8_t> mask(20 * 20, 0);
  mask[size_t(5 * 20 + 5)] = 128;
  mask[size_t(5 * 20 + 6)] = 1;
  mask[size_t(5 * 20 + 7)] = 254;
  const std::vector<float> red = solid(255, 0, 0, 255);
  ASSERT_TRUE(_liquify::addToLayer(red.data(), _rectd{0, 0, 20, 20}, l, 2, mask.data(), 20, 20,
                                   _rectd{0, 0, 20, 20}));
  const _rgba8 half = at(l, 5, 5), kept = at(l, 6, 5), replaced = at(l, 7, 5), outside = at(l, 8, 5);
  EXPECT_NEAR(half.r, 128, 2);
  EXPECT_NEAR(half.b, 127, 2);
  EXPECT_GE(half.a, 254);  // L = 1, truncated after the float sum
  EXPECT_EQ(kept.r, 0);
  EXPECT_EQ(kept.b, 255);
  EXPECT_EQ(replaced.r, 255);
  EXPECT_EQ(replaced.b, 0);
  EXPECT_EQ(outside.b, 255);  // mask byte 0
}

TEST(LiquifyCommit, TheMarginRingIsNotWritten) {
  _layer l;
  l.init(20, 20, 999);
  const std::vector<float> red = solid(255, 0, 0, 255);
  ASSERT_TRUE(_liquify::addToLayer(red.data(), _rectd{0, 0, 20, 20}, l, 2, nullptr, 20, 20,
                                   _rectd{0, 0, 20, 20}));
  for (int i = 0; i < 20; ++i) {
    const bool inner = i >= 2 && i < 18;
    EXPECT_EQ(at(l, i, 1).a, 0) << i;
    EXPECT_EQ(at(l, 1, i).a, 0) << i;
    EXPECT_EQ(at(l, i, 18).a, 0) << i;
    EXPECT_EQ(at(l, i, 10).a, inner ? 255 : 0) << i;
  }
}

TEST(LiquifyCommit, OutsideTheFramePixelsSurvive) {
  _layer l;
  l.init(20, 20, 999);
  const uint8_t green[4] = {0, 200, 0, 255};
  layerpaint::fill(l, 0, 0, 20, 20, green);
  // Moved points left the frame's right half empty and reached into the
  // column beyond it with red.
  std::vector<float> buf = solid(0, 0, 0, 0);
  for (int y = 0; y < 20; ++y) {
    float* p = &buf[size_t(y * 20 + 15) * 4];
    p[0] = 255, p[3] = 255;
  }
  ASSERT_TRUE(_liquify::addToLayer(buf.data(), _rectd{0, 0, 20, 20}, l, 2, nullptr, 20, 20,
                                   _rectd{0, 0, 12, 20}));
  EXPECT_EQ(at(l, 8, 8).a, 0);     // inside the frame the content moved away
  EXPECT_EQ(at(l, 13, 8).g, 200);  // outside it nothing is erased
  EXPECT_EQ(at(l, 13, 8).a, 255);
  EXPECT_EQ(at(l, 15, 8).r, 255);  // and what was pushed there lies over it
}
