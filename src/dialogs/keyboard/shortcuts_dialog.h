// The keyboard shortcuts dialog (window 21): the hot-key commands in eight
// folders, a new chord for a command by a double click, the three presets,
// a word search, and export and import of the active preset as a
// ".cvnkbd" file. The hot-key table and its presets belong to the keyboard
// above; the dialog reaches them through `links`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class _wnd;

void createObj_DefineKeys(_wnd& w);
void drawObjects_DefineKeys(_wnd& w);
void getMessage_DefineKeys(_wnd& w, unsigned msg);

namespace shortcuts {

constexpr int kEntries = 175;  // hot-key entries listed
constexpr int kFolders = 8;
enum : int { kButtonExport = 0, kButtonImport = 1, kButtonSearch = 2 };

struct _shortcutslinks {
  void (*savePreset)() = nullptr;        // the current chords into the active preset file
  bool (*loadPreset)() = nullptr;        // the active preset file into the chords
  std::wstring (*presetPath)() = nullptr;  // the active preset file
  void (*setSearching)(bool on) = nullptr;
  bool (*searching)() = nullptr;
};
extern _shortcutslinks links;

// The File menu's item: centred in the main window at y 30.
void open();
// The definition that Escape ended keeps the dialog open until the key is up.
void keepOpen();
// The dialog is being kept open until the key that ended a definition is up.
bool keptOpen();
// The search field's text.
const wchar_t* searchText();
// Switches to preset p (0..2): the current chords are saved to the active
// preset first.
void choosePreset(int p);

// A preset file's bytes are whole and ours: a count of 1..kEntries, exactly
// that many records of four key bytes, each a key index below keyCount or
// the no-key byte. False with the reason in why otherwise.
bool validPresetBytes(const std::vector<uint8_t>& bytes, int keyCount, std::wstring& why);
// The name export writes for a chosen name: ".cvnkbd" appended unless the
// name already ends in it.
std::wstring exportName(const std::wstring& chosen);
// Export: saves the chords into the active preset and copies that file to
// the chosen name (with its extension). False when nothing was written.
bool exportTo(const std::wstring& chosen);
// Import: reads file, refuses one that is not a whole preset (a message
// says why and the active preset stays), else writes it over the active
// preset through a temporary file and reads it.
bool importFrom(const std::wstring& file);

}  // namespace shortcuts
