// Loading the gradient library.
#include "library/gradient_library.h"

#include <algorithm>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "foundation/trycatch.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

// Fills `grmini` from the gradient files and gives the entries their textures. prepareGradients
// lists the files, releases the old entries, then loads, numbers and sorts the new ones;
// reloadGradients wraps it and calls this hook last, if it is set. Pointers into `grmini` do not
// survive either call.
void (*gradientListsReloaded)() = nullptr;

void prepareGradients() {
  _trail trail("prepareGradients");
  const std::wstring root = appPath(L"Gradients/") ? std::wstring(strPath) : std::wstring();
  const int32_t files = root.empty() ? 0 : countupFilesInFolder(root + L"*.dat");
  if (files <= 0) MessageBoxW(0, L"No gradients!", L"Error", 0);
  std::vector<std::wstring> names(size_t(std::max(files, 0)));
  int32_t listed = 0;
  if (files > 0) {
    _filelist list{names.data()};
    listed = createFileList(root + L"*.dat", &list, files);
  }
  names.resize(size_t(std::max(listed, 0)));

  for (_gradientmini& g : grmini) g.destructor();
  // One more than the files: entry 0 is built in, so file k lands in entry k + 1.
  grmini.assign(names.size() + 1, _gradientmini());
  _gradientmini& builtIn = grmini[0];
  builtIn.flag = 0;
  builtIn.initTexture();
  builtIn.makeTexture();
  for (size_t k = 0; k < names.size(); ++k) {
    _gradientmini& g = grmini[k + 1];
    g.load((root + names[k]).c_str());
    g.name = names[k];
    if (g.flag == -1) g.flag = int32_t(k + 1);
  }
  // Starts behind entry 0 so the built-in gradient stays first whatever numbers the files hold.
  std::stable_sort(grmini.begin() + 1, grmini.end(),
                   [](const _gradientmini& a, const _gradientmini& b) { return a.flag < b.flag; });
  for (size_t k = 1; k < grmini.size(); ++k) {
    if (!grmini[k].texture) grmini[k].initTexture();
    grmini[k].makeTexture();
  }
}

void reloadGradients() {
  for (_gradientmini& g : grmini) g.destructor();
  grmini.clear();
  prepareGradients();
  if (gradientListsReloaded) gradientListsReloaded();
}
