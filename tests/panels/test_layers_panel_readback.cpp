// For the layers panel's end-to-end script: reads the document the running
// program saved (CV_LAYERS_CVD) with the native reader and prints its
// layers (each with the place of its folder, -1 for none), the point where
// the strokes of the two lowest layers cross, and the composite there for
// each variant of CV_LAYERS_VARIANTS (tokens "swap:visible:opacity%:blend"
// for the top layer, comma-separated), or of the document as saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/cvd_format.h"
#include "foundation/foundation_globals.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"

namespace {

// The middle of the box of painted pixels (alpha above an eighth: the
// pencil paints a thin line at well under half its alpha), on the canvas.
bool alphaBox(const _DOCUMENT& d, int slot, int& cx, int& cy) {
  const int W = d.canvas.width, H = d.canvas.height;
  int x1 = W, y1 = H, x2 = -1, y2 = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if ((d.getPixelFromLayer(x, y, slot) >> 24) > 32) {
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
  if (x2 < 0) return false;
  cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  return true;
}

}  // namespace

TEST(LayersReadback, PrintsTheSavedDocument) {
  const char* file = std::getenv("CV_LAYERS_CVD");
  if (!file) GTEST_SKIP() << "only for the end-to-end script";
  gtemp.quietFl = 1;
  struct _free {
    ~_free() {
      delete[] doc;
      doc = nullptr;
    }
  } freeDocs;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  const std::string f(file);
  ASSERT_EQ(loadCvdFormat(std::wstring(f.begin(), f.end())), 1);
  _DOCUMENT& d = doc[cd];
  std::printf("layers %d\n", d.layersCount);
  for (int a = 0; a < d.layersCount; ++a) {
    const _layer& l = d.layers[d.findId(a)];
    const int parent = l.parent >= 0 && l.parent < kLayerSlots ? d.layers[l.parent].arrange : -1;
    std::printf("layer %d \"%ls\" visible %d opacity %.3f blend %d folder %d parent %d\n", a, l.name.c_str(),
                int(l.visible), double(l.opacity), int(l.blendmode), int(l.isFolder), parent);
  }
  // The horizontal stroke is on the bottom layer, the vertical one above it;
  // once they are merged the script names the point (CV_LAYERS_CROSS "x y").
  const int bottom = d.findId(0), top = d.layersCount > 1 ? d.findId(1) : bottom;
  int cx = 0, cy = 0;
  const char* given = std::getenv("CV_LAYERS_CROSS");
  if (given) {
    ASSERT_EQ(std::sscanf(given, "%d %d", &cx, &cy), 2) << given;
    ASSERT_TRUE(cx >= 0 && cy >= 0 && cx < d.canvas.width && cy < d.canvas.height) << given;
  } else {
    int hx = 0, hy = 0, vx = 0, vy = 0;
    ASSERT_TRUE(alphaBox(d, bottom, hx, hy));
    if (!alphaBox(d, top, vx, vy)) vx = hx;
    cx = vx, cy = hy;
  }
  std::printf("cross %d %d\n", cx, cy);
  // Each variant's composite at the crossing; the first one's also around
  // it ("grid x y r g b"), for the script to align the screen with the canvas.
  bool first = true;
  auto show = [&](const char* what) {
    d.remakeUnderlayerInstant();
    d.refresh();
    d.makeRenderData();
    const int W = d.canvas.width, H = d.canvas.height;
    auto at = [&](int x, int y) { return d.renderdata + (size_t(y) * size_t(W) + size_t(x)) * 4; };
    const uint8_t* p = at(cx, cy);
    std::printf("%s %d %d %d\n", what, p[0], p[1], p[2]);
    if (!first) return;
    first = false;
    for (int y = std::max(0, cy - 15); y <= std::min(H - 1, cy + 15); ++y)
      for (int x = std::max(0, cx - 15); x <= std::min(W - 1, cx + 15); ++x)
        std::printf("grid %d %d %d %d %d\n", x - cx, y - cy, at(x, y)[0], at(x, y)[1], at(x, y)[2]);
  };
  const char* variants = std::getenv("CV_LAYERS_VARIANTS");
  if (!variants || d.layersCount < 2) {
    show("saved");
    return;
  }
  _layer& T = d.layers[top];
  _layer& B = d.layers[bottom];
  const uint8_t vis = T.visible;
  const float opacity = T.opacity;
  const int blend = T.blendmode;
  std::stringstream list(variants);
  std::string token;
  int k = 0;
  while (std::getline(list, token, ',')) {
    int swap = 0, visible = 1, percent = 100, mode = 0;
    if (std::sscanf(token.c_str(), "%d:%d:%d:%d", &swap, &visible, &percent, &mode) != 4) continue;
    if (swap) std::swap(T.arrange, B.arrange);
    T.visible = uint8_t(visible);
    T.opacity = float(percent) / 100;
    T.blendmode = mode;
    show(("variant" + std::to_string(k++)).c_str());
    if (swap) std::swap(T.arrange, B.arrange);
  }
  T.visible = vis, T.opacity = opacity, T.blendmode = blend;
  show("saved");
}
