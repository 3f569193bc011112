// Quick export: one command writes the picture, or each selected or visible
// layer, as a numbered JPG or PNG into the folder the settings name, under a
// name made from a template, and shows the path of the last file written as
// a fading message. The settings and their named presets live in one
// program-wide object, `fastexport`, kept in "Data/fexp.dat".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

// One component of a file-name template.
struct _fastexportcomp {
  // 0 nothing, 1 document name, 2 custom text, 3 counter, 4 counter of at
  // least 2 digits, 5 of at least 3 digits, 6 " ", 7 "_", 8 "-", 9 layer
  // name, 10 four random characters.
  int32_t type = 0;
  std::wstring text;  // the custom text of kind 2
};

// One complete set of quick-export settings.
struct _fastexportpreset {
  bool askFirst = true;    // the first export of a document opens the options window
  int32_t existsMode = 0;  // existing target: 0 overwrite, 1 ask for a name
  int32_t format = 1;      // 1 JPG, 2 PNG
  int32_t destMode = 0;    // 0 ask, 1 last save folder, 2 the document's folder, 3 `folder`
  std::wstring folder;
  _fastexportcomp comps[8];  // 0..3 whole picture, 4..7 layers
  bool showResult = true;
  _property quality{10, 10, 0, 10};  // JPG quality index
  int32_t sizeMode = 0;    // layer framing, see the renderers
  int32_t customWidth = 512;
  int32_t customHeight = 512;
  int32_t gap = 0;
  bool fitToSize = false;
  bool visibleLayers = false;  // layers: every visible one instead of the selected ones
  std::wstring presetName;

  _fastexportpreset();
  // All the settings but the name and the quality's bounds.
  bool sameSettings(const _fastexportpreset& o) const;
};

class _DOCUMENT;
class _layer;

// What quick export asks of the program above it: the picture writer and
// the options window. The program fills these at start-up; an empty entry
// does nothing (or answers as its comment says).
struct _fastexporthooks {
  bool (*savePicture)(const std::wstring& path) = nullptr;  // false when empty
  // Opens the options window in its export state.
  void (*showOptionsForExport)() = nullptr;
  // The options window: -1 hidden (also when empty), 0 shown in its
  // settings state, 1 in its export state.
  int (*optionsState)() = nullptr;
  // Closes the options window.
  void (*closeOptions)() = nullptr;
  // The text of the options window's edit field k (0..7); false when the
  // window has no such field.
  bool (*fieldText)(int k, std::wstring& out) = nullptr;
  // The settings changed wholesale (loaded): the window takes the texts of
  // the components and the numbers.
  void (*settingsChanged)() = nullptr;
  // Re-creates the current document's released working memory.
  void (*restoreDocumentMemory)() = nullptr;
};

class _fastexport : public _fastexportpreset {
 public:
  std::vector<_fastexportpreset> presets;
  bool pendingWhole = false;     // what the options window's export button exports
  std::wstring lastSaveFolder;   // set by every picture writer
  float resTimer = 0;            // age of the result message, 0..1
  bool resShow = false;
  std::wstring resText;
  float jpgQuality = 100;        // 0..100; 100 except while a quick export writes
  _fastexporthooks hooks;

  _fastexport() = default;

  // ---- Settings and presets (fast_export_settings.cpp) ----
  // "Data/fexp.dat" of the user data folder. A missing file changes nothing;
  // a damaged one is read up to the fault, the rest keeps the defaults.
  void Load();
  void Save();
  // The same on any path; Save writes through a temporary file and answers
  // whether the file was replaced.
  void loadFrom(const std::wstring& path);
  bool saveTo(const std::wstring& path) const;
  // The first preset equal to the current settings, -1 none.
  int getCurPresetId() const;
  bool isPresetEqual(int n) const;
  // The name of the first equal preset, else text 242.
  std::wstring getCurPresetName() const;
  // `folder`; an empty one first becomes the user data folder.
  std::wstring getAbsolutePath();
  std::wstring getLastsavePath() const;  // "..." when empty
  std::wstring getSourcePath() const;    // the current document's folder, "..." without a file
  int caclJpgQuality() const;
  static std::wstring getCompnameByType(int kind);

  // ---- File naming (fast_export_naming.cpp) ----
  // folder + "/" + the composed name + ".jpg" (format 1) or ".png" (2). A
  // counter continues the largest number among the folder's files of the
  // format that fit the template.
  std::wstring calcName(const std::wstring& folder, int format, bool whole);
  // The matching form of template component k (0..3): counters as "*".
  std::wstring calcSubstr(int k, bool whole);
  static std::wstring getRand4wchars();
  // The example name without folder and extension.
  std::wstring getExampleFname(bool whole);

  // ---- Layer rendering (fast_export_render.cpp) ----
  // Each writes the current layer of the current document framed by one
  // size mode; format 1 JPG, else PNG. text: "OK", "error save" or
  // "Empty layer" (modes 1 to 5).
  bool saveLayer(const wchar_t* path, int format);
  bool saveLayer_Bounds(const wchar_t* path, int format, std::wstring& text);
  bool saveLayer_Bounds_Quad(const wchar_t* path, int format, std::wstring& text);
  bool saveLayer_Custom(const wchar_t* path, int format, std::wstring& text);
  bool saveLayer_Custom_WidthOrHeight(const wchar_t* path, int format, std::wstring& text,
                                      bool widthGiven);

  // ---- The command and its message (fast_export_command.cpp) ----
  // format 0: the settings' format. allowAsk: the first export of a
  // document may open the options window instead. whole: the composited
  // picture, else layers.
  void doExport(int format, bool allowAsk, bool whole);
  // The path chosen in the save dialog with an extension added; empty when
  // cancelled or format is neither 1 nor 2.
  std::wstring exportAs(int format, bool whole);
  // Ages the result message by the frame time; once per main-loop turn.
  void calcTimer();
  void calcTimer(double frameSeconds);
  // Draws the result message; once per frame after the windows. Defined
  // with the options window (ui/panels/export_options).
  void drawShowRes();
  // Shows the options window as it was left (its settings state after any
  // close); defined with the window.
  void showSettingsWnd();
  // The options window's number field k (8 width, 9 height, 10 gap) was
  // confirmed with value.
  void onEditConfirm(int k, float value);

 private:
  // Copies the custom texts of the kind-2 components from the options window.
  void syncCustomTexts(bool whole);
  std::wstring componentText(const _fastexportcomp& c, const std::wstring& counter, bool example);
  bool writeImage(const std::wstring& path, int format, uint8_t* rgba, int w, int h);
  bool fitted(const uint8_t* content, int w, int h, int E, int F, uint8_t* out);
};

// The JPEG quality of a quality index (truncated): 40, 45, ... 98, 100.
int jpgQualityOfIndex(float index);
