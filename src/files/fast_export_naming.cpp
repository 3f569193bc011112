// Quick-export file names: the template's components, the counter that
// continues the numbering of the folder's files, and the example name.
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <random>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/fast_export.h"
#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/user_folders.h"

namespace {

constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567899";

bool isCounter(int type) { return type >= 3 && type <= 5; }

const _DOCUMENT* currentDocument() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

std::wstring documentName() {
  const _DOCUMENT* d = currentDocument();
  if (!d) return L"Untitled";
  const std::wstring& n = d->name;
  if (n.size() >= 4 && n[n.size() - 4] == L'.') return deleteExtensionFromPath(n);
  return n;
}

std::wstring layerName() {
  const _DOCUMENT* d = currentDocument();
  if (!d || d->currentLayer < 0 || d->currentLayer >= kLayerSlots) return std::wstring();
  std::wstring n = d->layers[d->currentLayer].name;
  std::replace(n.begin(), n.end(), L'/', L'_');
  return n;
}

// The counter written with the width of its kind; wider numbers in full.
std::wstring counterText(int type, int value) {
  std::wstring s = std::to_wstring(value);
  const size_t width = type == 5 ? 3 : type == 4 ? 2 : 1;
  if (s.size() < width) s.insert(0, width - s.size(), L'0');
  return s;
}

// The folder's entries that contain the extension, without their folder.
std::vector<std::wstring> entriesOf(const std::wstring& folder, int format) {
  const std::wstring pattern = folder + (format == 1 ? L"/*.jpg" : L"/*.png");
  const int32_t n = countupFilesInFolder(pattern);
  if (n <= 0) return {};
  std::vector<std::wstring> names(static_cast<size_t>(n));
  _filelist list{names.data()};
  names.resize(size_t(std::max(0, createFileList(pattern, &list, n))));
  return names;
}

bool allDigits(std::wstring_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The number a stem carries when it fits the template: pieces of fixed text
// must match exactly, each counter matches one or more digits. A template
// whose counters sit next to each other cannot be split unambiguously; the
// split that gives the earlier counters their shortest form is taken.
bool matchStem(const std::vector<std::wstring>& fixed, const std::vector<bool>& counter,
               std::wstring_view stem, size_t k, int lastValue, int& value) {
  if (k == fixed.size()) {
    if (!stem.empty()) return false;
    value = lastValue;
    return true;
  }
  if (!counter[k]) {
    if (stem.substr(0, fixed[k].size()) != fixed[k]) return false;
    return matchStem(fixed, counter, stem.substr(fixed[k].size()), k + 1, lastValue, value);
  }
  size_t digits = 0;
  while (digits < stem.size() && stem[digits] >= L'0' && stem[digits] <= L'9') ++digits;
  for (size_t len = 1; len <= digits; ++len) {
    const std::wstring_view piece = stem.substr(0, len);
    if (!allDigits(piece)) break;
    // Counters beyond the range of an int are no numbers of ours.
    const int v = piece.size() > 9 ? -1 : int(_wtoi(piece));
    if (v < 0) continue;
    if (matchStem(fixed, counter, stem.substr(len), k + 1, v, value)) return true;
  }
  return false;
}

}  // namespace

std::wstring _fastexport::getRand4wchars() {
  std::wstring alphabet = kAlphabet;
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
  std::mt19937 shuffle(seed);
  std::shuffle(alphabet.begin(), alphabet.end(), shuffle);
  std::wstring out;
  for (int i = 0; i < 4; ++i) out += alphabet[size_t(std::rand() % 61)];
  return out;
}

void _fastexport::syncCustomTexts(bool whole) {
  if (!hooks.fieldText) return;
  const int first = whole ? 0 : 4;
  for (int k = first; k < first + 4; ++k) {
    if (comps[k].type != 2) continue;
    std::wstring t;
    if (hooks.fieldText(k, t)) comps[k].text = t;
  }
}

std::wstring _fastexport::componentText(const _fastexportcomp& c, const std::wstring& counter,
                                        bool example) {
  switch (c.type) {
    case 1: return documentName();
    case 2: return c.text;
    case 3: case 4: case 5: return counter;
    case 6: return L" ";
    case 7: return L"_";
    case 8: return L"-";
    case 9: return layerName();
    case 10: return example ? std::wstring() : getRand4wchars();
    default: return std::wstring();
  }
}

std::wstring _fastexport::calcSubstr(int k, bool whole) {
  if (k < 0 || k > 3) return std::wstring();
  syncCustomTexts(whole);
  const _fastexportcomp& c = comps[whole ? k : k + 4];
  if (isCounter(c.type)) return std::wstring(size_t(c.type - 2), L'*');
  return componentText(c, std::wstring(), false);
}

std::wstring _fastexport::calcName(const std::wstring& folderIn, int format, bool whole) {
  std::wstring folder = folderIn;
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  syncCustomTexts(whole);
  const _fastexportcomp* t = comps + (whole ? 0 : 4);

  int maximum = 0;
  const bool hasCounter = std::any_of(t, t + 4, [](const _fastexportcomp& c) { return isCounter(c.type); });
  for (const std::wstring& entry : entriesOf(folder, format)) {
    const std::wstring stem = deleteExtensionFromPath(entry);
    // Fixed pieces are drawn anew for every entry, as random characters
    // never match twice.
    std::vector<std::wstring> fixed(4);
    std::vector<bool> counter(4);
    for (int k = 0; k < 4; ++k) {
      counter[size_t(k)] = isCounter(t[k].type);
      if (!counter[size_t(k)]) fixed[size_t(k)] = componentText(t[k], std::wstring(), false);
    }
    int value = 0;
    if (matchStem(fixed, counter, stem, 0, 0, value) && hasCounter) maximum = std::max(maximum, value);
  }
  const int next = maximum < 2147483647 ? maximum + 1 : maximum;

  std::wstring name;
  for (int k = 0; k < 4; ++k)
    name += componentText(t[k], isCounter(t[k].type) ? counterText(t[k].type, next) : std::wstring(), false);
  std::wstring path = folder + L"/" + name;
  if (format == 1) path += L".jpg";
  else if (format == 2) path += L".png";
  return path;
}

std::wstring _fastexport::getExampleFname(bool whole) {
  syncCustomTexts(whole);
  const _fastexportcomp* t = comps + (whole ? 0 : 4);
  std::wstring name;
  for (int k = 0; k < 4; ++k)
    name += componentText(t[k], isCounter(t[k].type) ? counterText(t[k].type, 1) : std::wstring(), true);
  return name;
}
