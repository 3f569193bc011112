// Importing one picture as a new texture or tip form of the folder in use.
#include "app/resource_imports.h"

#include <cstdlib>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "files/image_files.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "library/arrangement_lists.h"
#include "library/background_loader.h"
#include "library/library_globals.h"
#include "library/picture_conversion.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "stroke/mshaders.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/list_control.h"

namespace {

constexpr int kFormsWnd = 12, kTexturesWnd = 14;
const wchar_t* const kApp = L"Application";

// Copies the result out of the shared `strPath`; empty when `appPath` fails.
std::wstring userPath(std::wstring_view rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

// A decoded picture; empty when the file could not be read (reported).
struct _picture {
  int w = 0, h = 0, channels = 0;
  uint8_t* px = nullptr;
  // Frees the decoded pixels on every return path. Copying the struct would free them twice, so it
  // is passed by reference.
  ~_picture() { delete[] px; }
};

bool decode(const std::wstring& path, _picture& p) {
  p.px = loadRastorToBuffer(path, &p.w, &p.h, &p.channels);
  if (!p.px || p.channels < 1 || p.channels > 4) {
    MessageBoxW(0, L"Error reading this file", kApp, 0);
    return false;
  }
  return true;
}

// Without a slash `find_last_of` gives `npos`, and adding 1 wraps to 0, so the whole string is
// kept. For `pics/wood.png` the stem is `wood`.
std::wstring stemOf(const std::wstring& path) {
  return deleteExtensionFromPath(path.substr(path.find_last_of(L"/\\") + 1));
}


}  // namespace

// Writes the PNG first and adds the record afterwards, so a refused picture or a failed write
// leaves the texture list unchanged.
bool importNewTexture(bool keepColour) {
  _trail trail("importNewTexture");
  const std::wstring path = myOpenDialog(L"Png, Jpg", 0);
  if (path.empty()) return false;
  _picture p;
  if (!decode(path, p)) return false;
  if (p.w < 16 || p.w > 4096 || p.h < 16 || p.h > 4096) {
    MessageBoxW(0, L"Error: Image size must be in the range from 16 to 4096 pixels", kApp, 0);
    return false;
  }
  const int folder = listState.currentFolder;
  if (folder < 0 || folder >= int(textureFolders.size())) return false;
  saveFolderNames.rememberTexturesFolds();
  const size_t count = size_t(p.w) * size_t(p.h);
  // One byte per pixel, filled only for a grey texture; a coloured one is written straight from
  // the decoded pixels.
  std::vector<uint8_t> grey;
  if (!keepColour) {
    grey.resize(count);
    greyForTexture(p.px, count, p.channels, grey.data());
  }
  const std::wstring rel = freeTexturePath(textureFolders[size_t(folder)], stemOf(path));
  const std::wstring full = userPath(L"Brush/Textures/") + rel;
  // The buffer and the channel count must be chosen together: decoded pixels with their own count,
  // or the grey buffer with 1.
  if (!writePng(full, keepColour ? p.px : grey.data(), p.w, p.h, keepColour ? p.channels : 1))
    return false;

  const int n = addTextureRecord(rel, full, folder);
  // The new texture becomes the chosen one. `importNewBrform` makes no such choice.
  if (irf) irf->currentTexture = n;
  if (_sheet* s = sheetOf(kTexturesWnd, 0)) s->initForTextures();
  texarr.saveList();
  return true;
}

// Unlike a texture, the picture is converted in both modes, and the file gets a random name
// instead of the picked file's.
bool importNewBrform(bool rgba) {
  _trail trail("importNewBrform");
  const std::wstring path = myOpenDialog(rgba ? L"Png" : L"Png, Jpg", 0);
  if (path.empty()) return false;
  _picture p;
  if (!decode(path, p)) return false;
  if (p.w < 1 || p.w > 1024 || p.h < 1 || p.h > 1024) {
    MessageBoxW(0, L"Error: Image size must be in the range from 1 to 1024 pixels", kApp, 0);
    return false;
  }
  if (rgba && p.channels == 1) {
    MessageBoxW(0, L"You can not load grayscale picture as RGBA image", kApp, 0);
    return false;
  }
  const int folder = listState.currentFolder;
  if (folder < 0 || folder >= int(brformFolders.size())) return false;
  const size_t count = size_t(p.w) * size_t(p.h);
  // Four bytes per pixel for colour, one for grey: a 64 by 64 form takes 16384 or 4096 bytes. The
  // same factor must be passed to `writePng`.
  std::vector<uint8_t> px(count * (rgba ? 4 : 1));
  if (rgba) colourForForm(p.px, count, p.channels, px.data());
  else greyForForm(p.px, count, p.channels, px.data());
  const std::wstring rel = brformFolders[size_t(folder)] + L"/" + createRandomName(L".png");
  const std::wstring full = userPath(L"Brush/Brforms/") + rel;
  if (!writePng(full, px.data(), p.w, p.h, rgba ? 4 : 1)) return false;

  addBrformRecord(rel, full, folder);
  // The folds are noted before `initForBrforms` replaces the items, and the list is saved after
  // the new form is in it.
  saveFolderNames.rememberBrformsFolds();
  if (_sheet* s = sheetOf(kFormsWnd, 0)) s->initForBrforms(true);
  brformsarr.saveList();
  return true;
}
