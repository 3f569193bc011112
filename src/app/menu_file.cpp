// The File menu, the recent-files popup (window 69) and the open of a
// recent file.
#include <GL/glew.h>

#include <iterator>

#include "app/app_globals.h"
#include "app/documents.h"
#include "app/file_commands.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "app/menu_bar.h"
#include "app/menu_common.h"
#include "dialogs/keyboard/shortcuts_dialog.h"
#include "dialogs/preferences/preferences_dialog.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "files/recent_files.h"
#include "foundation/hotkey_ids.h"
#include "foundation/resample.h"
#include "foundation/strings.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/file_choosers.h"
#include "platform/launchers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/menu_layout.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace {

// Runs the File menu, the recent-files popup it opens and the load of the file chosen there. A
// click on a popup row stores the path in startfileopen and calls openFile, which loads it, names
// the document and updates the recent list. Layout, drawing and clicks all read recentN.list. The
// remove and folder buttons follow the pointer from row to row, so the popup's message handler
// repeats the layout before it tests them. Row pictures become GL textures at their first draw and
// are freed through the hook set by connectRecentFiles.
constexpr _menuitemdef kFile[] = {
    {137, kHkNewDocument, 161, false}, {138, kHkOpenFile, 13, false},
    {571, -1, 163, false},             {375, -1, 164, false},
    {139, kHkSave, 112, true},         {140, kHkSaveAs, 162, false},
    {744, kHkQuickExport, 150, true},  {745, kHkQuickExportSettings, 14, false},
    {768, -1, 198, false},
    {141, -1, 67, true},
    {142, -1, 56, true},               {354, -1, 165, false},
    {143, -1, 0, true},
};
// Position of the recent-files row in kFile; it must move with that row.
constexpr int kRecentItem = 3;

// Buttons 0 to 9 are the file rows, so the fixed buttons are numbered from 10.
enum : int { kRecentClear = 10, kRecentRemove = 11, kRecentFolder = 12, kRecentButtons = 13 };

// glDeleteTextures wants a pointer to names, hence the local copy. The program's GL context must
// be current when it is called.
void releaseRecentTexture(uint32_t t) {
  const GLuint name = t;
  glDeleteTextures(1, &name);
}

// The entry's texture, made from its pixels the first time it is drawn.
uint32_t recentTexture(_recfile& e) {
  // A texture already made is returned at once. An entry without pixels or with an empty size
  // gives 0, and the caller then draws no picture.
  if (e.texture || e.pixels.empty() || e.iconWidth <= 0 || e.iconHeight <= 0) return e.texture;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // This filter samples smaller levels, which glGenerateMipmap derives below from the one level
  // uploaded.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  setBias();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, e.iconWidth, e.iconHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               e.pixels.data());
  // Restores GL's default row alignment, since the setting is context-wide and would carry over to
  // later uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (glGenerateMipmap) glGenerateMipmap(GL_TEXTURE_2D);
  e.texture = t;
  return t;
}

// Asks for a picture and places it into the current document as a new
// layer; refused while a script is recorded. A cancelled chooser places
// nothing.
void placeImageDialog() {
  if (script && script->deny()) return;
  const std::wstring path = MacOpenDialog();
  // An empty path means the chooser was cancelled.
  if (path.empty() || !doc || !doc[cd].isOpen()) return;
  doc[cd].placeImage({path});
  markWndDirty(9);
}

// Caps the list at kRecentFilesMax, so that layout, drawing and click tests agree on the number of
// rows.
int recentCount() { return int(std::min(recentN.list.size(), size_t(kRecentFilesMax))); }

}  // namespace

void connectRecentFiles() { _recfile::releaseTexture = releaseRecentTexture; }

// ---- File menu -------------------------------------------------------------------

void createObj_Menu_File(_wnd& w) {
  // Starting values only: layoutAndDrawMenu replaces both with the title's place and the measured
  // width.
  w.x = 10, w.w = 130;
  createMenuItems(w, kFile, int(std::size(kFile)));
}

void drawObjects_Menu_File(_wnd& w) { layoutAndDrawMenu(w, kFile, int(std::size(kFile)), 320, 0); }

void getMessage_Menu_File(_wnd& w, unsigned msg) {
  const int i = clickedMenuItem(w, msg);
  if (i < 0) return;
  if (i == kRecentItem) {
    const float s = Scale(7);
    const _cheack& c = w.items[size_t(i)];
    if (wnd) wnd[kWndRecentfiles].getWidthHeight();
    // The popup's corner touches the lower right corner of the row. With the menu at x = 20, 200
    // wide at scale 1, it opens at x = 220, and the menu stays shown beside it.
    showMenuWnd(69, int(w.x + s * w.w), int(w.y + s * (c.y + c.h)));
    return;
  }
  if (i == 6) {  // quick export leaves the menu open
    cmd::fastExport(0, false, true);
    return;
  }
  hideMenu(w);
  switch (i) {
    case 2: placeImageDialog(); break;
    case 8:
      if (windowKindExists(75)) {
        wnd[kWndVideo].getWidthHeight();
        showMenuWnd(75, int(wnd[kWndVideo].x), int(wnd[kWndVideo].y));
      }
      break;
    case 9:
      if (windowKindExists(21)) shortcuts::open();
      break;
    case 10: preferences::open(); break;
    case 11: showWindowIfItExists(42, 400, 30); break;
    case 12: closealldocs.start(); break;
    // Rows 0, 1, 4, 5 and 7 end here; the rows with shortcut -1 have all been handled above.
    default: keyb.runCommand(kFile[i].shortcut, true, false); break;
  }
}

// ---- Recent-files popup ----------------------------------------------------------

void createObj_Recentfiles(_wnd& w) {
  w.x = float(WindowWidth / 2 - 128), w.y = 200, w.w = 256, w.h = 500;
  w.bodyColor = w.defaultBodyColor = menuColour(_menucolour::tab);
  w.bottomShade = 0;
  w.buttons.assign(kRecentButtons, _button());
  for (int i = 0; i < kRecentButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.icon = -1;
    b.frameColor = menuColour(_menucolour::menu);
  }
  _button& clear = w.buttons[kRecentClear];
  clear.hasText = 1;
  clear.text = menuText(374);
  w.buttons[kRecentRemove].icon = 4;
  w.buttons[kRecentFolder].icon = 13;
  w.buttons[kRecentRemove].frameless = w.buttons[kRecentFolder].frameless = 1;
}

void drawObjects_Recentfiles(_wnd& w) {
  if (w.buttons.size() < size_t(kRecentButtons)) return;
  const int n = recentCount();
  w.w = kRecentPopupWidth;
  w.h = float(recentPopupHeight(n));
  _button& clear = w.buttons[kRecentClear];
  clear.x = 0, clear.y = 10, clear.w = 270, clear.h = 30;
  for (int i = 0; i < 10; i++) {
    _button& row = w.buttons[size_t(i)];
    row.x = 0, row.w = w.w, row.h = 64;
    // Rows without an entry are parked far above the popup, where the pointer cannot meet them.
    row.y = i < n ? recentRowY(i) : -10000.0f;
  }
  _button& remove = w.buttons[kRecentRemove];
  _button& folder = w.buttons[kRecentFolder];
  remove.w = remove.h = folder.w = folder.h = 20;
  // In a popup 300 wide these are 242 and 270: two 20-wide buttons with 8 between them and 10 left
  // at the edge.
  remove.x = w.w - 58, folder.x = w.w - 30;
  remove.y = folder.y = -10000;
  for (int i = 0; i < n; i++) {
    // Centres the 20-high buttons in the hovered 64-high row, 22 units below its top. With no row
    // hovered they keep the parked place set above.
    if (irf && irf->mouseInRect(0, recentRowY(i), w.w, 64, w.id)) remove.y = folder.y = recentRowY(i) + 32 - 10;
  }
  // Everything above only places buttons, which is the part getMessage_Recentfiles needs.
  if (w.layoutOnly || notRealDrawFl) return;
  clear.draw();
  const _rgbaf text = menuColour(_menucolour::text);
  for (int i = 0; i < n; i++) {
    _recfile& e = recentN.list[size_t(i)];
    _button& row = w.buttons[size_t(i)];
    row.pressed = 0;
    row.draw();
    const _boxf b = recentThumbBox(e.iconWidth, e.iconHeight);
    if (const uint32_t t = recentTexture(e))
      drawRectTexturedGlint(b.x, row.y + b.y, b.w, b.h, menuColour(_menucolour::thumbnailTint), t);
    drawTextFit(79, row.y + 32 + drawState.fontSize / 2, 1, text, getFilenameFromPath(e.path), w.w - 114);
  }
  // Tells a hovered row from the parked value of -10000.
  if (remove.y > -1000) {
    remove.draw();
    folder.draw();
  }
}

void getMessage_Recentfiles(_wnd& w, unsigned msg) {
  if (!irf || w.buttons.size() < size_t(kRecentButtons)) return;
  if (msg == kMsgCancel) {
    irf->modalOpen = 0;
    w.shown = 0;
    // Going back from the popup to the File menu opens that menu again, which also sets modalOpen
    // once more.
    if (wnd && irf->mouseInRect(0, 0, w.w, w.h, 7)) openMenu(7);
    return;
  }
  // The layout of this moment: the rows and the hovered row's buttons.
  const bool savedLayout = notRealDrawFl;
  notRealDrawFl = true;
  drawObjects_Recentfiles(w);
  notRealDrawFl = savedLayout;
  if (w.buttons[kRecentClear].getMessage(msg)) {
    irf->modalOpen = 0;
    w.shown = 0;
    recentN.clearMemoryOnExit();
    recentN.save();
    return;
  }
  const int n = recentCount();
  for (int i = 0; i < n; i++) {
    // The remove and folder buttons are shared by all rows, so the row under the pointer decides
    // which entry they act on.
    if (!irf->mouseInRect(0, recentRowY(i), w.w, 64, w.id)) continue;
    if (w.buttons[kRecentRemove].getMessage(msg)) {
      recentN.remove(i);
      // The popup stays open and its next draw takes the new count, so the rows below move up.
      w.dirty = 1;
      return;
    }
    if (w.buttons[kRecentFolder].getMessage(msg)) {
      const std::wstring folder = deleteFilenameFromPath(recentN.list[size_t(i)].path);
      if (!folder.empty()) ShellExecuteW(0, L"open", folder.c_str(), nullptr, nullptr, 0);
      return;
    }
    // The row itself, unless the press was on one of the row's buttons.
    if (irf->mouseInRect(w.buttons[kRecentRemove].x, w.buttons[kRecentRemove].y, 48, 20, w.id)) return;
    if (!w.buttons[size_t(i)].getMessage(msg)) return;
    irf->modalOpen = 0;
    w.shown = 0;
    startfileopen.path = recentN.list[size_t(i)].path;
    // With the flag at 0, openFile insists on a free document slot.
    gtemp.reopenFl = 0;
    // A non-zero answer ends the click here, with the popup already closed and nothing loaded.
    if (sameNamesForLoad(startfileopen.path) != 0) return;
    startfileopen.openFile();
    return;
  }
}

// ---- Opening a recent file -------------------------------------------------------

bool _startfileopen::openFile() {
  if (!doc || path.empty()) return false;
  if (script && script->deny()) {
    MessageBoxW(0, L"This command cannot be recorded", L"Warning", 0);
    return false;
  }
  // Like Open: a new document needs a free slot, or the loader would
  // write into the current one.
  if (!gtemp.reopenFl && tooManyDocuments()) return false;
  if (doc[cd].quickMask.on) cmd::quickMaskConfirm(true);
  if (!doc[cd].isOpen()) return false;
  // A failed load returns before the name, the path and the recent list are touched.
  if (!loadPicture(path, &doc[cd].layers[doc[cd].currentLayer], true)) return false;
  // cd is read again only after the load, because loading into a new slot can make another
  // document current.
  _DOCUMENT& d = doc[cd];
  d.name = getFilenameFromPath(path);
  d.path = path;
  // The call is given no path, so the document's name and path are set first.
  recentN.addNewFromDcd(true);
  for (int id : {6, 9, 8, 37}) markWndDirty(id);
  // A click on a recent file hides only the popup; the File menu behind it goes once the load has
  // succeeded.
  if (wnd) wnd[kWndMenuFile].shown = 0;
  return true;
}
