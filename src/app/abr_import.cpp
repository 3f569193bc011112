// Importing an ABR brush set: every sampled tip becomes a grey tip form of
// the library, in a folder named after the set or in the folder in use, and
// from the brush list one new brush per form can follow.
#include "app/abr_import.h"
#include "app/resource_imports.h"

#include <algorithm>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/tip_forms.h"
#include "files/image_files.h"
#include "foundation/foundation_globals.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "library/abr_file.h"
#include "library/arrangement_lists.h"
#include "library/background_loader.h"
#include "library/brush_library.h"
#include "library/library_globals.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "stroke/mshaders.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/list_control.h"

namespace {

constexpr int kFormsWnd = 12;
const wchar_t* const kCaption = L"Corvendale";

std::wstring userPath(std::wstring_view rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

bool ask(const wchar_t* text, const wchar_t* caption) { return MessageBoxW(0, text, caption, 1) == 1; }

// The set's name: the file name without its folder and extension.
std::wstring setNameOf(const std::wstring& path) {
  std::wstring name = path.substr(path.find_last_of(L"/\\") + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

// Writes one tip as a grey form of the target folder and adds it to the
// lists. False, with a message, when its file cannot be written.
bool addForm(const abrlib::Brush& tip, int folder, const std::wstring& root) {
  const int w = tip.width(), h = tip.height();
  std::vector<uint8_t> pixels(size_t(w) * size_t(h));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(255 - tip.image[i * 4 + 1]);
  const std::wstring& folderName = brformFolders[size_t(folder)];
  const int n = numberOfBrforms;
  // A name whose resource id no other form has (after 100 draws the last is kept).
  std::wstring rel;
  for (int draw = 0; draw < 100; ++draw) {
    rel = folderName + L"/" + createRandomName(L".png");
    const int32_t id = formResourceId(rel);
    bool clash = false;
    for (int i = 0; i < n && i < int(brformf.size()) && !clash; ++i) clash = brformf[size_t(i)].id == id;
    if (!clash) break;
  }
  const std::wstring full = root + rel;
  if (!writePng(full, pixels.data(), w, h, 1)) return false;
  addBrformRecord(rel, full, folder);
  return true;
}

}  // namespace

bool importAbr(bool fromFormPanel) {
  _trail trail("importAbr");
  const std::wstring path = myOpenDialog(L"Abr", 0);
  if (path.empty()) return false;
  abrlib::Abr abr;
  if (abr.loadAbr(path) != abrlib::kAbrOk) {
    MessageBoxW(0, L"Error opening ABR", L"Error", 0);
    return false;
  }
  const std::wstring root = userPath(L"Brush/Brforms/");
  if (root.empty()) return false;
  const bool newFolder = !fromFormPanel || ask(L"Do you want to create new folder for this forms?", kCaption);
  saveFolderNames.rememberBrformsFolds();

  int target = 0;
  if (newFolder) {
    // The set's name becomes one folder: never a path that leaves the form root.
    const std::wstring name = setNameOf(path);
    if (!isSafeFileName(name)) {
      MessageBoxW(0, L"Error opening ABR", L"Error", 0);
      return false;
    }
    const std::wstring folder = root + name;
    if (!myCreateFolder(folder)) {
      if (!ask(folder.c_str(), L"This folder already exists. Do you want to overwrite it?")) return false;
      if (mtryslots.saveWorkSpace) mtryslots.saveWorkSpace();
      DeleteFolderFULL(folder);
      reloadAllbr();
      if (!myCreateFolder(folder)) {
        MessageBoxW(0, (L"Can not create folder " + folder).c_str(), L"Error", 0);
        return false;
      }
    }
    {
      _loaderpause pause;
      brformFolders.push_back(name);
      brformsarr.folders.push_back({int32_t(brformsarr.folders.size()), name, {}});
      brformFolderCount = int32_t(brformFolders.size());
    }
    target = brformFolderCount - 1;
  } else {
    target = listState.currentFolder;
  }
  if (target < 0 || target >= int(brformFolders.size())) return false;

  int made = 0;
  for (const abrlib::Brush& tip : abr.brushes) {
    if (!addForm(tip, target, root)) break;
    ++made;
  }
  if (_sheet* forms = sheetOf(kFormsWnd, 0)) forms->initForBrforms(false);
  brformsarr.saveList();

  if (fromFormPanel || made == 0) return made > 0;
  if (!ask(L"Do you want to create brushes for ABR-forms?", kCaption)) return true;
  if (ask(L"Do you want to create a new category for these brushes?", kCaption)) createNewBrushCategory();
  for (int i = 0; i < made; ++i) {
    createNewBrush1(false);
    if (currentBrush < 0 || currentBrush >= int(brushf.size())) break;
    _brush& b = brushf[size_t(currentBrush)];
    b.tipKind = 2;
    b.formPackRes = -1;
    b.formIndex = numberOfBrforms - made + i;
    createNewBrush2();
  }
  return true;
}
