/*
 * Keeps one texture per cursor slot and draws the current one as a blended quad at the pointer.
 * The current cursor is held in globcursor as a texture name, not a slot, so drawing searches the
 * slots for that name to find its hot spot. A slot has to be loaded, with a GL context current,
 * before its texture can be chosen. Textures, held flag and scale come from cursorHost on every
 * use, so loading and drawing must see the same host.
 */
#include "platform/drawn_cursor.h"

#include <GL/glew.h>

#include <cstdio>

#include "foundation/resample.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "platform/x11_window.h"
#include "stb_image.h"

// The index is the cursor slot, so the order is fixed: drawCursors relies on slot 3 being the
// hidden cursor, and hot spots are looked up by the same index.
const _cursorpicture cursorPictures[kCursorPictures] = {
    {L"/Cursors/main.png", 1, 0, 1},
    {L"/Cursors/hand.png", 9, 0, 1},
    {L"/Cursors/resize_ltrb.png", 10, 10, 1},
    {L"/Cursors/main.png", 0, 0, 0},
    {L"/Cursors/wnd_zoom.png", 16, 16, 1},
    {L"/Cursors/resize_lr.png", 13, 5, 1},
    {L"/Cursors/resize_tb.png", 5, 13, 1},
    {L"/Cursors/color_picker.png", 0, 32, 1},
    {L"/Cursors/layer_move.png", 0, 0, 1},
    {L"/Cursors/fill.png", 7, 25, 1},
    {L"/Cursors/wizard.png", 11, 11, 1},
    {L"/Cursors/wizardplus.png", 11, 11, 1},
    {L"/Cursors/wizardminus.png", 11, 11, 1},
    {L"/Cursors/resize_lbrt.png", 10, 10, 1},
    {L"/Cursors/rotation.png", 15, 15, 1},
    {L"/Cursors/select_rect.png", 8, 8, 1},
    {L"/Cursors/select_rect_minus.png", 8, 8, 1},
    {L"/Cursors/select_rect_plus.png", 8, 8, 1},
    {L"/Cursors/select_lasso.png", 7, 22, 1},
    {L"/Cursors/select_lasso_minus.png", 7, 22, 1},
    {L"/Cursors/select_lasso_plus.png", 7, 22, 1},
    {L"/Cursors/color_picker2.png", 0, 32, 1},
    {L"/Cursors/zoom.png", 8, 8, 1},
    {L"/Cursors/disable.png", 0, 0, 1},
    {L"/Cursors/scissors.png", 0, 0, 1},
    {L"/Cursors/main.png", 0, 0, 1},
    {L"/Cursors/select_lassop.png", 7, 22, 1},
    {L"/Cursors/select_lassop_minus.png", 7, 22, 1},
    {L"/Cursors/select_lassop_plus.png", 7, 22, 1},
    {L"/Cursors/select_lassop_end.png", 7, 22, 1},
    {L"/Cursors/wndfill.png", 0, 0, 1},
    {L"/Cursors/duplicate.png", 0, 0, 1},
    {L"/Cursors/beam.png", 10, 10, 1},
    {L"/Cursors/select_move.png", 0, 0, 1},
    {L"/Cursors/text.png", 10, 16, 1},
    {L"/Cursors/scroller.png", 0, 0, 1},
    {L"/Cursors/select_lasso_mult.png", 7, 22, 1},
    {L"/Cursors/select_lassop_mult.png", 7, 22, 1},
    {L"/Cursors/select_rect_mult.png", 8, 8, 1},
    {L"/Cursors/wizardmult.png", 11, 11, 1},
    {L"/Cursors/aid_handle.png", 16, 16, 1},
    {L"/Cursors/aid_turn.png", 16, 19, 1},
    {L"/Cursors/quick_ruler.png", 8, 8, 1},
    {L"/Cursors/state_selector.png", 1, 1, 1},
};

_cursorHost (*cursorHostHook)() = nullptr;

namespace {

// The fallback arrays are static because callers keep the returned pointers and expect loaded
// textures to persist between calls.
_cursorHost cursorHost() {
  if (cursorHostHook) return cursorHostHook();
  static uint32_t textures[kCursorTextureSlots] = {};
  static uint8_t held = 0;
  return {textures, &held, 1};
}

}  // namespace

// The slot indexes the texture array unchecked, so it must lie in 0..49.
void LoadTextureForCursor(int slot, const wchar_t* name) {
  appPathExe(name);
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = nullptr;
  if (FILE* f = _wfopen(strPath, L"rb")) {
    // The final 0 keeps the picture's own channel count, which the upload format below is chosen
    // from.
    pixels = stbi_load_from_file(f, &w, &h, &channels, 0);
    std::fclose(f);
  }
  if (!pixels) MessageBoxW(0, L"cannot load cursor", L"Application", 0);
  uint32_t* textures = cursorHost().textures;
  glGenTextures(1, &textures[slot]);
  glBindTexture(GL_TEXTURE_2D, textures[slot]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  setBias();
  if (pixels) {
    // The upload reads as many bytes per pixel as the picture has: a grey
    // picture read as RGB would be read past its end.
    const GLenum format = channels == 4   ? GL_RGBA
                          : channels == 3 ? GL_RGB
                          : channels == 2 ? GL_LUMINANCE_ALPHA
                                          : GL_LUMINANCE;
    // Decoded rows are packed without padding. At the default alignment of 4, an RGB row 25 pixels
    // wide would be read as 76 bytes instead of 75, skewing the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    stbi_image_free(pixels);
  } else {
    // Nothing was decoded: the slot shows nothing rather than stale memory.
    const unsigned char clear[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
  }
  // The minifying filter reads mipmaps, so without these levels the texture would be incomplete;
  // the 1 x 1 substitute passes through here too.
  glGenerateMipmap(GL_TEXTURE_2D);
}

void setMyCursor(int32_t texture) {
  globcursor = texture;
  MacSetMyCursor(texture);
}

void setMyCursor_after(int32_t slot) { toolcursor_after = slot; }

// The held flag is cleared even when the remembered slot is out of range, as with -1; the cursor
// then stays as it was. The slot is not forgotten, so a second call applies it again.
void setMyCursor_after_complete() {
  const _cursorHost host = cursorHost();
  *host.held = 0;
  if (toolcursor_after >= 0 && toolcursor_after < kCursorTextureSlots) {
    globcursor = int32_t(host.textures[toolcursor_after]);
    MacSetMyCursor(globcursor);
  }
}

int cursorSlotOf(uint32_t texture) {
  const uint32_t* textures = cursorHost().textures;
  for (int i = 0; i < kCursorPictures; ++i)
    if (textures[i] == texture) return i;
  return -1;
}

void drawCursors() {
  // Slots 0 and 25 load the same picture but own separate textures, so they are still drawn.
  if (uint32_t(globcursor) == cursorHost().textures[3]) return;
  drawCursorTexture(uint32_t(globcursor));
}

void drawCursorTexture(uint32_t texture) {
  const float size = 24 * cursorHost().scale;
  // Hot spots count in 32nds of the drawn size: at scale 2 the size is 48 and a unit 1.5, so a hot
  // spot of 16, 16 moves the quad by 24, its exact middle.
  const float unit = size / 32;
  float x = mousex, y = mousey;
  const int slot = cursorSlotOf(texture);
  if (slot >= 0) {
    x -= cursorPictures[slot].hotX * unit;
    y -= cursorPictures[slot].hotY * unit;
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  // Alpha writes are masked so that the blended quad leaves the target's alpha untouched; the mask
  // is opened again after drawing because it is context-wide state.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(x, y);
  glTexCoord2f(1, 0);
  glVertex2f(x + size, y);
  glTexCoord2f(1, 1);
  glVertex2f(x + size, y + size);
  glTexCoord2f(0, 1);
  glVertex2f(x, y + size);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
