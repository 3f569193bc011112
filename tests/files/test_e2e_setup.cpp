// Not a test of its own: the end-to-end scripts run this binary with
// CV_E2E_HOME set to write the preferences file of that home folder, with
// the autosave interval CV_E2E_AUTOSAVE_MINUTES, and with the variables
// below to write a document or to read back the layers of a saved one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/autosave.h"
#include "files/cvd_format.h"
#include "files_fixture.h"
#include "foundation/lab_tables.h"
#include "files/files_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

TEST(E2eSetup, WritePreferences) {
  const char* home = std::getenv("CV_E2E_HOME");
  if (!home) GTEST_SKIP() << "only for the end-to-end scripts";
  const std::string folder = std::string(home) + "/Corvendale/";
  const std::wstring wide(folder.begin(), folder.end());
  ASSERT_LT(wide.size(), size_t(kPathChars));
  std::wcscpy(profilePath, wide.c_str());
  myCreateFolder(wide);
  myCreateFolder(wide + L"Data");
  if (const char* minutes = std::getenv("CV_E2E_AUTOSAVE_MINUTES")) autosave.interval = float(std::atof(minutes));
  opt.saveOptions();
}

// With CV_E2E_LAB_CVD set to a file path: writes a LAB document of 800 x 600
// there, white paper with two overlapping squares on two layers ("Layer 1"
// a red one at 100..300, "Layer 2" a blue one at 200..400, canvas pixels),
// for the scripts that work in a LAB document.
TEST(E2eSetup, WriteLabDocument) {
  const char* path = std::getenv("CV_E2E_LAB_CVD");
  if (!path) GTEST_SKIP() << "only for the end-to-end scripts";
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  _DOCUMENT& d = doc[1];
  d.init(800, 600, 3);
  d.layersCount = 3;
  d.colorMode = 1;
  d.bgColor = _rgba{255, 128, 128, 255};
  d.layers[0].name = L"Layer 0";
  d.layers[1].name = L"Layer 1";
  d.layers[2].name = L"Layer 2";
  paintRect(d.layers[0], 0, 0, 800, 600, _rgba{255, 128, 128, 255});
  auto lab = [](int r, int g, int b) {
    _rgba c{0, 0, 0, 255};
    _mlab::R_G_B_255_2_L_A_B_255(r, g, b, &c.r, &c.g, &c.b);
    return c;
  };
  paintRect(d.layers[1], 100, 100, 200, 200, lab(230, 30, 30));
  paintRect(d.layers[2], 200, 200, 200, 200, lab(30, 30, 230));
  d.currentLayer = 0;
  const std::string narrow(path);
  EXPECT_TRUE(saveCvdFormat(std::wstring(narrow.begin(), narrow.end())));
  delete[] doc;
  doc = nullptr;
}


// With CV_E2E_DUMP_CVD set to a document's path: reads it with the native
// reader and writes the pixels of every layer, bottom to top, over the area
// CV_E2E_DUMP_AREA ("w h" from the canvas's top left, clipped to the canvas;
// unpainted pixels read as transparent white) as raw RGBA rows to the file
// CV_E2E_DUMP_OUT, layer after layer. Prints "canvas W H layers N", the
// area written and each layer's box of painted pixels (alpha above 0) on the
// whole canvas, for the scripts that compare the layer pixels of saved
// documents.
TEST(E2eSetup, DumpDocumentLayers) {
  const char* path = std::getenv("CV_E2E_DUMP_CVD");
  const char* out = std::getenv("CV_E2E_DUMP_OUT");
  const char* area = std::getenv("CV_E2E_DUMP_AREA");
  if (!path || !out || !area) GTEST_SKIP() << "only for the end-to-end scripts";
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(area, "%d %d", &w, &h), 2) << area;
  ASSERT_TRUE(w > 0 && h > 0) << area;
  gtemp.quietFl = 1;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  struct _free {
    ~_free() {
      delete[] doc;
      doc = nullptr;
    }
  } freeDocs;
  const std::string narrow(path);
  ASSERT_EQ(loadCvdFormat(std::wstring(narrow.begin(), narrow.end())), 1) << path;
  const _DOCUMENT& d = doc[cd];
  w = std::min(w, d.canvas.width), h = std::min(h, d.canvas.height);
  std::printf("canvas %d %d layers %d\narea %d %d\n", d.canvas.width, d.canvas.height, d.layersCount, w, h);
  FILE* f = std::fopen(out, "wb");
  ASSERT_NE(f, nullptr) << out;
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int a = 0; a < d.layersCount; ++a) {
    const int slot = d.findId(a);
    // Where the layer holds paint on the whole canvas (any alpha).
    int x1 = d.canvas.width, y1 = d.canvas.height, x2 = -1, y2 = -1;
    for (int y = 0; y < d.canvas.height; ++y)
      for (int x = 0; x < d.canvas.width; ++x)
        if (d.getPixelFromLayer(x, y, slot) >> 24) {
          x1 = std::min(x1, x), x2 = std::max(x2, x);
          y1 = std::min(y1, y), y2 = std::max(y2, y);
        }
    if (x2 < 0)
      std::printf("layer %d empty\n", a);
    else
      std::printf("layer %d painted %d %d to %d %d\n", a, x1, y1, x2, y2);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const _rgba c = _rgba::fromPacked(d.getPixelFromLayer(x, y, slot));
        uint8_t* p = &row[size_t(x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
      ASSERT_EQ(std::fwrite(row.data(), 1, row.size(), f), row.size());
    }
  }
  EXPECT_EQ(std::fclose(f), 0);
}
