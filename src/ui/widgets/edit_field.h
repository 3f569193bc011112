// The single-line text and number field. It is idle or takes text: text
// input is `tool` kToolEditField with the interface's `dragIndex` holding the
// field's `index`, and only that field reacts to keys and characters.
// Starting input keeps the text as `savedText`; confirming hands a changed
// text to the owner window's apply step, Escape restores `savedText` and
// applies nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

class _edit;

// What an owner window does with a confirmed, changed text of its field.
using _editapplyfn = void (*)(_edit& field);
// Sets the apply step of window's fields; an owner that has none keeps the
// text only.
void setEditApply(int window, _editapplyfn fn);

// A text that becomes a file name: refuses an empty text, "/", "\", "..", a
// leading ".", control characters and more than 255 characters.
bool isSafeFileName(const std::wstring& text);

class _edit {
 public:
  float w = 1, h = 1, x = 0, y = -10000;
  int32_t owner = 0;
  int32_t index = 0;         // in the owner's edit array; -55 the slider-value editor
  _rgbaf frameColor;
  uint8_t numeric = 0;
  float maxValue = 100, minValue = 0;
  float number = 0;          // after the last confirmation
  uint8_t integer = 0;       // whole numbers instead of two decimals
  float scroll = 0;
  int32_t caret = 0;
  uint8_t caretShown = 0;
  int32_t selStart = 0, selEnd = 0;
  int32_t anchor = 0;
  std::wstring text;
  std::wstring savedText;
  const std::wstring* label = nullptr;
  int32_t labelX = 0;
  int32_t param = -1;        // the slider-value editor's parameter

  _edit();
  // Copied, moved and destroyed out of line (edit_field.cpp), as the buttons are.
  _edit(const _edit&);
  _edit(_edit&&) noexcept;
  _edit& operator=(const _edit&);
  _edit& operator=(_edit&&) noexcept;
  ~_edit();
  void getMessage(unsigned msg);
  void draw();
  // This field takes text now.
  bool active() const;
  // Starts text input with the whole text selected.
  void startInput();
  // Ends text input: the owner applies a changed text; Escape or an empty
  // text takes `savedText` back.
  void confirm();
  int getPosByCoords() const;
  void getSpaceIndex(bool right);
  // Erases the selection; the caret goes to its start.
  void eraseSelection();
  // Inserts c at the caret as typing does (a numeric field takes only digits,
  // "-" and ".").
  void typeChar(wchar_t c);
  // One key of the field's key handling, by key index.
  void key(int keyIndex);
  // Tab in the new-document and size windows: this field is confirmed and
  // the next field of the window takes the text (with Shift the one before;
  // the fields wrap round).
  void tabToNext();
};

// Whether Tab moves between the fields of the window, instead of typing.
bool tabMovesBetweenFields(int window);

// Whether the message is the Return key, with which a field taking text is
// confirmed.
bool isReturnKey(unsigned msg);

// One message to each field of a window in turn. When Tab hands the text
// from one field to another, the round ends there: the field that now takes
// the text does not see the Tab too.
void fieldsGetMessage(std::vector<_edit>& fields, unsigned msg);

// The value editor of a panel's sliders: an edit field that hands its text
// to the slider of its parameter.
class _editpolz : public _edit {
 public:
  _editpolz();
  // Starts typing into the owner window's slider of param (the window's
  // first slider when none has it).
  void start(int param);
  // Writes the typed number to the slider; an empty text changes nothing.
  void confirmValue();
  // Draws the editor while it takes text.
  void drawactive();
};

// The interface's own text clipboard.
class _editcopypaste {
 public:
  std::wstring text;
  uint8_t hasText = 0;
  uint8_t fromNumeric = 0;

  void copy(_edit* e);
  void cut(_edit* e);
  void paste(_edit* e);
};
extern _editcopypaste editClipboard;
