// The outline of a tip form: the unit edges between covered and uncovered
// pixels, and which outlines a form gets.
#include <gtest/gtest.h>

#include "brush/form_outline.h"
#include "forms_test_support.h"

namespace {

TEST(FormOutline, EdgesOfCoveredPixels) {
  // A 4 x 4 grey form covered only in its inner 2 x 2 block.
  std::vector<uint8_t> block(16, 0);
  for (int i : {5, 6, 9, 10}) block[size_t(i)] = 255;
  std::vector<_outlineseg> out;
  formOutline(block.data(), 4, 1, out);
  ASSERT_EQ(out.size(), 8u);
  // Pixel (1, 1): its upper edge, then its left edge.
  EXPECT_EQ(out[0].x1, 1);
  EXPECT_EQ(out[0].y1, 1);
  EXPECT_EQ(out[0].x2, 2);
  EXPECT_EQ(out[0].y2, 1);
  EXPECT_EQ(out[1].x2, 1);
  EXPECT_EQ(out[1].y2, 2);

  struct Row {
    const char* what;
    uint8_t border, centre;
    size_t segments;
  };
  const Row rows[] = {{"fully covered: the border never counts", 255, 255, 0},
                      {"coverage 11 is paint", 0, 11, 4},
                      {"coverage 10 is not", 0, 10, 0}};
  for (const Row& r : rows) {
    std::vector<uint8_t> px(9, r.border);
    px[4] = r.centre;
    out.clear();
    formOutline(px.data(), 3, 1, out);
    EXPECT_EQ(out.size(), r.segments) << r.what;
  }
  // A colour form's coverage is its alpha.
  std::vector<uint8_t> rgba(9 * 4, 255);
  for (int i = 0; i < 9; ++i) rgba[size_t(i) * 4 + 3] = i == 4 ? 200 : 0;
  out.clear();
  formOutline(rgba.data(), 3, 4, out);
  EXPECT_EQ(out.size(), 4u);
}

TEST(FormOutline, CopiesGiveOutlinesOnlyWhenTheFormIsLargeEnough) {
  formtest::LibraryScope lib;
  formtest::BrushScope scope;
  struct Row {
    int picture;
    bool o32, o64, o128;
  };
  for (const Row& r : {Row{14, false, false, false}, Row{28, true, false, false},
                       Row{100, true, true, true}}) {
    SCOPED_TRACE(r.picture);
    formtest::LibraryScope inner;
    inner.addForm(formtest::writePng("o.png", r.picture, r.picture, 1,
                                     std::vector<uint8_t>(size_t(r.picture * r.picture), 0)),
                  L"f/o.png");
    scope.b.formIndex = 7;  // brought back into the list
    _showform sf;
    sf.prepare();
    EXPECT_EQ(scope.b.formIndex, 0);
    EXPECT_FALSE(sf.full.empty());
    EXPECT_EQ(!sf.out32.empty(), r.o32);
    EXPECT_EQ(!sf.out64.empty(), r.o64);
    EXPECT_EQ(!sf.out128.empty(), r.o128);
  }
}

}  // namespace
