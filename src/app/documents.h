// The open documents side by side: switching the current one (only it keeps
// its canvas textures), making a new one, closing one with the question
// about unsaved work, and closing them all at the program's close request.
#pragma once
#include <cstdint>
#include <string>

// ---- Switching (document_switching.cpp) ----
// Makes document `to` current, releasing the canvas side of `from`.
void changeDoc(int from, int to);
// The buffers and canvas textures the current document needs when it
// becomes current again; what is missing is rebuilt.
void changeDocMem();
void switchToNextDocument();
void switchToPreviousDocument();
// The slot the next (or previous) command goes to from `current`; -1 when
// no other user document is open.
int nextDocumentSlot(int current, bool next);
// A document of the default preset in the first free slot, made current;
// false (nothing changed) when all nine slots are taken.
bool newDocumentFromDefaults();
// A document of the given size and name in the first free slot, made current
// and shown whole; false (nothing changed) when all nine slots are taken or
// it could not be made.
bool newDocumentOfSize(int width, int height, const std::wstring& name);

// ---- Closing (document_closing.cpp) ----
// Closes the document in slot `index`; with `ask` a changed document asks
// first and closes only as the answer says.
void closeDoc(int index, bool ask);
// Saves the document in slot `index` for closing it; true only when the
// file was written (the document then holds no unsaved changes).
bool saveDocumentForClosing(int index);

// The pending question of the yes/no/cancel box.
class _mydialogbox {
 public:
  int32_t kind = 0;  // 0 save before closing
  std::wstring message;
  int32_t docIndex = 0;
  int32_t buttons = 2;
  uint8_t open = 0;  // a question waits for its answer

  // Shows the question and hands its answer to takeResult.
  void Set(const wchar_t* text, int kind, int buttons);
  // answer 0 yes (save), 1 no, 2 cancel; returns kind.
  int takeResult(int answer);
};
extern _mydialogbox mydialogbox;

// Closing every document, one every third turn of the main loop, then
// ending the program.
class _closealldocs {
 public:
  float ticks = 0;
  uint8_t active = 0;

  void start();
  void calculate();
};
extern _closealldocs closealldocs;

// 0 while closing all: a document made to replace the last closed one
// starts no automatic recording.
extern uint8_t replacementRecording;

// "1d 1h 1m 1s " style text of a duration in seconds.
std::wstring getWstringFromTimer(double seconds);
