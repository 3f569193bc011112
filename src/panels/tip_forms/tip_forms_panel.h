// The tip forms popup (window 12): the form library, the form packs and
// the slots of the current pack, the pack edits, using a form or a pack;
// and the centre-offset popup (window 51) it opens: the handle that moves
// the form's centre, the mirrors and the turns.
#pragma once

class _wnd;
struct _pack;
struct _formsdvig;
class _brush;

void createObj_Brforms(_wnd& w);
void drawObjects_Brforms(_wnd& w);
void getMessage_Brforms(_wnd& w, unsigned msg);
void createObj_Centersdvig(_wnd& w);
void drawObjects_Centersdvig(_wnd& w);
void getMessage_Centersdvig(_wnd& w, unsigned msg);

namespace tipforms {

constexpr int kMaxPackForms = 59;
constexpr float kOffsetSide = 250;  // window 51's drawing area, centre at 125, 125

// The selected slot of pack p (0-based), kept by the panel.
int& selectedSlot(int p);
// Removes the selected slot; a pack of one form keeps it. The selection
// moves to the new last slot when it was the last.
bool removeSlot(_pack& pack, int& selected);
// Inserts form after the selected slot; a pack of 59 forms takes no more.
bool insertAfter(_pack& pack, int selected, int form);
// The brush takes form f alone (no pack).
void useForm(_brush& b, int f);
// The brush takes pack p: its forms by name, bristles off, the size limit
// of the preferences; with no source on control 12 the pack is stepped in
// order and the control shows icon 40.
void usePack(_brush& b, int p);

// The handle of window 51 from the offset, and the offset from the handle.
void placeHandle(_formsdvig& f);
void takeHandle(_formsdvig& f);
// A dragged handle coordinate kept 10 units inside the drawing area.
float clampHandle(float v);

// Opens window 12 at (x, y) for the current brush: its forms and textures
// decoded first, its form chosen and centred in the library list, and pack
// 0 holding the brush's own form list.
void open(int x, int y);

// Whether the colour-form row shows: the chosen form or a form of the
// current pack has colours.
bool colourFormsShown();

// The imports and deletes the forms menu runs, connected at start-up.
struct _formimports {
  bool (*importForm)(bool rgba) = nullptr;
  bool (*importAbr)(bool fromFormPanel) = nullptr;
  bool (*deleteForm)() = nullptr;        // the chosen form, after listing its users
  bool (*deleteFormFolder)() = nullptr;  // the folder in use, never the last
};
extern _formimports imports;

}  // namespace tipforms
