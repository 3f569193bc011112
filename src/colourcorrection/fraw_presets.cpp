// Presets and colour-mask files of colour correction, their lists and
// their bundles. Every file is read whole and checked before anything
// changes; every file is written through a temporary file beside it.
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "colourcorrection/fraw.h"
#include "colourcorrection/fraw_files.h"
#include "colourcorrection/record_io.h"
#include "foundation/strings.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

using ccrec::fail;

namespace {

// Turns the correction's settings and colour masks into binary files and back, lists what the two
// user folders hold, and packs a folder into one bundle or unpacks it. presetBytes and readPreset
// are a matched pair: the order of the fields is the format, so a change to one needs the same
// change in the other. Saved files get their names from newFilePath, whose number prefix sets
// their place in the sorted lists. Loading goes through the list: createPresetsList records the
// paths, curPreset picks one, and loadPreset reads it and raises recalc.
constexpr size_t kMaxPresetBytes = size_t(16) << 20;
// 256 MiB for a whole bundle, against 16 MiB for a single preset or mask file.
constexpr size_t kMaxBundleBytes = size_t(256) << 20;
constexpr int32_t kMaxCaptionChars = 1000;
// The curves a preset stores: 0 to 11, then 13 to 15.
constexpr int kStoredCurves[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15};

void raise(int32_t& flag) {
  flag = 1;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// appPath leaves its result in the shared strPath, so it is copied out at once; a failed call
// becomes an empty string, which the callers test for.
std::wstring userFolder(const wchar_t* rel) { return appPath(rel) ? std::wstring(strPath) : std::wstring(); }

void message(const std::wstring& text, const wchar_t* title) { MessageBoxMy(0, text.c_str(), title, 0); }

}  // namespace

namespace ccfiles {

// A one-digit number passes both tests and gains two zeros, 7 becoming "07" and then "007"; from
// 100 on the digits stay as they are, so 1000 has four.
std::wstring numberText(int n) {
  std::wstring s = std::to_wstring(n);
  if (n < 100) s = L"0" + s;
  if (n < 10) s = L"0" + s;
  return s;
}

bool safeName(const std::wstring& name) {
  // The length limit of 200 characters applies besides the rules given at the declaration; name[0]
  // is read only once the name is known not to be empty.
  if (name.empty() || name.size() > 200 || name[0] == L'.') return false;
  if (name.find(L"..") != std::wstring::npos) return false;
  for (wchar_t c : name)
    if (c == L'/' || c == L'\\' || c < 32 || c == 127) return false;
  return true;
}

std::wstring presetsFolder() { return userFolder(L"Colors/Presets/"); }
std::wstring masksFolder() { return userFolder(L"Colors/Cmask/"); }

std::vector<std::wstring> datFiles(const std::wstring& folder) {
  const std::wstring pattern = folder + L"*.dat";
  const int n = countupFilesInFolder(pattern);
  std::vector<std::wstring> names(size_t(std::max(n, 0)));
  _filelist list{names.data()};
  const int got = n > 0 ? createFileList(pattern, &list, n) : 0;
  // The folder can change between counting and listing, so the list is cut to the names really
  // received; otherwise empty names would sort to the front.
  names.resize(size_t(std::clamp(got, 0, n)));
  // The zero padding makes this text order the numeric order for prefixes up to 999: "002_" comes
  // before "010_".
  std::sort(names.begin(), names.end());
  return names;
}

std::wstring newFilePath(const std::wstring& folder, const std::wstring& caption) {
  // The number follows the count of files, not the highest prefix. With 001 and 003 left after a
  // deletion the next file is again 003, and the random ending keeps the two apart.
  const int n = int(datFiles(folder).size()) + 1;
  return folder + numberText(n) + L"_" + caption + L"_" + createRandomName(L".dat");
}

bool readWholeFile(const std::wstring& path, std::vector<uint8_t>& out, size_t limit) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  bool ok = true;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    // Checked after each chunk, so a file far over the limit is given up early, with at most one
    // chunk held beyond it. A file of exactly limit bytes passes.
    if (bytes.size() > limit) {
      ok = false;
      break;
    }
  }
  // fread returns 0 both at the end of the file and on an error; only ferror tells a complete file
  // from a broken read.
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  if (ok) out = std::move(bytes);
  return ok;
}

std::wstring bundleName(const std::wstring& name, const std::wstring& ext) {
  // In "set.cvncc" the sixth character from the end is the dot, so the name stays; "set.dat" has
  // "e" there and becomes "set.dat.cvncc".
  if (name.size() >= 6 && name[name.size() - 6] == L'.') return name;
  return name + ext;
}

std::vector<uint8_t> bundleBytes(const std::vector<_bundleelement>& elements) {
  std::vector<uint8_t> out;
  ccrec::putI32(out, kColourBundleVersion);
  // No element count is written: the reader goes on until the bytes run out, so nothing may follow
  // the last element.
  for (const _bundleelement& e : elements) {
    ccrec::putText(out, e.name);
    ccrec::putI32(out, int32_t(e.bytes.size()));
    ccrec::putBytes(out, e.bytes.data(), e.bytes.size());
  }
  return out;
}

bool exportBundle(const std::wstring& folder, const std::wstring& target, std::wstring* error) {
  std::vector<_bundleelement> elements;
  for (const std::wstring& name : datFiles(folder)) {
    _bundleelement& e = elements.emplace_back();
    // Takes off the four characters of the number prefix, "001_warm.dat" becoming "warm.dat",
    // because importBundle puts a new number in front.
    e.name = name.size() > 4 ? name.substr(4) : name;
    // One unreadable file ends the export before the target is touched.
    if (!readWholeFile(folder + name, e.bytes, kMaxPresetBytes)) return fail(error, L"Error read file");
  }
  if (!writeFileThroughTemporary(target, bundleBytes(elements))) return fail(error, L"Error file name");
  return true;
}

bool importBundle(const std::wstring& bundle, const std::wstring& folder, bool replace, std::wstring* error) {
  std::vector<uint8_t> data;
  if (!readWholeFile(bundle, data, kMaxBundleBytes)) return fail(error, L"Error read default file");
  struct _element {
    std::wstring name;
    // Position and length inside data, not a copy of the bytes; data must stay unchanged until the
    // last element is written.
    size_t at = 0, bytes = 0;
  };
  std::vector<_element> elements;
  ccrec::_reader in(data.data(), data.size());
  int32_t version = 0;
  if (!in.i32(version)) return fail(error, L"The bundle is too short");
  while (in.left() > 0) {
    _element e;
    if (!ccrec::readText(in, e.name, 255, error)) return false;
    // An empty name ends the list, and whatever follows it is ignored.
    if (e.name.empty()) break;
    if (!safeName(e.name)) return fail(error, L"The bundle holds an element whose name is not a plain file name");
    int32_t bytes = 0;
    // The sign is tested before the cast, since a negative length would turn into a huge size_t. A
    // length of 500 with 300 bytes left is refused.
    if (!in.i32(bytes) || bytes < 0 || size_t(bytes) > in.left())
      return fail(error, L"The bundle holds an element whose length does not fit the file");
    e.at = in.pos(), e.bytes = size_t(bytes);
    in.skip(e.bytes);
    elements.push_back(std::move(e));
  }
  // Stands after the loop that checks the elements, so a damaged bundle leaves the present files
  // untouched.
  if (replace) {
    if (isDirectoryExists(folder)) DeleteFolderFULL(folder);
    myCreateFolder(folder);
    if (!isDirectoryExists(folder)) return fail(error, L"Error create folder");
  }
  // Counted after any emptying: a folder with five files numbers the first new element 006, an
  // emptied one 001.
  int number = int(datFiles(folder).size());
  for (const _element& e : elements) {
    const std::wstring path = folder + numberText(++number) + L"_" + e.name;
    // A failure here keeps the elements already written, and error receives the path that failed
    // instead of a sentence.
    if (!writeFileThroughTemporary(path, data.data() + e.at, e.bytes)) {
      if (error) *error = path;
      return false;
    }
  }
  return true;
}

}  // namespace ccfiles

// ---- Presets -------------------------------------------------------------------

std::vector<uint8_t> _fraw::presetBytes(const std::wstring& caption) const {
  using namespace ccrec;
  std::vector<uint8_t> out;
  putI32(out, kColourPresetVersion);
  putText(out, caption);
  putI32(out, blendMode);
  putI32(out, relativeCurves);
  putF32(out, sliders[kSlotOpacity].val);
  for (int s = 0; s <= 6; ++s) putF32(out, sliders[s].val);
  putF32(out, sliders[kSlotFinalChroma].val);
  putF32(out, sliders[kSlotFinalSaturation].val);
  for (int c : kStoredCurves) putCurve(out, curves[c]);
  for (int s = 7; s <= 18; ++s) putF32(out, sliders[s].val);
  putByte(out, channelBalance);
  // The count goes ahead of the masks because the reader needs it to know where they end and the
  // gradient map begins.
  putI32(out, cnum());
  for (const _colormaskrec& m : masks) m.writeRecord(out);
  putF32(out, sliders[kSlotGradientMap].val);
  putByte(out, gradMapReverse);
  putI32(out, gradMapSource);
  putGradient(out, mapGradient);
  return out;
}

bool _fraw::readPreset(const uint8_t* data, size_t size, std::wstring* error) {
  // Reads into local values in the order presetBytes writes them, so every return of false leaves
  // the correction's settings as they were.
  ccrec::_reader in(data, size);
  int32_t version = 0, blend = 0, relative = 0, count = 0, source = 0;
  std::wstring caption;
  if (!in.i32(version) || !ccrec::readText(in, caption, kMaxCaptionChars, error))
    return fail(error, L"the preset ends before its caption");
  if (!in.i32(blend) || blend < 0 || blend > 26 || !in.i32(relative) || relative < 0 || relative > 1)
    return fail(error, L"the preset's blend mode or curve mode is not valid");
  float v[kSliderSlots];
  // A slot that the file does not carry but the copy loop below covers ends up at 0.5.
  for (float& x : v) x = 0.5f;
  auto slot = [&](int s) { return in.f32(v[s], true); };
  if (!slot(kSlotOpacity)) return fail(error, L"a slider value is missing or outside 0 to 1");
  for (int s = 0; s <= 6; ++s)
    if (!slot(s)) return fail(error, L"a slider value is missing or outside 0 to 1");
  if (!slot(kSlotFinalChroma) || !slot(kSlotFinalSaturation))
    return fail(error, L"a slider value is missing or outside 0 to 1");
  _graphminibase c[kCurveCount];
  for (int k : kStoredCurves)
    if (!ccrec::readCurve(in, c[k], error)) return false;
  for (int s = 7; s <= 18; ++s)
    if (!slot(s)) return fail(error, L"a slider value is missing or outside 0 to 1");
  uint8_t balance = 0, reverse = 0;
  if (!in.byte(balance) || !in.i32(count)) return fail(error, L"the preset ends before its masks");
  // Tested before the vector is made, so a damaged count can neither turn negative into a huge
  // size nor ask for a large allocation.
  if (count < 0 || count > kMaxColourMasks) return fail(error, L"the preset holds more masks than a correction can");
  std::vector<_colormaskrec> m(static_cast<size_t>(count));
  for (_colormaskrec& r : m) {
    size_t used = 0;
    // readRecord works on the remaining bytes without moving the reader; it reports the record's
    // length in used, and the skip then leads to the next mask.
    if (!r.readRecord(in.here(), in.left(), &used, error)) return false;
    in.skip(used);
  }
  if (!slot(kSlotGradientMap) || !in.byte(reverse) || !in.i32(source) || source < 0 || source > 8)
    return fail(error, L"the preset's gradient map is not valid");
  // A copy, so that a gradient that fails halfway does not harm the one in use.
  _gradientmini g = mapGradient;
  if (!ccrec::readGradient(in, g, error)) return false;

  // Everything read: the state changes now.
  blendMode = blend;
  relativeCurves = relative;
  for (int s = 0; s <= kSlotGradientMap; ++s) sliders[s].val = v[s];
  sliders[kSlotFinalChroma].val = v[kSlotFinalChroma];
  sliders[kSlotFinalSaturation].val = v[kSlotFinalSaturation];
  for (int k : kStoredCurves) curves[k] = c[k];
  // These flags are not stored in the file but worked out from the curves; one changed curve is
  // enough for its group. If only curve 10 differs from the default, hslUsed alone becomes true.
  rgbUsed = hslUsed = hsbUsed = false;
  for (int k = 5; k <= 8; ++k) rgbUsed = rgbUsed || !isGraphSetAsDefault(curves[k]);
  for (int k = 9; k <= 11; ++k) hslUsed = hslUsed || !isGraphSetAsDefault(curves[k]);
  for (int k = 13; k <= 15; ++k) hsbUsed = hsbUsed || !isGraphSetAsDefault(curves[k]);
  channelBalance = balance != 0;
  masks = std::move(m);
  // The old index may not fit the new masks, so the first one is selected, or -1 when there are
  // none.
  curMask = masks.empty() ? -1 : 0;
  gradMapReverse = reverse != 0;
  gradMapSource = source;
  mapGradient = g;
  return true;
}

bool _fraw::savePreset(const std::wstring& caption, std::wstring* error) {
  // The caption becomes part of the file name, so it is checked before any path is built from it.
  if (!ccfiles::safeName(caption)) return fail(error, L"A preset's name cannot hold \"/\", \"\\\", \"..\" or control characters.");
  const std::wstring folder = ccfiles::presetsFolder();
  if (folder.empty()) return fail(error, L"The user data folder is not known.");
  if (!writeFileThroughTemporary(ccfiles::newFilePath(folder, caption), presetBytes(caption)))
    return fail(error, L"The preset could not be written.");
  return true;
}

bool _fraw::loadPreset(std::wstring* error) {
  bool ok = false;
  if (curPreset >= 0 && curPreset < int(presets.size())) {
    std::vector<uint8_t> bytes;
    if (!ccfiles::readWholeFile(presets[size_t(curPreset)].path, bytes, kMaxPresetBytes))
      fail(error, L"the preset cannot be read");
    else
      ok = readPreset(bytes.data(), bytes.size(), error);
  }
  // Runs after a failed load too. The temperature colour is derived from its slider and must
  // follow a newly read value; colour parts are scaled by 255, 0.5 becoming 127.5, while alpha is
  // fixed at 1.
  const _rgbaf t = tempGradient.getRgbaf(sliders[kSlotTemperature].val);
  tempColor = _rgbaf{t.r * 255, t.g * 255, t.b * 255, 1};
  raise(recalc);
  return ok;
}

void _fraw::createPresetsList() {
  presets.clear();
  const std::wstring folder = ccfiles::presetsFolder();
  if (folder.empty()) return;
  for (const std::wstring& name : ccfiles::datFiles(folder)) {
    std::vector<uint8_t> bytes;
    // Unreadable files are left out, so an index into presets need not match the file's place in
    // the folder; the stored path is what loadPreset uses.
    if (!ccfiles::readWholeFile(folder + name, bytes, kMaxPresetBytes)) continue;
    ccrec::_reader in(bytes.data(), bytes.size());
    int32_t version = 0;
    _presetsList e;
    // Only the version and caption are parsed here, so a listed preset can still be refused by
    // readPreset.
    if (!in.i32(version) || !ccrec::readText(in, e.name, kMaxCaptionChars, nullptr)) continue;
    e.path = folder + name;
    presets.push_back(std::move(e));
  }
}

// ---- Mask files ------------------------------------------------------------------

bool _colormaskrec::saveToFile(const std::wstring& folder, std::wstring* error) const {
  if (!ccfiles::safeName(name)) return fail(error, L"A mask's name cannot hold \"/\", \"\\\", \"..\" or control characters.");
  // An empty folder argument stands for the user's own mask folder.
  const std::wstring dir = folder.empty() ? ccfiles::masksFolder() : folder;
  if (dir.empty()) return fail(error, L"The user data folder is not known.");
  std::vector<uint8_t> out;
  writeRecord(out);
  if (!writeFileThroughTemporary(ccfiles::newFilePath(dir, name), out)) return fail(error, L"The mask could not be written.");
  return true;
}

void _colormaskrec::deleteFile() {
  if (filePath.empty()) return;
  myDeleteFile(filePath);
  // Forgetting the path makes a second call do nothing.
  filePath.clear();
}

void _colormask::createPresetsList() {
  maskPresets.clear();
  // Entry 0 is always this one, with an empty path, even when the folder is unknown; entries from
  // files start at index 1.
  maskPresets.push_back(_presetsList{L"Custom", L"", _rgbaf{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1}});
  const std::wstring folder = ccfiles::masksFolder();
  if (folder.empty()) return;
  for (const std::wstring& name : ccfiles::datFiles(folder)) {
    std::vector<uint8_t> bytes;
    if (!ccfiles::readWholeFile(folder + name, bytes, kMaxPresetBytes)) continue;
    _colormaskrec r;
    // The full record is read, unlike in the presets list, because the entry also shows the mask's
    // colour; a damaged file gets no entry.
    if (!r.readRecord(bytes.data(), bytes.size(), nullptr, nullptr)) continue;
    maskPresets.push_back(_presetsList{r.name, folder + name, r.color});
  }
}

void _colormask::addNewCustomMsk() {
  // Keeps to the same limit that readPreset enforces, so a saved preset does not hold more masks
  // than can be read back.
  if (cnum() >= kMaxColourMasks) return;
  _colormaskrec m;
  m.color = _rgbaf{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
  // Uses the count before the mask is added, so the first one is "Custom 0".
  m.name = L"Custom " + std::to_wstring(cnum());
  masks.push_back(std::move(m));
  curMask = cnum() - 1;
}

void _colormask::removeCurrentMsk() {
  if (curMask < 0 || curMask >= cnum()) return;
  masks.erase(masks.begin() + curMask);
  // Selects the last remaining mask, whichever was removed: taking the first of three gives index
  // 1, and taking the only one gives -1.
  curMask = cnum() - 1;
}

// ---- Commands ----------------------------------------------------------------------

void exportFrawPresets(const std::wstring& path) {
  std::wstring target = path.empty() ? mySaveDialog(L"cvncc", 0) : path;
  // Without a target name the command ends with no message.
  if (target.empty()) return;
  target = ccfiles::bundleName(target, L".cvncc");
  std::wstring error;
  if (!ccfiles::exportBundle(ccfiles::presetsFolder(), target, &error)) message(error, L"Error");
}

void importFrawPresets(int mode, const std::wstring& path) {
  std::wstring bundle = path;
  if (mode == 1 && bundle.empty()) bundle = myOpenDialog(L"cvncc", 0);
  // Modes other than 1 always take the installed bundle, even when a path was passed in.
  if (mode != 1) bundle = getExePath(L"/Defaults/ccor.cvncc");
  if (bundle.empty()) return;
  const std::wstring folder = ccfiles::presetsFolder();
  if (folder.empty()) return;
  std::wstring error;
  if (!ccfiles::importBundle(bundle, folder, mode == 0, &error)) message(error, L"Error");
}

void importColormaskrecPresets(int mode) {
  const std::wstring folder = ccfiles::masksFolder();
  if (folder.empty()) return;
  std::wstring error;
  // Mode 1 has no special meaning here: 0 replaces the masks, and any other value adds the
  // defaults to them.
  if (!ccfiles::importBundle(getExePath(L"/Defaults/ccorm.cvnccm"), folder, mode == 0, &error))
    message(error, L"Error");
}
