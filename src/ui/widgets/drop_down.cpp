// The shared drop-down: starting a list or a name prompt, adding items, and
// answering the owner.
#include "ui/widgets/drop_down.h"

#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// Runs lists and name prompts through one shared window, so a new one replaces whatever it held.
// Opening records the owner and tag; a list is then filled item by item. The answer closes the
// window before the owner receives its message.
constexpr int kDropDownWnd = 44;

void open(int x, int y, _rgbaf colour) {
  if (!wnd) return;
  showMenuWnd(kDropDownWnd, x, y);
  _wnd& w = wnd[kDropDownWnd];
  w.bodyColor = colour;
  w.keepDirtyOnce = 1;
}

_rgbaf listColour() { return irf ? irf->themeColors[kThemeLIGHTBLACK] : _rgbaf{0.3f, 0.3f, 0.3f, 1}; }

}  // namespace

void makeListOpeners(_wnd& w, int count, int icon) {
  addPlainItems(w, count, 18);
  for (_cheack& c : w.items) c.framed = 1, c.icon = icon;
}

void openListUnder(_wnd& w, int index, int width, int tag) {
  // A negative index turns into a huge unsigned value, so this one test rejects it too.
  if (!irf || size_t(index) >= w.items.size()) return;
  const _cheack& c = w.items[size_t(index)];
  const float s = Scale(w.id);
  irf->combobox.Set(w.id, width, tag, int(w.x + s * c.x), int(w.y + s * (c.y + c.h)));
}

bool isGoodFolderName(const std::wstring& n) {
  // The two dot names mean the current and the parent folder.
  if (n.empty() || n == L"." || n == L"..") return false;
  for (wchar_t c : n)
    if (c == L'*' || c == L'\\' || c == L'/' || c < 32 || c == 127) return false;
  return true;
}

void _combobox::Set(int o, int wdt, int t, int x, int y) { Set(o, wdt, t, x, y, listColour()); }

void _combobox::Set(int o, int wdt, int t, int x, int y, _rgbaf colour) {
  owner = o, width = wdt, tag = t;
  newName = 0;
  // Old items stay in the window; count alone says how many belong to this list.
  count = 0;
  for (uint8_t& s : separators) s = 0;
  open(x, y, colour);
}

void _combobox::addItem(const std::wstring& text) { addItemIcon(text, -1, {-1, 0, 0, 1}); }

void _combobox::addItemIcon(const std::wstring& text, int icon) {
  addItemIcon(text, icon, {-1, 0, 0, 1});
}

void _combobox::addItemIcon(const std::wstring& text, int icon, _rgbaf colour) {
  // Items beyond the limit are dropped silently.
  if (!wnd || count < 0 || count >= kComboItems) return;
  auto& items = wnd[kDropDownWnd].items;
  if (items.size() < size_t(kComboItems)) items.resize(kComboItems);
  _cheack& c = items[size_t(count)];
  c.text = text;
  c.icon = icon;
  c.iconColor = colour;
  count++;
}

void _combobox::addRazdelitel() {
  // Marks the item added last, so it does nothing before the first: after three items it sets
  // separators[2].
  if (count >= 1 && count <= kComboSeparators) separators[count - 1] = 1;
}

void _combobox::SetNewfolder(int o, int x, int y, int t) { SetNewfolder(o, x, y, t, L""); }

void _combobox::SetNewfolder(int o, int x, int y, int t, const std::wstring& text) {
  tag = t;
  newName = 1;
  owner = o;
  open(x - 100, y, listColour());
  if (!wnd) return;
  _wnd& w = wnd[kDropDownWnd];
  // The field is created once and reused by later prompts.
  if (w.edits.empty()) w.edits.resize(1);
  _edit& e = w.edits[0];
  e.owner = kDropDownWnd;
  e.index = 0;
  e.text = text;
  e.startInput();
  w.dirty = 1;
}

void _combobox::answer(int r, unsigned msg) {
  result = r;
  if (!wnd || !irf) return;
  wnd[kDropDownWnd].shown = 0;
  irf->modalOpen = 0;
  // Ends typing in the name field, releasing the pointer before the owner reacts.
  if (tool == kToolEditField) {
    tool = kToolInterface;
    irf->pointerCaptured = 0;
    irf->dragIndex = -1;
  }
  if (owner < 0 || owner >= kWindowCount) return;
  _wnd& o = wnd[owner];
  irf->activeWnd = owner;
  swapArrange(o.z);
  o.dirty = 1;
  // Comes last, so a list the owner opens in reply is not closed again here.
  o.getMessage(msg);
}
