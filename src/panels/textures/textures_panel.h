// The textures popup (window 14): the texture library with its folders for
// one of four purposes (its mode: 0 the brush's texture or texture pack,
// 1 the document's paper, 2 the fill texture, 3 the new document's paper),
// and in mode 0 the brush's texture pack.
#pragma once
#include <string>

class _wnd;
struct _texselfpack;

void createObj_Textures(_wnd& w);
void drawObjects_Textures(_wnd& w);
void getMessage_Textures(_wnd& w, unsigned msg);

namespace texturespanel {

constexpr int kPackSlots = 50;

// Inserts name after the current entry and makes it current; a pack of 50
// names takes no more.
bool addToPack(_texselfpack& pack, const std::wstring& name);
// Removes the current entry of a pack of two or more; removing the last
// makes the new last current.
bool removeFromPack(_texselfpack& pack);
// Confirms the chosen texture for the window's mode; escape in mode 0
// keeps the kind of texture the brush uses.
void confirm(_wnd& w, bool escape);

// Shows the popup at (x, y) on the screen in mode, with entry current
// chosen and scrolled to the list's middle.
void open(int mode, int current, int x, int y);

// The import and the deletes the texture menu runs, connected at start-up:
// the chosen texture after listing its users, and the folder in use.
extern bool (*importTexture)(bool keepColour);
extern bool (*deleteTexture)();
extern bool (*deleteTextureFolder)();

}  // namespace texturespanel
