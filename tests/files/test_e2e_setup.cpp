// Not a test of its own: the end-to-end scripts run this binary with
// CV_E2E_HOME set to write the preferences file of that home folder, with
// the autosave interval CV_E2E_AUTOSAVE_MINUTES.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>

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

