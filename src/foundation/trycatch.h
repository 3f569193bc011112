// The breadcrumb trail and crash log `mtry`.
//
// Instrumented functions push their unqualified name on entry
// (`mtry.addToStr("name")`) and pop it on every normal return
// (`mtry.popBack()`), most simply through a `_trail` guard; an exception
// skips the pop, so a catch-all block that calls `mtry.myCatch("label")`
// finds the path to the failure still on the trail. Only the main thread
// touches the trail.
#pragma once
#include <exception>
#include <string>
#include <type_traits>

#include "foundation/foundation_globals.h"

class _trycatch {
 public:
  int errorCount = 0;     // counted errors; more than 10 end the program
  int criticalCount = 0;  // any critical error ends the program
  int totalCount = 0;     // every error; more than 100 end the program
  // A header line ("start", "\nMAIN:", "\n Idle:"), then one line per
  // function entered and not left, with labels and values appended.
  std::string trail = "start";

  // Appends a newline and the name.
  void addToStr(const char* name);
  // Removes the last line with the newline that begins it; never removes the
  // trail's first character.
  void popBack();
  // Appends a space and the text to the current line.
  void addToStrLabel(const char* text);
  // [newline] space name=value ("%d" / "%f").
  void addToStrInt(const char* name, int value, bool newLine);
  void addToStrFloat(const char* name, float value, bool newLine);
  // Appends the state dump to the trail.
  void addInfo();
  // addInfo, then writes the trail to "Logs/<local time>.txt" in the user
  // data folder, at most one file per second. Never throws.
  void saveLogToFile();
  // The error handler of the catch-all blocks: counts, prints and logs the
  // error, repairs what the label names, and runs the emergency exit once
  // errors pile up or a critical one occurred.
  void myCatch(const char* label);
  // Offers to save every modified document, saves the workspace and ends the
  // process with status 0.
  void emergencyExit();
};

// Names the enclosing function on the trail of `mtry` for as long as it
// runs: pushes the name on construction and pops it when the scope is left
// normally. While an exception unwinds the scope the line stays, so the
// catch-all that logs the error still shows where the exception came from.
class _trail {
 public:
  // Inline, so that a name given as a literal costs no length count: the
  // guard sits on per-dab paths.
  explicit _trail(const char* name) : name_(name), unwinding(std::uncaught_exceptions()) { push(name); }
  ~_trail() {
    if (std::uncaught_exceptions() <= unwinding) pop(name_);
  }
  _trail(const _trail&) = delete;
  _trail& operator=(const _trail&) = delete;

  // Runs body() with the name on the trail, as a guard over its scope would
  // leave it, for the hottest paths: an exception out of body skips the pop
  // by itself, so no exception count is asked for, on entry or on leaving.
  template <class F>
  static decltype(auto) around(const char* name, F&& body) {
    push(name);
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      pop(name);
    } else {
      decltype(auto) r = body();
      pop(name);
      return r;
    }
  }

 private:
  static void push(const char* name) {
    mtry.trail += '\n';
    mtry.trail += name;
  }
  // popBack, without its search when the last line is still the name alone.
  static void pop(const char* name) {
    std::string& t = mtry.trail;
    const size_t n = std::char_traits<char>::length(name);
    const bool plain = !std::char_traits<char>::find(name, n, '\n');
    if (plain && t.size() > n + 1 && t[t.size() - n - 1] == '\n' && t.compare(t.size() - n, n, name) == 0) {
      t.resize(t.size() - n - 1);
      return;
    }
    mtry.popBack();
  }
  const char* name_;
  int unwinding;  // exceptions already in flight when the scope began
};

// The folder crash logs are written to, for messages that send the user
// there: the user data folder followed by "Logs/".
std::wstring crashLogFolder();

// What became of a document the emergency exit was asked to save.
enum class _rescue : int {
  saved,      // written where the user chose
  elsewhere,  // no file was chosen: written under a free name in the documents folder
  failed,     // nothing was written
};

// Work of other subsystems that the error handler takes part in. Each owner
// fills its slot when it exists; an empty slot is skipped. The slots are
// constant-initialised, so an owner may fill them during static set-up.
struct _trycatchslots {
  // The five groups of the state dump, in dump order: (1) pointer, window,
  // current brush and tools; (2) the interface state; (3) the current brush;
  // (4) the current document; (5) the stroke engine. Each appends its values
  // with `addToStrInt(key, value, true)`.
  void (*dumpGroup[5])(_trycatch& t) = {};
  // "drawWnds": clears the redraw flag of all 80 windows.
  void (*repairDrawWnds)() = nullptr;
  // "layerToData": clears the current document's re-upload flag.
  void (*repairLayerToData)() = nullptr;
  // "startDraw": the stroke reset (stroke buffer, both stroke engines idle,
  // stroke-in-progress flag cleared, changed-area boxes emptied).
  void (*repairStartDraw)() = nullptr;
  // Emergency exit: waits until a running background save has written its file.
  void (*waitForSaving)() = nullptr;
  // Emergency exit: offers to save each open document with unsaved changes,
  // saving the accepted ones through `saveAsFile`.
  void (*saveModifiedDocuments)() = nullptr;
  // Emergency exit: asks for a file name and saves the current document
  // there; when no file is chosen, saves it in the documents folder instead.
  // Sets written to the file written.
  _rescue (*saveAsFile)(std::wstring& written) = nullptr;
  // Emergency exit: saves the workspace.
  void (*saveWorkSpace)() = nullptr;
  // Emergency exit: ends the process; empty: std::exit. Tests replace it.
  void (*exitProcess)(int status) = nullptr;
};
extern constinit _trycatchslots mtryslots;
