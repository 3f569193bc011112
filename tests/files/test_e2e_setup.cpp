// Not a test of its own: the end-to-end scripts run this binary with
// CV_E2E_HOME set to write the preferences file of that home folder, with
// the autosave interval CV_E2E_AUTOSAVE_MINUTES.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "files/autosave.h"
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
