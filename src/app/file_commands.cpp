// Save, Save As, Open and the picture dispatchers.
#include "app/file_commands.h"

#include <algorithm>
#include <cwctype>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/autosave.h"
#include "files/cvd_format.h"
#include "files/fast_export.h"
#include "files/files_globals.h"
#include "files/image_files.h"
#include "files/psd_document.h"
#include "files/recent_files.h"
#include "foundation/background_save.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/user_folders.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

int mySaveFilterIndex = 1;
int myOpenFilterIndex = 1;

namespace {

constexpr int kMenuBarWnd = 6, kFileMenuWnd = 7, kNavigatorWnd = 8, kLayersWnd = 9, kReferenceWnd = 37;

// Every file command first ends a pending quick mask, so the temporary mask
// layer is never written and the selection it holds is kept.
void confirmQuickMask() {
  if (doc && doc[cd].isOpen() && doc[cd].quickMask.on) doc[cd].quickMask.Confirm(true);
}

void redraw(int w) {
  if (wnd) wnd[w].dirty = 1;
}
void hideFileMenu() {
  if (wnd) wnd[kFileMenuWnd].shown = 0;
}

// The last three characters, lower case; empty for a shorter path.
std::wstring endingOf(const std::wstring& path) {
  if (path.size() < 3) return std::wstring();
  std::wstring e = path.substr(path.size() - 3);
  for (wchar_t& c : e) c = wchar_t(std::towlower(wint_t(c)));
  return e;
}

// The extension of the file name: after its last '.', which must not be
// the name's first character.
std::wstring extensionOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || dot <= start) return std::wstring();
  return path.substr(dot + 1);
}

std::wstring fileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool isOneOf(const std::wstring& e, std::initializer_list<const wchar_t*> list) {
  return std::any_of(list.begin(), list.end(), [&](const wchar_t* s) { return e == s; });
}

bool layered(const std::wstring& path) {
  const std::wstring e = endingOf(path);
  return e == L"cvd" || e == L"psd";
}

}  // namespace

bool savePicture(const std::wstring& path) {
  _trail trail("savePicture");
  if (!doc || !doc[cd].isOpen()) return false;
  std::wstring e = extensionOf(path);
  for (wchar_t& c : e) c = wchar_t(std::towlower(wint_t(c)));
  const size_t slash = path.find_last_of(L"/\\");
  fastexport.lastSaveFolder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  bool ok = false;
  if (e == L"bmp" || e == L"jpg" || e == L"jpeg" || e == L"png") {
    ok = saveBmpJpg(path, e == L"bmp" ? 0 : e == L"png" ? 2 : 1);
    if (!ok) MessageBoxW(0, (L"Can not write file " + path).c_str(), L"Error", 0);
  } else if (e == L"psd") {
    ok = savePsdFormat(path);
    doc[cd].refresh();
  } else if (e == L"cvd") {
    ok = saveCvdFormat(path);
  }
  return ok;
}

bool loadPicture(const std::wstring& path, _layer* layer, bool asNewDocument) {
  _trail trail("loadPicture");
  const std::wstring e = extensionOf(path);
  if (e.empty()) return false;
  bool ok = false;
  if (isOneOf(e, {L"bmp", L"Bmp", L"BMP"})) ok = loadBmpJpg(path, layer, asNewDocument, 0);
  else if (isOneOf(e, {L"jpg", L"Jpg", L"JPG", L"jpeg", L"Jpeg", L"JPEG"})) ok = loadBmpJpg(path, layer, asNewDocument, 1);
  else if (isOneOf(e, {L"png", L"Png", L"PNG"})) ok = loadBmpJpg(path, layer, asNewDocument, 2);
  else if (isOneOf(e, {L"psd", L"Psd", L"PSD"})) ok = loadPsdFormat(path) == 1;
  else if (isOneOf(e, {L"cvd", L"Cvd", L"CVD"})) ok = loadCvdFormat(path) == 1;
  else return false;
  if (!ok || !doc || !doc[cd].isOpen()) return false;
  _DOCUMENT& d = doc[cd];
  if (asNewDocument) {
    if (d.canvas.width < DisplayWidth - 99 && d.canvas.height < DisplayHeight - 99) d.canvas.centerCanvas100();
    else d.centerCanvas();
  }
  shad.copyLayerToTextures(&d.layers[d.currentLayer], -1, 0, 0, 0);
  // The painting colours and the colour panel follow the opened document's
  // colour mode.
  if (asNewDocument) {
    // The colours are still in the mode last made current (a LAB mode counts
    // as the document's own: the two LAB modes share the colours).
    const int colours = _mlab::currentIsLab() ? (d.colorMode != 0 ? d.colorMode : 1) : 0;
    _mlab::useMode(d.colorMode);
    _mlab::changeMaincolor(colours, d.colorMode);
  }
  return true;
}

int tooManyDocuments() {
  if (!doc) return 0;
  for (int i = 0; i < 10; ++i)
    if (!doc[i].isOpen() && i != 0) return 0;
  MessageBoxW(0, L"Too many documents. Please close some", L"Warning", 0);
  return 1;
}

int sameNamesForLoad(const std::wstring& path) {
  for (int i = 1; i <= 9; ++i) {
    if (!doc[i].isOpen() || doc[i].path != path) continue;
    const int answer = MessageBoxW(0, L"A file with this name is already opened. Do you want to reopen file?",
                                   L"Corvendale Studio", 4);
    if (answer != 1) return 1;
    gtemp.reopenFl = 1;
    cd = i;
    return 0;
  }
  return 0;
}

void SaveFileInBackground() {
  _trail trail("SaveFileInBackground");
  confirmQuickMask();
  if (!doc || !doc[cd].isOpen()) return;
  const std::wstring& path = doc[cd].path;
  const std::wstring e = path.size() >= 3 ? path.substr(path.size() - 3) : std::wstring();
  // The autosave folder deletes its files as newer autosaves come: a file
  // there is never saved over.
  if (autosave.holds(path)) {
    SaveAsFile();
    return;
  }
  if (e == L"psd") mthr.saver.nativeFormat.store(0);
  else if (e == L"cvd") mthr.saver.nativeFormat.store(1);
  else {
    SaveAsFile();
    return;
  }
  recentN.addNewFromDcd(false);
  mthr.saver.savePsd_inBackground(path);
  hideFileMenu();
}

bool SaveFile() {
  _trail trail("SaveFile");
  mthr.saver.waitForFileSaving_withHDD();
  confirmQuickMask();
  if (!doc || !doc[cd].isOpen()) return false;
  _DOCUMENT& d = doc[cd];
  const std::wstring e = d.path.size() >= 3 ? d.path.substr(d.path.size() - 3) : std::wstring();
  if ((e != L"psd" && e != L"cvd") || autosave.holds(d.path)) return SaveAsFile();
  if (!savePicture(d.path)) return false;
  d.modified = 0;
  recentN.addNewFromDcd(false);
  hideFileMenu();
  return true;
}

namespace {

enum class _saveas { saved, noFile, failed };

// Save As: the chosen path in chosen; noFile when none was chosen.
_saveas saveAsChosen(std::wstring& chosen) {
  mthr.saver.waitForFileSaving_withHDD();
  confirmQuickMask();
  if (!doc || !doc[cd].isOpen()) return _saveas::failed;
  std::wstring path = mySaveDialog(L"Corvendale Studio (*.CVD)", mySaveFilterIndex);
  if (path.empty()) return _saveas::noFile;
  static const wchar_t* const kTypes[] = {L"", L"cvd", L"psd", L"jpg", L"png", L"bmp"};
  const std::wstring type = mySaveFilterIndex >= 1 && mySaveFilterIndex <= 5 ? kTypes[mySaveFilterIndex] : L"";
  if (path.size() < 4 || path[path.size() - 4] != L'.') path += L"." + type;
  chosen = path;
  _DOCUMENT& d = doc[cd];
  if (!d.renderdata) {
    d.refresh();
    d.makeRenderData();
  }
  if (!savePicture(path)) return _saveas::failed;
  // Only a layered file becomes the document's own: a flat picture keeps
  // the document's file, name and changed state.
  if (layered(path)) {
    d.path = path;
    d.name = fileNameOf(path);
    d.modified = 0;
    recentN.addNewFromDcd(false);
  } else {
    // The picture written is listed under its own path; the document
    // itself stays with its file.
    const std::wstring own = d.path;
    d.path = path;
    recentN.addNewFromDcd(false);
    d.path = own;
  }
  redraw(kMenuBarWnd);
  hideFileMenu();
  return _saveas::saved;
}

// A native file named after the document in folder that no file has yet:
// "name.cvd", else "name (2).cvd" and on. Empty when all are taken.
std::wstring freeNativePath(std::wstring folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  std::wstring stem = name.empty() ? std::wstring(L"Untitled") : name;
  const size_t dot = stem.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) stem.erase(dot);
  for (int n = 1; n <= 999; ++n) {
    const std::wstring path = folder + stem + (n == 1 ? std::wstring() : L" (" + std::to_wstring(n) + L")") + L".cvd";
    FILE* existing = _wfopen(path, L"r");
    if (!existing) return path;
    std::fclose(existing);
  }
  return std::wstring();
}

}  // namespace

bool SaveAsFile() {
  _trail trail("SaveAsFile");
  std::wstring chosen;
  return saveAsChosen(chosen) == _saveas::saved;
}

_rescue saveAsForRescue(std::wstring& written) {
  _trail trail("saveAsForRescue");
  switch (saveAsChosen(written)) {
    case _saveas::saved: return _rescue::saved;
    case _saveas::failed: return _rescue::failed;
    case _saveas::noFile: break;
  }
  // The user asked for the work to be kept: a closed chooser (or one that
  // could not open) still leaves it where they will look for it.
  if (!doc || !doc[cd].isOpen()) return _rescue::failed;
  _DOCUMENT& d = doc[cd];
  written = freeNativePath(getDocumentsFolder(), d.name);
  if (written.empty()) return _rescue::failed;
  if (!d.renderdata) {
    d.refresh();
    d.makeRenderData();
  }
  if (!savePicture(written)) return _rescue::failed;
  d.path = written;
  d.name = fileNameOf(written);
  d.modified = 0;
  return _rescue::elsewhere;
}

bool LoadFile() {
  _trail trail("LoadFile");
  mthr.saver.waitForFileSaving_withHDD();
  if (!doc) return false;
  if (tooManyDocuments()) return false;
  if (script && script->deny()) {
    MessageBoxW(0, L"This command cannot be recorded", L"Warning", 0);
    return false;
  }
  confirmQuickMask();
  const std::wstring path = myOpenDialog(L"All Image Files", myOpenFilterIndex);
  if (path.empty()) return false;
  gtemp.reopenFl = 0;
  if (sameNamesForLoad(path)) return false;
  if (!loadPicture(path, &doc[cd].layers[doc[cd].currentLayer], true)) return false;
  _DOCUMENT& d = doc[cd];
  d.path = path;
  d.name = fileNameOf(path);
  d.timelapse.startAutorec();
  recentN.addNewFromDcd(true);
  for (int w : {kMenuBarWnd, kLayersWnd, kNavigatorWnd, kReferenceWnd}) redraw(w);
  hideFileMenu();
  return true;
}

void drawPsdSavingProgressBar() {
  _savepsdthread& saver = mthr.saver;
  if (!saver.busy.load() || !irf || !wnd || !doc) return;
  const int32_t d = saver.docIndex.load();
  if (d < 0 || (script && script->mode == 0)) return;
  const int32_t layers = doc[d].layersCount;
  if (layers <= 0) return;
  const int saved = irf->currentWnd;
  setCurrentWnd(kMenuBarWnd);
  const float W = wnd[kMenuBarWnd].w, H = wnd[kMenuBarWnd].h;
  const int x = int(W - 200), h = int(H - 10), y = int(H / 2 - h / 2);
  const float written = float(std::clamp<int32_t>(mthr.progress.load(), 0, layers));
  drawRectRamkaGlass(float(x), float(y), 100, float(h), irf->themeColors[kThemeDARKGRAY], 1, false);
  drawRectRamkaGlass(float(x), float(y), 100 * written / float(layers), float(h),
                     irf->themeColors[kThemeRED], 1, false);
  const std::wstring text = loc ? std::wstring(locText(621)) : std::wstring();
  drawText(float(x) - getTextLengthW(text) - 5, float(y) + drawState.fontSize / 2 + 2, 1,
           irf->themeColors[kThemeWHITE], text);
  setCurrentWnd(saved);
}
