// The interface object: construction, `init` with the window table, icons,
// cursors and shared textures, and the small window-set queries.
#include "ui/interface.h"

#include <GL/glew.h>

#include <cstdio>

#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/drawn_cursor.h"
#include "platform/message_boxes.h"
#include "platform/user_folders.h"
#include "stb_image.h"
#include "ui/icon_names.h"
#include "ui/quick_windows.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

// The position is the cursor picture's number, so the order must stay as it is. Several numbers
// may share a file: main.png serves 0, 3 and 25, and loadCursors() makes number 3 the current one.
constexpr const wchar_t* kCursorFiles[kCursorPictures] = {
    L"main.png", L"hand.png", L"resize_ltrb.png", L"main.png", L"wnd_zoom.png",
    L"resize_lr.png", L"resize_tb.png", L"color_picker.png", L"layer_move.png", L"fill.png",
    L"wizard.png", L"wizardplus.png", L"wizardminus.png", L"resize_lbrt.png", L"rotation.png",
    L"select_rect.png", L"select_rect_minus.png", L"select_rect_plus.png",
    L"select_lasso.png", L"select_lasso_minus.png", L"select_lasso_plus.png",
    L"color_picker2.png", L"zoom.png", L"disable.png", L"scissors.png", L"main.png",
    L"select_lassop.png", L"select_lassop_minus.png", L"select_lassop_plus.png",
    L"select_lassop_end.png", L"wndfill.png", L"duplicate.png", L"beam.png",
    L"select_move.png", L"text.png", L"scroller.png", L"select_lasso_mult.png",
    L"select_lassop_mult.png", L"select_rect_mult.png", L"wizardmult.png",
    L"aid_handle.png", L"aid_turn.png", L"quick_ruler.png", L"state_selector.png"};

// Each char becomes one wide character without decoding, which is right for plain ASCII names such
// as those in kIconNames.
std::wstring widen(const char* s) {
  std::wstring r;
  while (*s) r += static_cast<wchar_t>(*s++);
  return r;
}

// Reads an image of the installation folder in its own channel count.
unsigned char* loadDataImage(const std::wstring& rel, int& w, int& h, int& channels) {
  // Null comes back both for a file that cannot be opened and for one that cannot be decoded.
  // Otherwise the caller owns the pixels and must release them with stbi_image_free.
  FILE* f = _wfopen(getExePath(rel), L"rb");
  if (!f) return nullptr;
  unsigned char* px = stbi_load_from_file(f, &w, &h, &channels, 0);
  fclose(f);
  return px;
}

}  // namespace

_INTERFACE::_INTERFACE() {
  for (int i = 0; i < 6; i++) margs[i].number = i;
  drawState.theme = themeColors;
  drawState.uiScale = uiScale;
}

_INTERFACE::~_INTERFACE() {
  // drawState only borrows these arrays. The pointers are cleared before the memory goes, and only
  // if they still refer to this object's arrays.
  if (drawState.iconTex == iconTex) drawState.iconTex = nullptr;
  if (drawState.theme == themeColors) drawState.theme = nullptr;
  delete[] iconTex;
  delete[] previewPicture;
}

void _INTERFACE::loadCursors() {
  for (int i = 0; i < kCursorPictures; i++)
    LoadTextureForCursor(i, (std::wstring(L"/Cursors/") + kCursorFiles[i]).c_str());
  setMyCursor(static_cast<int32_t>(cursorTex[3]));
}

void _INTERFACE::loadTexture(unsigned slot, const std::wstring& rel) {
  if (!iconTex || slot >= kIconSlots) return;
  int w = 0, h = 0, n = 0;
  unsigned char* px = loadDataImage(rel, w, h, n);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // A failed load still yields a texture, one pixel in size, so the slot holds a valid name.
  if (!px) {
    MessageBoxMy(0, L"cannot load icon", L"Application", 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, n == 4 ? GL_RGBA : GL_RGB,
                 GL_UNSIGNED_BYTE, px);
    stbi_image_free(px);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  // The minifying filter reads mipmap levels, so they are built here, after the base image has
  // been uploaded.
  if (glGenerateMipmap) glGenerateMipmap(GL_TEXTURE_2D);
  iconTex[slot] = tex;
}

void _INTERFACE::loadIcons() {
  // The parentheses zero the array, so a number without an icon keeps texture name 0.
  if (!iconTex) iconTex = new uint32_t[kIconSlots]();
  drawState.iconTex = iconTex;
  for (unsigned i = 0; i < kIconSlots; i++)
    if (kIconNames[i][0]) loadTexture(i, L"/Icons/" + widen(kIconNames[i]) + L".png");
}

void _INTERFACE::createTmpTexture(bool shareA) {
  // Made when a window that shares it is first drawn: most sessions open
  // few popups, and the driver fills the whole texture when it is made.
  uint32_t& name = shareA ? sharedPanelTexA : sharedPanelTexB;
  // A nonzero name means the texture exists, so repeated calls cost nothing. The sizes below must
  // agree with those createWnd() gives to the sharing windows.
  if (name) return;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, shareA ? 4096 : 1024, shareA ? 4096 : 2048, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void _INTERFACE::init() {
  for (int i = 0; i < 6; i++) margs[i].number = i;
  loadCursors();
  loadIcons();

  // The preview picture of the layers: 64 rows of 256 RGB pixels; a missing
  // file leaves it transparent.
  if (!previewPicture) previewPicture = new uint8_t[256 * 64 * 4]();
  {
    int w = 0, h = 0, n = 0;
    unsigned char* px = loadDataImage(L"/Defaults/previewlayer.bmp", w, h, n);
    // A picture of another size or with fewer than three channels is ignored, leaving the zeroed
    // buffer. A fourth channel is skipped: with n = 4, pixel 10 is read from bytes 40..42 and its
    // alpha is written as 255.
    if (px && w == 256 && h == 64 && n >= 3) {
      for (int i = 0; i < 256 * 64; i++) {
        for (int c = 0; c < 3; c++) previewPicture[i * 4 + c] = px[i * n + c];
        previewPicture[i * 4 + 3] = 255;
      }
    }
    if (px) stbi_image_free(px);
  }

  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  // This has to be known before the windows are created, because createWnd() uses it as the
  // texture width of the kTexMaxW rows.
  maxTexSize = wideTextureWidth(largest);

  for (int id : kWndCreationOrder) createWnd(id);
  setWndsFont();

  for (int i = 0; i < windowCount; i++) {
    _wnd& w = wnd[i];
    w.z = i;
    // Controls whose index is still 0 are numbered by their position, and indices set by a
    // window's create function are kept. The sliders below use -102 as the unset mark instead, so
    // an explicit 0 survives there.
    for (size_t k = 0; k < w.buttons.size(); k++)
      if (w.buttons[k].index == 0) w.buttons[k].index = static_cast<int>(k);
    for (size_t k = 0; k < w.items.size(); k++)
      if (w.items[k].index == 0) w.items[k].index = static_cast<int>(k);
    for (size_t k = 0; k < w.checkButtons.size(); k++)
      if (w.checkButtons[k].index == 0) w.checkButtons[k].index = static_cast<int>(k);
    for (size_t k = 0; k < w.polzuns.size(); k++)
      if (w.polzuns[k].index == -102) w.polzuns[k].index = static_cast<int>(k);
    // Taken after creation, so the defaults include colours that a window's own create function
    // has chosen.
    w.defaultBodyColor = w.bodyColor;
    w.defaultInnerColor = w.innerColor;
  }
  // The sliders exist now: their hot keys.
  loadPolzunsKeys();
}

void _INTERFACE::createWnd(int id) {
  const _wndrow& r = wndRow(id);
  // A row without a kind describes no window, so its entry in wnd stays untouched. isWndVisible()
  // applies the same test.
  if (!r.kind) return;
  _wnd& w = wnd[id];
  if (r.tex == kTexA) {
    w.texW = 4096, w.texH = 4096, w.sharedTexA = 1;
  } else if (r.tex == kTexB) {
    w.texW = 1024, w.texH = 2048, w.sharedTexB = 1;
  } else {
    // Its own texture is made when it is first drawn (a hidden window
    // never is): the driver fills the whole texture when it is made.
    w.texW = r.tex == kTexMaxW ? maxTexSize : r.texW;
    w.texH = r.texH;
  }
  w.texMadeW = w.texW;
  w.id = id;
  w.sliderEditor.owner = id;
  w.w = r.w, w.h = r.h, w.minW = r.minW, w.minH = r.minH;
  w.captionH = r.captionH;
  w.popup = (r.flags & kWndP) != 0;
  w.alwaysShown = (r.flags & kWndS) != 0;
  w.movable = (r.flags & kWndM) != 0;
  w.resizable = (r.flags & kWndR) != 0;
  w.zoomable = (r.flags & kWndZ) != 0;
  // A row with zero or less keeps the window's built-in shadow size.
  if (r.shadow > 0) w.shadowSize = r.shadow;
  w.bottomShade = r.bottomShade;
  w.noCollapsedBar = r.noCollapsedBar;
  // A negative text number selects the literal caption of the row.
  if (r.captionText >= 0)
    w.caption = loc ? std::wstring(locText(r.captionText)) : std::wstring(L"Pannel");
  else
    w.caption = r.captionLiteral;
  // Popups open on demand; panels start shown until a layout places them.
  w.shown = w.popup ? 0 : 1;
  // The standard parts come first, so the row's create function runs on a panel that already has
  // them.
  if (!w.popup) w.createStandart(3);
  if (r.create) r.create(w);
}

void _INTERFACE::closeMenuWnds() {
  // While window 44 is active no menu is closed. Otherwise the listed ones are hidden, except the
  // active one.
  if (activeWnd == 44) return;
  for (int id : {7, 25, 29, 30, 31, 32, 33, 55})
    if (id != activeWnd) wnd[id].shown = 0;
}

int _INTERFACE::getMenuWndWidth(int id) {
  const _wnd& w = wnd[id];
  if (w.items.empty()) return 190;
  float widest = 0;
  for (const _cheack& c : w.items) {
    float t = getTextLengthW(c.text) + c.x + c.h + c.iconOffset + 16;
    if (widest < t) widest = t;
  }
  // Narrow menus share the width 190, and wider ones get 50 more than their longest entry. The two
  // meet at 140: 139 gives 190, 140 gives 190 and 160 gives 210.
  if (widest < 140) return 190;
  return static_cast<int>(widest + 50);
}

bool isCustomWnd(int id) { return id == 23 || id == 27 || id == 28; }

bool isWndVisible(int id) {
  if (id < 0 || id >= kWindowCount || !wndRow(id).kind) return false;
  // An enabled quick window counts as visible whatever its own flags say.
  if (fastwnd.isEnableIdw(id)) return true;
  const _wnd& w = wnd[id];
  // Hiding the panels affects neither popups nor windows marked as always shown.
  return w.shown && (w.popup || w.alwaysShown || irf->panelsShown);
}

// Limits the size in unscaled units, so a 1024 wide texture at scale 2 allows 512. The upper limit
// is applied last and wins over the minimum. Without withHeight only the upper height limit is
// skipped. The result tells whether anything changed.
bool wndSizeMinMax(_wnd& w, bool withHeight) {
  float s = Scale(w.id);
  float ow = w.w, oh = w.h;
  if (w.w < w.minW) w.w = w.minW;
  if (w.w > w.texW / s) w.w = w.texW / s;
  if (w.h < w.minH) w.h = w.minH;
  if (withHeight && w.h > w.texH / s) w.h = w.texH / s;
  return ow != w.w || oh != w.h;
}

int checkedCursorIndex(int64_t n) {
  // The range is tested in 64 bits before narrowing; otherwise 4294967297 would be cut down to 1
  // and pass as a slot.
  return n >= 0 && n < kCursorSlots ? static_cast<int>(n) : -1;
}
