// The colour library on disk: "Data/collib.cvncollib" with the workspace,
// the default library, files the artist loads and saves, and swatch
// exchange imports. Every read goes into a temporary list first, so a bad
// file changes nothing.
#include <algorithm>

#include "library/ase_swatches.h"
#include "panels/colour_library.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "foundation/trycatch.h"

namespace {

constexpr wchar_t kUserFile[] = L"Data/collib.cvncollib";
constexpr wchar_t kDefaultFile[] = L"/Defaults/collib.cvncollib";
constexpr wchar_t kSuffix[] = L".cvncollib";

std::wstring userFile() { return appPath(kUserFile) ? std::wstring(strPath) : std::wstring(); }

void report(const std::wstring& text) { MessageBoxW(0, text.c_str(), L"Error", 0); }

bool endsWith(const std::wstring& s, const std::wstring& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The new folder goes above the top-most entry; that entry is closed
// meanwhile so the folder is not put inside it. The folder is selected.
void _collib::addFolderOnTop(const std::wstring& name) {
  const int top = findId(getSize() - 1);
  selected = top;
  const uint8_t wasOpen = valid(top) ? items[size_t(top)].isOpen : 1;
  if (valid(top)) items[size_t(top)].isOpen = 0;
  newColor(1);
  if (valid(top)) items[size_t(top)].isOpen = wasOpen;
  items[size_t(selected)].name = name;
}

// ---- Saving --------------------------------------------------------------------------

bool _collib::save(bool ask) {
  std::wstring path;
  if (!ask) {
    path = userFile();
    if (path.empty()) return false;
  } else {
    path = mySaveDialog(L"cvncollib", 0);
    if (path.empty()) return false;
    if (!endsWith(path, kSuffix)) path += kSuffix;
  }
  const bool ok = writeFileThroughTemporary(path, writeCollibBytes(items));
  if (!ok && ask) report(L"Can not save the colour library:\n" + path);
  return ok;
}

// ---- Loading -------------------------------------------------------------------------

bool _collib::replaceFromBytes(const std::vector<uint8_t>& bytes, std::wstring* why) {
  std::vector<_colorlib_color> read;
  if (!readCollibBytes(bytes.data(), bytes.size(), read, why)) return false;
  items = std::move(read);
  selected = items.empty() ? -3 : 0;
  changed();
  return true;
}

bool _collib::appendFromBytes(const std::vector<uint8_t>& bytes, const std::wstring& folderName,
                              std::wstring* why) {
  std::vector<_colorlib_color> read;
  if (!readCollibBytes(bytes.data(), bytes.size(), read, why)) return false;
  if (read.empty()) return true;
  const int old = getSize();
  for (_colorlib_color& e : read) {
    e.index += old, e.position += old;
    if (e.parent != -1) e.parent += old;
    items.push_back(std::move(e));
  }
  const int first = old, end = getSize();
  addFolderOnTop(folderName);
  const int folder = selected;
  for (int i = first; i < end; i++)
    if (items[size_t(i)].parent == -1) items[size_t(i)].parent = folder;
  repairCollibTree(items);
  selected = folder;
  changed();
  return true;
}

bool _collib::load(int mode) {
  std::wstring path;
  if (mode == 0) {
    path = userFile();
    std::vector<uint8_t> bytes;
    if (!path.empty() && readCappedFile(path, bytes, kCollibMaxFileBytes)) {
      if (replaceFromBytes(bytes)) return true;
      // A damaged library is kept aside, never overwritten by the next
      // workspace save, and the default library takes its place.
      myRenameFile(path, path + L".damaged");
    }
    path = getExePath(kDefaultFile);
    return readCappedFile(path, bytes, kCollibMaxFileBytes) && replaceFromBytes(bytes);
  }
  if (mode == 1) path = getExePath(kDefaultFile);
  else path = myOpenDialog(L"cvncollib", 0);
  if (path.empty()) return false;
  std::vector<uint8_t> bytes;
  std::wstring why;
  if (!readCappedFile(path, bytes, kCollibMaxFileBytes)) {
    report(L"Can not read the colour library:\n" + path);
    return false;
  }
  const bool ok = mode == 2 ? appendFromBytes(bytes, collibFileStem(path), &why) : replaceFromBytes(bytes, &why);
  if (!ok) report(why + L"\n" + path);
  return ok;
}

// ---- Swatch exchange import ----------------------------------------------------------

bool _collib::addSwatches(const std::vector<_aseswatch>& colours, int mode, const std::wstring& folderName) {
  if (colours.empty()) return false;
  if (mode == 1) {
    items.clear();
    for (const _aseswatch& s : colours) {
      _colorlib_color e;
      e.name = s.name;
      e.color[0] = s.rgb[0], e.color[1] = s.rgb[1], e.color[2] = s.rgb[2], e.color[3] = 1;
      items.insert(items.begin(), std::move(e));
    }
    for (int i = 0; i < getSize(); i++) items[size_t(i)].index = items[size_t(i)].position = i;
    selected = 0;
    changed();
    return true;
  }
  addFolderOnTop(folderName);
  const int folder = selected;
  std::vector<int> added;
  for (const _aseswatch& s : colours) {
    selected = folder;
    newColor(0);
    _colorlib_color& e = items[size_t(selected)];
    e.name = s.name;
    e.color[0] = s.rgb[0], e.color[1] = s.rgb[1], e.color[2] = s.rgb[2], e.color[3] = 1;
    e.colorMode = 0;  // the file's colours are RGB whatever the document
    added.push_back(selected);
  }
  // Each went in as the folder's first child; reversing their positions
  // shows them in file order from the top.
  std::vector<int> positions;
  for (int i : added) positions.push_back(items[size_t(i)].position);
  std::reverse(positions.begin(), positions.end());
  for (size_t k = 0; k < added.size(); k++) items[size_t(added[k])].position = positions[k];
  selected = folder;
  changed();
  return true;
}

bool _collib::importAse(int mode) {
  _trail trail("importAse");
  const std::wstring path = myOpenDialog(L"ase", 0);
  if (path.empty()) return false;
  std::vector<uint8_t> bytes;
  if (!readCappedFile(path, bytes, kAseMaxFileBytes)) {
    report(L"Can not read the swatch file:\n" + path);
    return false;
  }
  const std::vector<_aseswatch> colours = readAseSwatches(bytes.data(), bytes.size());
  if (colours.empty()) {
    report(L"The swatch file holds no colours:\n" + path);
    return false;
  }
  return addSwatches(colours, mode, collibFileStem(path));
}
