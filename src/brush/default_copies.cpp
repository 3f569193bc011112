// The factory copy of a brush in its category's "Default/" folder, and
// deleting a brush's files. The reset from the factory copy
// (loadDefaultBrush) is with the default brushes.
#include <string>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "foundation/strings.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

void _brush::SaveDefaultBrush() {
  if (mainBrush != -1 || isFolder || isSeparator) return;
  if (!appPath(L"Brush/Settings/")) return;
  const std::wstring root = std::wstring(strPath) + deleteFilenameFromPath(relPath);
  myCreateFolder(root + L"Default");
  const std::wstring stem = root + L"Default/" + getFilenameFromPath(relPath);
  saveBrush((stem + L".dat").c_str());
  saveBrushCtrl((stem + L".cdat").c_str());
  dblb.saveDefaultDoubleBrush(int(this - brushf.data()));
}

void _brush::deleteBrushFiles() {
  if (!appPath(L"Brush/Settings/")) return;
  const std::wstring root = std::wstring(strPath) + deleteFilenameFromPath(relPath);
  const std::wstring file = getFilenameFromPath(relPath);
  for (const wchar_t* ext : {L".dat", L".cdat", L".pdat", L".idat"}) myDeleteFile(root + file + ext);
  if (isFolder || isSeparator) return;
  for (const wchar_t* ext : {L".dat", L".cdat"}) myDeleteFile(root + L"Default/" + file + ext);
  const long i = this - brushf.data();
  if (i >= 0 && i < long(brushf.size())) dblb.deleteDoubleBrushFiles(int(i));
}
