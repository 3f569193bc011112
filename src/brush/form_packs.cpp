/*
 * Keeps the user's form packs and their folders in step with the library on disk. A pack file
 * lists the resource ids of its forms while memory holds indices into `brformf`, so loading and
 * saving translate between the two. A new pack exists only in memory until the next save, but
 * creating a folder, deleting a folder and deleting a pack touch the disk at once. Deleting clears
 * a flag and leaves the slot in place. The folder that new packs go to is the global `packFolder`,
 * which is brought into range before it is used.
 */
#include "brush/form_packs.h"

#include <cstdio>

#include "brush/brush_globals.h"
#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

// The full path of a name under "Brush/Packs/"; empty when it does not fit.
std::wstring packsPath(const std::wstring& rel) {
  // appPath leaves its result in the global strPath, so it is copied out before another call can
  // replace it.
  return appPath(L"Brush/Packs/" + rel) ? std::wstring(strPath) : std::wstring();
}

bool readI32(FILE* f, int32_t& v) { return std::fread(&v, 4, 1, f) == 1; }
bool writeI32(FILE* f, int32_t v) { return std::fwrite(&v, 4, 1, f) == 1; }

// The read position is put back so that loading can go on from there. A result of -1 makes the
// size check in load fail for every count, as even 0 * 4 is greater than -1.
long bytesLeft(FILE* f) {
  const long at = std::ftell(f);
  if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return end - at;
}

int32_t& selectedFolder() { return packFolder; }

// Both the counter and the vector's size bound the search. With no form present the answer is
// still 0, so callers get an index and no sign of failure.
int firstPresentForm() {
  const int n = numberOfBrforms < int(brformf.size()) ? numberOfBrforms : int(brformf.size());
  for (int i = 0; i < n; ++i)
    if (brformf[size_t(i)].present) return i;
  return 0;
}

}  // namespace

bool isValidPackFolderName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  for (wchar_t c : name)
    if (c == L'/' || c == L'\\' || c == 0) return false;
  return true;
}

bool _brformspacks::load(const std::wstring& path, int slot) {
  FILE* f = slot >= 0 ? _wfopen(path, L"rb") : nullptr;
  _pack p;
  // Starting from the slot's present contents keeps the fields a pack file does not hold: path,
  // folder and present.
  if (slot >= 0 && slot < int(packs.size())) p = packs[size_t(slot)];
  bool ok = f != nullptr;
  int32_t version = 0, count = 0;
  ok = ok && readI32(f, version) && readI32(f, count);
  ok = ok && freadWstringFromFile(p.name, f) != 0;
  // The ids must all be in the file: a count it cannot hold is damage.
  ok = ok && count >= 0 && int64_t(count) * 4 <= int64_t(bytesLeft(f));
  if (ok) {
    p.count = count < kPackForms ? count : kPackForms;
    for (int i = 0; i < p.count && ok; ++i) {
      int32_t id = 0;
      ok = readI32(f, id);
      // The list position is stored, not the id, so forms[] is meaningful only for the current
      // order of `brformf`.
      p.forms[i] = findIdbyWri(id);
    }
  }
  if (f) std::fclose(f);
  if (!ok) {
    MessageBoxMy(0, L"Can not load pack.dat", L"Error", 0);
    return false;
  }
  // Slots skipped by the resize become default packs. packCount is not raised here, and save and
  // deleteCurrentPreset ignore slots at or above it.
  if (slot >= int(packs.size())) packs.resize(size_t(slot) + 1);
  packs[size_t(slot)] = p;
  return true;
}

void _brformspacks::save() {
  const int n = packCount < int(packs.size()) ? packCount : int(packs.size());
  for (int i = 1; i < n; ++i) {
    const _pack& p = packs[size_t(i)];
    if (!p.present) continue;
    const std::wstring target = packsPath(p.path);
    const bool ok = !p.path.empty() && !target.empty() &&
                    saveThroughTemporary(target, [&p](FILE* f) {
                      bool w = writeI32(f, kPackVersion) && writeI32(f, p.count);
                      // A complete name takes 4 bytes plus 2 for each character, so "set" must
                      // give 10; any other result fails the save.
                      w = w && fwriteWstringToFile(p.name, f) == 4 + 2 * p.name.size();
                      const int count = p.count < kPackForms ? p.count : kPackForms;
                      for (int k = 0; k < count && w; ++k) {
                        const int idx = p.forms[k];
                        const bool valid = idx >= 0 && idx < numberOfBrforms && idx < int(brformf.size());
                        // An index outside the form list is written as id 0 instead of being left
                        // out, so the ids after it keep their places.
                        w = writeI32(f, valid ? brformf[size_t(idx)].id : 0);
                      }
                      return w;
                    });
    if (!ok) {
      const std::wstring shown = target.empty() ? L"Brush/Packs/" + p.path : target;
      MessageBoxMy(0, shown.c_str(), L"Can not save bfpack at:", 0);
    }
  }
}

namespace {

// Adds a pack to folder in store s (the common end of newPreset and
// createFolderForPacks).
void addPack(_brformspacks& s, int folder) {
  // Slot 0 is the built-in pack and is never saved: a new pack must not
  // land there.
  if (s.packCount < 1) s.packCount = 1;
  // The resize also cuts off slots beyond packCount, and it may move the vector, so the reference
  // is taken only afterwards.
  s.packs.resize(size_t(s.packCount) + 1);
  _pack& p = s.packs[size_t(s.packCount)];
  // The slot may still hold an older entry if the vector was longer than packCount, hence the
  // reset.
  p = _pack();
  p.path = s.packFolders[size_t(folder)].name + L"/" + createRandomName(L".dat");
  p.folder = folder;
  const int form = firstPresentForm();
  for (int i = 0; i < p.count; ++i) p.forms[i] = form;
  ++s.packCount;
}

}  // namespace

void _brformspacks::newPreset() {
  bool anyFolder = false;
  const int folders = packFolderCount < int(packFolders.size()) ? packFolderCount : int(packFolders.size());
  for (int i = 0; i < folders; ++i) anyFolder = anyFolder || packFolders[size_t(i)].exists;
  if (!anyFolder) {
    MessageBoxMy(0, L"You must create folder thirst", L"Corvendale", 0);
    return;
  }
  // This is a reference to the global, so the clamping below also corrects the stored selection.
  int32_t& sel = selectedFolder();
  if (sel < 0) sel = 0;
  if (sel > folders - 1) sel = folders - 1;
  addPack(*this, sel);
}

bool _brformspacks::createFolderForPacks(const std::wstring& name) {
  if (!isValidPackFolderName(name)) return false;
  const std::wstring folder = packsPath(name);
  if (folder.empty() || !myCreateFolder(folder)) return false;
  // Surplus entries are trimmed so that the new folder lands at index packFolderCount: with 5
  // entries and a count of 3, it becomes entry 3.
  if (int(packFolders.size()) > packFolderCount) packFolders.resize(size_t(packFolderCount));
  packFolders.push_back({name, 1});
  ++packFolderCount;
  addPack(*this, packFolderCount - 1);
  return true;
}

void _brformspacks::deleteCurrentPreset() {
  // Slot 0 has no file.
  if (currentPack < 1 || currentPack >= packCount || currentPack >= int(packs.size())) return;
  _pack& p = packs[size_t(currentPack)];
  p.present = 0;
  const std::wstring file = packsPath(p.path);
  if (!p.path.empty() && !file.empty()) myDeleteFile(file);
  // The selection falls back to the built-in pack, because the slot just marked is no longer
  // present.
  currentPack = 0;
}

void _brformspacks::deletePacksFolder() {
  const int folders = packFolderCount < int(packFolders.size()) ? packFolderCount : int(packFolders.size());
  if (folders < 1) return;
  int32_t& sel = selectedFolder();
  if (sel < 0) sel = 0;
  if (sel > folders - 1) sel = folders - 1;
  _packsgroup& g = packFolders[size_t(sel)];
  // A bad name could reach the whole pack library.
  if (!isValidPackFolderName(g.name)) return;
  const std::wstring folder = packsPath(g.name);
  // The store is marked only after the disk delete reports success; otherwise packs whose files
  // still exist would vanish from the list.
  if (folder.empty() || !DeleteFolderFULL(folder)) return;
  // Slot 0, the built-in pack, belongs to no folder on disk.
  for (size_t i = 1; i < packs.size(); ++i)
    if (packs[i].folder == sel) packs[i].present = 0;
  g.exists = 0;
  currentPack = 0;
  sel = 0;
}
