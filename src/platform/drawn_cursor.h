// The cursor the program draws itself at the pointer in every frame, on top
// of everything else, so that it scales with the interface. The system
// cursor of the main window is invisible.
#pragma once
#include <cstdint>

// One cursor picture of the installed "/Cursors/" folder and its hot spot in
// units of 1/32 of the drawn size; a cursor with drawn 0 is the hidden one.
struct _cursorpicture {
  const wchar_t* file;
  int8_t hotX, hotY;
  uint8_t drawn;
};
constexpr int kCursorPictures = 44;
// By cursor slot; slots 0, 3 and 25 show the same picture.
extern const _cursorpicture cursorPictures[kCursorPictures];

// The interface's cursor state the drawn cursor works on: the cursor
// textures by cursor number (kCursorTextureSlots of them), the flag of a
// cursor held for a drag, and the interface scale. Set by the interface;
// without it the cursor works on textures of its own at scale 1.
constexpr int kCursorTextureSlots = 50;
struct _cursorHost {
  uint32_t* textures;
  uint8_t* held;
  float scale;
};
extern _cursorHost (*cursorHostHook)();

// Decodes the installed picture name ("/Cursors/main.png") into a mipmapped
// texture in the interface's cursor slot. A picture that cannot be decoded
// is reported with "cannot load cursor" and leaves the slot a transparent
// texture.
void LoadTextureForCursor(int slot, const wchar_t* name);
void setMyCursor(int32_t texture);
// Remembers a slot for setMyCursor_after_complete.
void setMyCursor_after(int32_t slot);
// Shows the remembered slot's cursor when it lies in 0..49.
void setMyCursor_after_complete();
// Draws the current cursor at the pointer: a square of 24 x the interface
// scale, moved by the hot spot of the slot it belongs to.
void drawCursors();
// Draws the cursor picture texture at the pointer the same way.
void drawCursorTexture(uint32_t texture);
// The slot among 0..39 whose texture is texture, or -1.
int cursorSlotOf(uint32_t texture);
