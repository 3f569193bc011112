// The capture window: layout, preview and what each control runs.
#include "panels/capture/capture_window.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>

#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "library/capture_form.h"
#include "library/library_globals.h"
#include "library/library_records.h"
#include "platform/gl_utils.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/list_control.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace capturewindow {

namespace {

// Takes one capture through the shared captureform state: capture() fills it and uploads the
// preview, drawing lays the controls out from it, and messages edit it until confirm() stores the
// result or close() drops the pixels. Textures and tip forms share the window; asTexture picks the
// folder list, the height and whether the name field and paper check are on view. The check
// buttons hold no setting of their own: toggle() changes captureform and the next draw copies the
// flags back. Positions are set while drawing, so messages work on the last layout.
constexpr float kW = 250;

const wchar_t* text(int n) { return loc ? locText(n) : L""; }

void uploadPreview() {
  _captureform& c = captureform;
  if (c.pixels.empty()) return;
  // The texture object is kept across re-captures and just its image is replaced, so the
  // parameters are set once.
  if (!c.previewTexture) {
    glGenTextures(1, &c.previewTexture);
    glBindTexture(GL_TEXTURE_2D, c.previewTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glBindTexture(GL_TEXTURE_2D, c.previewTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, c.pixels.data());
  // The minifying filter reads mipmaps, so a new image needs its levels rebuilt. The GLEW pointer
  // is null where the driver lacks the function.
  if (glGenerateMipmap) glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

const std::wstring& folderName() {
  // A static empty string lets the function return a reference even when the folder index is out
  // of range.
  static const std::wstring none;
  const _captureform& c = captureform;
  const std::vector<std::wstring>& names = c.asTexture ? textureFolders : brformFolders;
  const int i = c.asTexture ? c.textureFolder : c.formFolder;
  return i >= 0 && i < int(names.size()) ? names[size_t(i)] : none;
}

void openFolderList() {
  if (!irf) return;
  const std::vector<std::wstring>& names = captureform.asTexture ? textureFolders : brformFolders;
  irf->combobox.Set(kWndCaptureform, 200, kTagFolder, int(mousex) - 100, int(mousey) - 50);
  // Entry i is folder i. chooseFolder takes an index past the names as the wish for a new folder,
  // which is the entry added after the divider.
  for (const std::wstring& n : names) irf->combobox.addItem(n);
  irf->combobox.addRazdelitel();
  irf->combobox.addItem(text(417));
}

void chooseFolder(int index) {
  const std::vector<std::wstring>& names = captureform.asTexture ? textureFolders : brformFolders;
  if (index < 0) return;
  if (index >= int(names.size())) {
    // The typed name comes back later as kMsgComboNamed with this same tag, and newFolder reads it
    // then.
    if (irf) irf->combobox.SetNewfolder(kWndCaptureform, int(mousex), int(mousey), kTagFolder);
    return;
  }
  (captureform.asTexture ? captureform.textureFolder : captureform.formFolder) = index;
}

// Reads the name from the drop-down window's own field, creates the folder in the library that
// matches the capture, selects it and refreshes that library's list if it exists.
void newFolder() {
  if (!wnd || wnd[kWndCombobox].edits.empty()) return;
  const std::wstring name = wnd[kWndCombobox].edits[0].text;
  const int f = createLibraryFolder(captureform.asTexture != 0, name);
  // A negative index means the folder was not created; the earlier choice stays.
  if (f < 0) {
    MessageBoxMy(0, L"Invalid folder name", L"Corvendale", 0);
    return;
  }
  (captureform.asTexture ? captureform.textureFolder : captureform.formFolder) = f;
  if (captureform.asTexture) {
    if (_sheet* s = sheetOf(kWndTextures, 0)) s->initForTextures();
  } else if (_sheet* s = sheetOf(kWndBrforms, 0)) {
    s->initForBrforms(true);
  }
}

}  // namespace

// Also serves re-captures from the open window. When nothing could be captured the preview is left
// alone and false is returned, but the window is still marked for redrawing.
bool capture(bool texture) {
  _captureform& c = captureform;
  const int made = c.makeForm(texture);
  if (made) uploadPreview();
  if (wnd) {
    _wnd& w = wnd[kWndCaptureform];
    // A new capture (not a re-capture from the open window) shows the
    // proposed name.
    if (made && !w.shown && !w.edits.empty()) w.edits[0].text = c.textureName;
    w.dirty = 1;
  }
  return made != 0;
}

const wchar_t* sizeText() {
  // Static, so the returned pointer stays valid until the next call overwrites the text.
  static std::wstring t;
  t = std::to_wstring(captureform.width) + L" x " + std::to_wstring(captureform.height);
  return t.c_str();
}

void close(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  captureform.pixels.clear();
  // clear() alone keeps the memory reserved; a 4096 by 4096 RGBA capture takes 64 MB.
  captureform.pixels.shrink_to_fit();
  // Text input in the name field may still be running; without this the edit tool would stay
  // active after its window closed.
  if (tool == kToolEditField) tool = maintool;
}

bool confirm(_wnd& w) {
  _captureform& c = captureform;
  // Exactly 4096 passes. At 4097 the window stays open with the capture intact.
  if (c.width > 4096 || c.height > 4096) {
    MessageBoxMy(0, L"Image too large. Image size must be in the range from 1 to 4096 pixels", L"Warning", 0);
    return false;
  }
  if (c.asTexture) {
    if (!w.edits.empty()) c.textureName = w.edits[0].text;
    saveFolderNames.rememberTexturesFolds();
    // A false result leaves the window open with the pixels and the preview kept, so the user can
    // change something and try again.
    if (!c.confirmTexture()) return false;
    if (irf) irf->chosenTexture = c.added;
    if (_sheet* s = sheetOf(kWndTextures, 0)) s->initForTextures();
  } else {
    if (!c.confirmForm()) return false;
    saveFolderNames.rememberBrformsFolds();
    if (_sheet* s = sheetOf(kWndBrforms, 0)) s->initForBrforms(true);
  }
  // Storing a capture deletes the preview texture; close() alone leaves it for uploadPreview to
  // fill again.
  myDeleteTexture(c.previewTexture);
  close(w);
  return true;
}

// kWhole and kRgba change what is captured, so they capture again at once. The other two just
// record a choice for storing.
void toggle(_wnd& w, int b) {
  _captureform& c = captureform;
  switch (b) {
    case kUseForBrush: c.useForBrush = !c.useForBrush; break;
    case kWhole:
      c.wholeRect = !c.wholeRect;
      // If the capture fails, wholeRect ends at 0 whichever way it was toggled.
      if (!capture(c.asTexture != 0)) c.wholeRect = 0;
      break;
    case kRgba:
      c.rgbaCapture = !c.rgbaCapture;
      capture(c.asTexture != 0);
      break;
    case kPaper: c.alsoPaper = !c.alsoPaper; break;
    default: break;
  }
  w.dirty = 1;
}

}  // namespace capturewindow

using namespace capturewindow;

void createObj_Captureform(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  w.buttons.assign(2, _button());
  for (int i = 0; i < 2; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.hasText = 1;
    b.icon = -1;
    b.centered = 1;
  }
  w.buttons[kOk].text = L"OK";
  w.buttons[kCancel].text = text(82);
  w.items.assign(1, _cheack());
  w.items[0].owner = w.id;
  w.items[0].icon = 33;
  // The item opens the folder list and holds no check state.
  w.items[0].checkable = 0;
  w.items[0].framed = 1;
  w.checkButtons.assign(4, _cheackbtn());
  // Ordered by the button constants, where kUseForBrush is 0 and kWhole is 1, although kWhole is
  // drawn above it.
  const wchar_t* labels[4] = {text(418), text(421), L"RGBA", text(698)};
  for (int i = 0; i < 4; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.text = labels[i];
  }
  w.edits.assign(1, _edit());
  w.edits[0].owner = w.id;
  w.edits[0].index = 0;
}

void drawObjects_Captureform(_wnd& w) {
  _captureform& c = captureform;
  const bool tex = c.asTexture != 0;
  w.w = kW;
  // The texture layout needs 65 more for its name row and paper check. Its size text starts from
  // 312, the checks from 324, the line is at 387, the paper check at 395 and the buttons at 427.
  w.h = tex ? 455 : 390;
  if (w.buttons.size() < 2 || w.checkButtons.size() < 4 || w.items.empty() || w.edits.empty()) return;
  w.checkButtons[1].text = text(421);
  w.buttons[kCancel].text = text(82);
  _cheack& folder = w.items[0];
  folder.x = (kW - 120) / 2, folder.y = 10, folder.w = 120, folder.h = 18;
  folder.text = folderName();
  _edit& name = w.edits[0];
  if (tex) {
    name.x = (kW - 120) / 2, name.y = 38, name.w = 120, name.h = 18;
  } else {
    // Parked far outside the window, out of sight and out of the pointer's reach.
    name.x = -2000, name.y = -10000;
  }
  const float top = tex ? 68 : 38, side = kW - 20;
  const float sizeY = top + side + 14;
  _cheackbtn* cb = w.checkButtons.data();
  const float y1 = sizeY + 12;
  auto put = [](_cheackbtn& b, float x, float y, float width) { b.x = x, b.y = y, b.w = width, b.h = 16; };
  put(cb[kWhole], 10, y1, kW - 20);
  put(cb[kUseForBrush], 10, y1 + 20, kW - 20);
  put(cb[kRgba], 10, y1 + 40, kW - 20);
  // Shows the inverse of the flag: the check is on while wholeRect is 0.
  cb[kWhole].on = !c.wholeRect;
  cb[kUseForBrush].on = c.useForBrush;
  cb[kRgba].on = c.rgbaCapture;
  cb[kPaper].visible = tex;
  const float line = y1 + 40 + 23;
  if (tex) put(cb[kPaper], 10, line + 8, kW - 20);
  else cb[kPaper].x = -2000, cb[kPaper].y = -10000;
  cb[kPaper].on = c.alsoPaper;
  w.buttons[kOk].x = kW / 2 - 70, w.buttons[kOk].y = w.h - 28, w.buttons[kOk].w = 60, w.buttons[kOk].h = 18;
  w.buttons[kCancel].x = kW / 2 + 10, w.buttons[kCancel].y = w.h - 28;
  w.buttons[kCancel].w = 60, w.buttons[kCancel].h = 18;
  // The layout above is complete by now, so a pass without drawing still leaves positions that
  // messages can use.
  if (w.layoutOnly || notRealDrawFl || !irf) return;

  const _rgbaf ink = irf->themeColors[kThemeBLACK], frame = irf->themeColors[kThemeDARKGRAY];
  drawRectSimple(10, top, side, side, frame, 1);
  if (c.previewTexture && c.width > 0 && c.height > 0) {
    // The scale is capped at 1, so small images are not enlarged. With side 230, a 1000 x 500
    // capture gets k = 0.23 and is drawn 230 x 115, 57.5 below the frame's top.
    const float k = std::min(1.0f, std::min(side / float(c.width), side / float(c.height)));
    const float iw = float(c.width) * k, ih = float(c.height) * k;
    const float ix = 10 + (side - iw) / 2, iy = top + (side - ih) / 2;
    if (c.rgbaCapture) drawRectTexturedOpacity(ix, iy, iw, ih);
    drawRectTexturedGlint(ix, iy, iw, ih, _rgbaf{1, 1, 1, 1}, c.previewTexture);
    drawRectSimple(ix, iy, iw, ih, frame, 1);
  }
  const std::wstring size = sizeText();
  drawText(kW / 2 - float(size.size()) * drawState.charWidth / 2, sizeY + 4, 1, ink, size);
  if (tex) drawRazdelitel(10, line, kW - 10, line, frame, 1);
  folder.draw();
  for (_cheackbtn& b : w.checkButtons)
    if (b.visible) b.draw();
  for (_button& b : w.buttons) b.draw();
  w.drawWidgets();
}

void getMessage_Captureform(_wnd& w, unsigned msg) {
  if (w.buttons.size() < 2 || w.checkButtons.size() < 4 || w.items.empty() || w.edits.empty()) return;
  _captureform& c = captureform;
  const bool tex = c.asTexture != 0;
  if (tex) {
    w.edits[0].getMessage(msg);
    c.textureName = w.edits[0].text;
    // While the name is typed the other controls get no messages. Enter passes through so it can
    // store the capture, and the name was copied just before.
    if (tool == kToolEditField && msg != kMsgConfirm) return;
  }
  if (msg == kMsgComboChosen && irf && irf->combobox.tag == kTagFolder) {
    // This window stays open after the drop-down is gone, so the modal flag is set again; close()
    // clears it.
    irf->modalOpen = 1;
    chooseFolder(irf->combobox.result);
    w.dirty = 1;
    return;
  }
  if (msg == kMsgComboNamed && irf && irf->combobox.tag == kTagFolder) {
    irf->modalOpen = 1;
    if (irf->combobox.result == 0) newFolder();
    w.dirty = 1;
    return;
  }
  for (int b : {kUseForBrush, kWhole, kRgba, kPaper}) {
    _cheackbtn& cb = w.checkButtons[size_t(b)];
    if (b == kPaper && !tex) continue;
    const uint8_t shown = cb.on;
    if (cb.getMessage(msg)) {
      // Puts back the state the last draw showed, because toggle() changes captureform and the
      // button is to follow that, not its own click.
      cb.on = shown;
      toggle(w, b);
      return;
    }
  }
  if (w.items[0].getMessage(msg)) {
    // The item works as a push button, so its pressed state is dropped before the list opens.
    w.items[0].checked = 0;
    openFolderList();
    return;
  }
  if (w.buttons[kOk].getMessage(msg) || msg == kMsgConfirm) {
    confirm(w);
    return;
  }
  if (w.buttons[kCancel].getMessage(msg) || msg == kMsgCancel) close(w);
}
