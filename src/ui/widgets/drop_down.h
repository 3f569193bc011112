// The one drop-down of the program: a panel that wants a choice starts a list
// with `Set` and adds items; one that wants a name starts a prompt with
// `SetNewfolder`. Both open window 44, which answers the owner with
// kMsgComboChosen (a list) or kMsgComboNamed (a prompt); the owner reads
// `result` (the item, 0 for an accepted name, -1 cancelled) and `tag` here,
// and the name from window 44's edit field.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/types.h"

constexpr int kComboItems = 50;       // the rows of window 44
constexpr int kComboSeparators = 150;

class _combobox {
 public:
  int32_t count = 0;
  int32_t owner = -1;
  uint8_t separators[kComboSeparators] = {};
  int32_t newName = 0;  // 0 a list, 1 a name prompt
  int32_t tag = 0;
  int32_t result = -1;
  int32_t width = 150;

  void Set(int owner, int width, int tag, int x, int y);
  void Set(int owner, int width, int tag, int x, int y, _rgbaf colour);
  // Items past the 50 rows are ignored.
  void addItem(const std::wstring& text);
  void addItemIcon(const std::wstring& text, int icon);
  void addItemIcon(const std::wstring& text, int icon, _rgbaf colour);
  // A separator after the last item added; nothing before the first.
  void addRazdelitel();
  void SetNewfolder(int owner, int x, int y, int tag);
  void SetNewfolder(int owner, int x, int y, int tag, const std::wstring& text);
  // Window 44 answers the owner: stores the result, hides itself, raises
  // the owner and sends it msg.
  void answer(int result, unsigned msg);
};

class _wnd;

// Gives the window `count` items that open lists: framed, 18 high, not
// checkable, with the list arrow (icon 107) or another icon.
void makeListOpeners(_wnd& w, int count, int icon = 107);
// Starts a list (`_combobox::Set`) that opens under item `index` of the
// window, at the window's scale.
void openListUnder(_wnd& w, int index, int width, int tag);

// A name the prompt accepts: not empty, no "*", "\" or "/", not "." or
// "..", no control characters.
bool isGoodFolderName(const std::wstring& name);
