#include "library/gradient_packages.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "brush/gradients.h"
#include "brush/picture_file.h"
#include "library/brush_packages.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

bool isSafeGradientName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  for (wchar_t c : name)
    if (c == L'/' || c == L'\\' || c == 0) return false;
  return true;
}

void importGradients(int mode) {
  if (mode != 3) return;
  std::vector<uint8_t> bytes;
  if (!readWholeFile(getExePath(L"/Defaults/gradients.cvngrad"), bytes)) {
    MessageBoxW(0, L"Error read gradients file", L"Error", 0);
    return;
  }
  if (!appPath(L"Gradients")) return;
  const std::wstring folder = strPath;
  DeleteFolderFULL(folder);
  if (!myCreateFolder(folder) && !isDirectoryExists(folder)) {
    MessageBoxW(0, L"Error create gradients folder", L"Error", 0);
    return;
  }
  _packagereader r(bytes);
  r.skip(4);
  for (;;) {
    std::wstring name;
    std::vector<uint8_t> body;
    if (!r.wstring(name) || name.empty() || !r.blob(body)) break;
    if (!isSafeGradientName(name)) continue;
    const std::wstring target = folder + L"/" + name;
    // The stored file is rewritten through the gradient writer, which
    // checks the stop count and stores version 200.
    const std::wstring scratch = target + L".part";
    bool ok = false;
    if (FILE* f = _wfopen(scratch, L"wb")) {
      ok = body.empty() || std::fwrite(body.data(), 1, body.size(), f) == body.size();
      std::fclose(f);
    }
    _gradientmini g;
    ok = ok && _gradientmini::readFile(scratch.c_str(), g) &&
         _gradientmini::writeFile(target.c_str(), g);
    myDeleteFile(scratch);
    if (!ok) MessageBoxW(0, target.c_str(), L"Error save file", 0);
  }
}
