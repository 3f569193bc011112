// Moving folders and files of the texture and tip-form arrangements: the
// display order changes in the list, a file that changes folder moves on
// disk too, and the brushes' own packs follow it.
#include <filesystem>
#include <system_error>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas_presets.h"
#include "library/arrangement_lists.h"
#include "library/brush_library.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "library/library_records.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

std::wstring fileOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The file entry of resource i in folder entry f: the one whose name is the
// resource's path, else the first.
int entryOf(const _foldarrange& f, const std::wstring& path) {
  for (size_t k = 0; k < f.files.size(); ++k)
    if (f.files[k].name == path) return int(k);
  return f.files.empty() ? -1 : 0;
}

// Every brush's own pack entry naming old names renamed; the brushes whose
// packs changed are marked to be written. True when any changed.
bool renameInPacks(bool forms, const std::wstring& old, const std::wstring& renamed) {
  bool any = false;
  for (int b = 0; b < numberOfBrushes && b < int(brushf.size()); ++b) {
    _brush& br = brushf[size_t(b)];
    auto& names = forms ? br.formsPack.names : br.texPack.names;
    for (auto& s : names)
      if (s == old) s = renamed, br.savePending = 1, any = true;
  }
  return any;
}

bool exists(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(path), ec) || ec;
}

}  // namespace

void _arrlist::swapTexturesFolder(int from, int to) {
  const int n = int(folders.size());
  if (from < 0 || from >= n || to < 0 || to >= n) return;
  const int a = folders[size_t(from)].arrange, b = folders[size_t(to)].arrange;
  for (auto& f : folders) {
    if (a < b && f.arrange > a && f.arrange <= b) f.arrange--;
    else if (a > b && f.arrange >= b && f.arrange < a) f.arrange++;
  }
  folders[size_t(from)].arrange = b;
  saveList();
}

bool _arrlist::swapTextures(int src, int dst, bool intoFolder, bool after) {
  if (src < 0 || src >= resourceCount()) return false;
  const int F = resourceFolder(src);
  if (F < 0 || F >= int(folders.size())) return false;
  const int p = entryOf(folders[size_t(F)], resourcePath(src));
  if (p < 0) return false;
  if (intoFolder) {
    if (dst < 0 || dst >= int(folders.size()) || dst == F) return false;
    return moveAcross(src, F, p, dst, 0);
  }
  if (dst < 0 || dst >= resourceCount() || dst == src) return false;
  const int G = resourceFolder(dst);
  if (G < 0 || G >= int(folders.size())) return false;
  const int q = entryOf(folders[size_t(G)], resourcePath(dst));
  if (q < 0) return false;
  const int t = folders[size_t(G)].files[size_t(q)].arrange;
  if (G != F) return moveAcross(src, F, p, G, after ? t + 1 : t);
  auto& files = folders[size_t(F)].files;
  const int a = files[size_t(p)].arrange;
  for (size_t k = 0; k < files.size(); ++k) {
    if (int(k) == p) continue;
    int& x = files[k].arrange;
    if (a < t && x > a && x <= t) x--;
    else if (a >= t && x >= t && x < a) x++;
  }
  files[size_t(p)].arrange = t;
  saveList();
  return true;
}

bool _arrlist::moveAcross(int src, int F, int p, int D, int n) {
  const std::wstring root = forms ? L"Brush/Brforms/" : L"Brush/Textures/";
  const std::wstring old = folders[size_t(F)].files[size_t(p)].name;
  const std::wstring moved = folders[size_t(D)].name + L"/" + fileOf(old);
  // The file moves first: a failed copy leaves the library as it was.
  if (!appPath(root + old)) return false;
  const std::wstring from = strPath;
  if (!appPath(root + moved)) return false;
  const std::wstring to = strPath;
  // A file of that name in the target folder is another resource's: it is
  // never overwritten, and the move is refused.
  for (const auto& e : folders[size_t(D)].files)
    if (e.name == moved) return false;
  if (from != to) {
    if (exists(to)) return false;
    if (!myCopyFile(from, to)) return false;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(from), ec);
  }
  const int pa = folders[size_t(F)].files[size_t(p)].arrange;
  for (auto& e : folders[size_t(F)].files)
    if (e.arrange > pa) e.arrange--;
  for (auto& e : folders[size_t(D)].files)
    if (e.arrange >= n) e.arrange++;
  folders[size_t(D)].files.push_back({n, src, moved});
  folders[size_t(F)].files.erase(folders[size_t(F)].files.begin() + p);
  if (forms) brformf[size_t(src)].folderIndex = D, brformf[size_t(src)].relPath = moved;
  else texturef[size_t(src)].folderIndex = D, texturef[size_t(src)].relPath = moved;
  // The brushes' own packs name their files by path; the brushes that
  // changed are written now, as the file has moved already.
  if (renameInPacks(forms, old, moved)) saveBrushes();
  saveList();
  return true;
}

bool _arrlist::renameTexture(int index, const std::wstring& name) {
  if (index < 0 || index >= resourceCount() || !isGoodLibraryName(name) || name.find(L"..") != std::wstring::npos)
    return false;
  const int F = resourceFolder(index);
  const auto& names = folderNames();
  if (F < 0 || F >= int(names.size()) || F >= int(folders.size())) return false;
  const std::wstring root = forms ? L"Brush/Brforms/" : L"Brush/Textures/";
  const std::wstring old = resourcePath(index);
  const std::wstring renamed = names[size_t(F)] + L"/" + name + L".png";
  for (const auto& e : folders[size_t(F)].files)
    if (e.name == renamed) return false;
  if (!appPath(root + old)) return false;
  const std::wstring from = strPath;
  if (!appPath(root + renamed)) return false;
  const std::wstring to = strPath;
  if (exists(to)) return false;
  // The old file goes only once the copy is complete.
  if (!myCopyFile(from, to)) return false;
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(from), ec);
  std::wstring oldName;
  // The brushes keep the resource's id, which follows the path.
  if (forms) {
    _brform& f = brformf[size_t(index)];
    oldName = f.name;
    f.relPath = renamed, f.name = name;
    f.getWri();
  } else {
    _texture& t = texturef[size_t(index)];
    oldName = t.name;
    t.relPath = renamed, t.name = name;
    t.getWri();
  }
  changePathstring(index);
  // The brushes' own packs name the file by path, the canvas presets their
  // paper texture by name: both follow the new name.
  bool any = renameInPacks(forms, old, renamed);
  if (!forms) {
    bool presets = false;
    for (_canvaspresetslist& p : canvpres.items)
      if (p.texName == oldName) p.texName = name, presets = true;
    if (presets) canvpres.savePresetsList();
  }
  for (int b = 0; b < numberOfBrushes && b < int(brushf.size()); ++b) {
    _brush& br = brushf[size_t(b)];
    if ((forms ? br.formIndex : br.textureIndex) != index) continue;
    br.savePending = 1;
    any = true;
  }
  if (any) saveBrushes();
  return true;
}
