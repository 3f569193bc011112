// The stroke previews of the default library as a first start shows them:
// the sample stroke in white, painted by the stroke engine, and each brush
// recognisable by its own.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "library_test_support.h"

using namespace libtest;

namespace {

// What the brush lists show of a brush: its preview texture (256 x 64 RGBA).
std::vector<uint8_t> shownPreview(const std::wstring& name) {
  std::vector<uint8_t> px(size_t(kPreviewWidth) * kPreviewHeight * 4, 0);
  for (int i = 0; i < numberOfBrushes; ++i) {
    const _brush& b = brushf[size_t(i)];
    if (b.name != name || b.group < 0 || !b.previewTexture) continue;
    glBindTexture(GL_TEXTURE_2D, b.previewTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    break;
  }
  return px;
}

struct _strokelook {
  int painted = 0;      // pixels with alpha above 64
  int dark = 0;         // of those, pixels not white
  int thickest = 0;     // the most painted rows of one column
  double meanAlpha = 0; // over the painted pixels, 0..255
};

_strokelook lookAt(const std::vector<uint8_t>& px) {
  _strokelook l;
  double sum = 0;
  for (int x = 0; x < kPreviewWidth; ++x) {
    int rows = 0;
    for (int y = 0; y < kPreviewHeight; ++y) {
      const uint8_t* p = &px[(size_t(y) * kPreviewWidth + size_t(x)) * 4];
      if (p[3] <= 64) continue;
      ++rows, ++l.painted, sum += p[3];
      if (p[0] < 250 || p[1] < 250 || p[2] < 250) ++l.dark;
    }
    l.thickest = std::max(l.thickest, rows);
  }
  l.meanAlpha = l.painted ? sum / l.painted : 0;
  return l;
}

TEST_F(LibraryTest, DefaultBrushesShowTheirOwnSampleStrokeInWhite) {
  CV_REQUIRE_GL();
  startLibrary();
  const std::vector<uint8_t> pencil = shownPreview(L"Pencil"), hard = shownPreview(L"Hard round"),
                             airbrush = shownPreview(L"Airbrush");
  const _strokelook p = lookAt(pencil), h = lookAt(hard), a = lookAt(airbrush);
  for (const _strokelook* l : {&p, &h, &a}) {
    EXPECT_GT(l->painted, 300) << "a stroke across the strip";
    EXPECT_EQ(l->dark, 0) << "the sample stroke is white, not the black picture of old";
  }
  // A 4-pixel pencil, a 40-pixel hard round (drawn at 30) and a soft
  // 120-pixel airbrush (drawn at 42) look like themselves.
  EXPECT_LE(p.thickest, 8);
  EXPECT_GE(h.thickest, 24);
  EXPECT_GT(h.meanAlpha, 200) << "hard and opaque";
  EXPECT_LT(a.meanAlpha, h.meanAlpha - 60) << "the airbrush is faint beside it";
  int differing = 0;
  for (size_t i = 3; i < pencil.size(); i += 4) differing += std::abs(int(pencil[i]) - int(hard[i])) > 64;
  EXPECT_GT(differing, 2000) << "two brushes, two pictures";
}

}  // namespace
