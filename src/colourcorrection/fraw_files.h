// The files of colour correction beside the lookup-table cache: presets in
// "Colors/Presets/", colour masks in "Colors/Cmask/", both named
// NNN_<caption>_<random>.dat, and their bundles (".cvncc" presets,
// ".cvnccm" masks): int32 142, then per element its file name without the
// NNN_ prefix, an int32 byte count and the bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kColourPresetVersion = 172;
constexpr int32_t kColourBundleVersion = 142;

namespace ccfiles {

// "001" for 1, "010" for 10, "100" for 100.
std::wstring numberText(int n);
// A caption, mask name or element name that can stand in a file name: not
// empty, no "/", "\", "..", control characters, not starting with ".".
bool safeName(const std::wstring& name);
// The user's folders, ending in "/"; empty when the user data folder is unknown.
std::wstring presetsFolder();
std::wstring masksFolder();
// The ".dat" files of a folder (names only) in file-name order.
std::vector<std::wstring> datFiles(const std::wstring& folder);
// folder + NNN (from the ".dat" count + 1) + "_" + caption + "_" + random ".dat".
std::wstring newFilePath(const std::wstring& folder, const std::wstring& caption);
// The whole file, at most limit bytes; false when it cannot be read or is larger.
bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& out, size_t limit);
// The export name: kept when its sixth character from the end is "." (a
// five-letter extension), else ext appended.
std::wstring bundleName(const std::wstring& name, const std::wstring& ext);
// A bundle of named elements (names without the NNN_ prefix).
struct _bundleelement {
  std::wstring name;
  std::vector<uint8_t> bytes;
};
std::vector<uint8_t> bundleBytes(const std::vector<_bundleelement>& elements);
// Writes every ".dat" file of folder into a bundle at target (through a
// temporary file); false with the reason.
bool exportBundle(const std::wstring& folder, const std::wstring& target, std::wstring* error);
// Checks the whole bundle, then (with replace, after emptying the folder)
// writes its elements numbered after the folder's ".dat" files. Nothing is
// written when any element is damaged; false with the reason.
bool importBundle(const std::wstring& bundle, const std::wstring& folder, bool replace, std::wstring* error);

}  // namespace ccfiles

// The program's commands (messages in message boxes). With an empty path
// the export and import of mode 1 ask through the file choosers.
void exportFrawPresets(const std::wstring& path = L"");
// Mode 1 adds the presets of a chosen bundle; mode 0 replaces the presets
// by the installed defaults; other modes add the installed defaults.
void importFrawPresets(int mode, const std::wstring& path = L"");
// Fills "Colors/Cmask/" from the installed default masks; mode 0 replaces.
void importColormaskrecPresets(int mode);
