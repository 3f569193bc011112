// The saved folder states and "Data/folders.dat".
#include "ui/widgets/folder_states.h"

#include <cstdio>
#include <cstring>

#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"

// Carries the open state of folder rows between two panel lists, two vectors in memory and one
// file. Saving copies the rows into the vectors, turns them into bytes and writes those; loading
// reads and parses the bytes, replaces the vectors and then sets the rows. Rows and saved entries
// are matched by name, so the order of the folders may change in between.
_saveFolderNames saveFolderNames;

namespace {

constexpr int32_t kVersion = 230;
constexpr const wchar_t* kFile = L"Data/folders.dat";

// Writes the low byte first whatever the machine's own order: 230 becomes E6 00 00 00.
void putInt(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(u >> (8 * i)));
}

// A cursor over the bytes that checks what is left before it reads. After a failed read it may
// stand in the middle of an entry, so the caller has to drop the whole result.
struct _reader {
  const uint8_t* p;
  size_t left;
  bool readInt(int32_t& v) {
    if (left < 4) return false;
    v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    p += 4, left -= 4;
    return true;
  }
  bool readBlock(std::vector<_saveFolderNames::_saveFolderNamesfolder>& out) {
    int32_t n;
    if (!readInt(n) || n < 0) return false;
    // Every entry takes at least a length and the open byte.
    if (size_t(n) > left / 5) return false;
    out.clear();
    // The count was checked against the bytes left, so a damaged one cannot reserve a huge block:
    // 20 bytes allow at most 4 entries.
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n; i++) {
      int32_t len;
      // Dividing left avoids overflow in the doubled length, and has to come first so that the
      // subtraction cannot wrap. A name of 3 characters needs 7 bytes, the last one for the open
      // flag; with 6 left it fails.
      if (!readInt(len) || len < 0 || size_t(len) > left / 2 || left - 2 * size_t(len) < 1) return false;
      _saveFolderNames::_saveFolderNamesfolder f;
      f.name.resize(size_t(len));
      for (int32_t c = 0; c < len; c++) f.name[size_t(c)] = wchar_t(p[2 * c] | p[2 * c + 1] << 8);
      p += 2 * size_t(len), left -= 2 * size_t(len);
      f.open = *p ? 1 : 0;
      p++, left--;
      out.push_back(std::move(f));
    }
    return true;
  }
};

// Without rows the vector stays as it was, so a save at that moment writes the states known
// before.
void remember(std::vector<_saveFolderNames::_saveFolderNamesfolder>& to, int window) {
  _sheet* l = sheetOf(window, 0);
  if (!l || l->folderCount <= 0 || !l->folders) return;
  to.resize(size_t(l->folderCount));
  for (int i = 0; i < l->folderCount; i++) {
    to[size_t(i)].name = l->folders[i].name;
    to[size_t(i)].open = l->folders[i].open;
  }
}

// appPath leaves the path in the global strPath, so it is copied out here. An empty result tells
// save and load to give up.
std::wstring filePath() {
  if (!appPath(kFile)) return {};
  return strPath;
}

}  // namespace

// One open form folder "A" and no texture folders take 19 bytes: version 4, count 4, length 4,
// name 2, flag 1, second count 4.
std::vector<uint8_t> _saveFolderNames::serialise(const std::vector<_saveFolderNamesfolder>& f,
                                                 const std::vector<_saveFolderNamesfolder>& t) {
  std::vector<uint8_t> out;
  putInt(out, kVersion);
  for (const auto* block : {&f, &t}) {
    putInt(out, int32_t(block->size()));
    for (const _saveFolderNamesfolder& e : *block) {
      putInt(out, int32_t(e.name.size()));
      for (wchar_t c : e.name) {
        out.push_back(uint8_t(uint32_t(c) & 0xff));
        out.push_back(uint8_t((uint32_t(c) >> 8) & 0xff));
      }
      out.push_back(e.open ? 1 : 0);
    }
  }
  return out;
}

// Null data counts as empty and fails at the version. Both blocks go into local vectors, so a bad
// second block cannot leave the first one half applied. Bytes after the second block are not
// looked at.
bool _saveFolderNames::parse(const uint8_t* data, size_t size, std::vector<_saveFolderNamesfolder>& f,
                             std::vector<_saveFolderNamesfolder>& t) {
  _reader r{data, data ? size : 0};
  int32_t version;
  std::vector<_saveFolderNamesfolder> a, b;
  if (!r.readInt(version) || !r.readBlock(a) || !r.readBlock(b)) return false;
  f = std::move(a);
  t = std::move(b);
  return true;
}

// If a name was saved twice, both entries reach the same first row and the later one decides.
void _saveFolderNames::apply(const std::vector<_saveFolderNamesfolder>& from, _sheet* l) {
  if (!l || l->folderCount <= 0 || !l->folders) return;
  for (const _saveFolderNamesfolder& e : from)
    for (int i = 0; i < l->folderCount; i++)
      if (l->folders[i].name == e.name) {
        l->folders[i].open = e.open;
        break;
      }
}

void _saveFolderNames::rememberBrformsFolds() { remember(forms, 12); }
void _saveFolderNames::rememberTexturesFolds() { remember(textures, 14); }
void _saveFolderNames::restoreBrformsFolds() { apply(forms, sheetOf(12, 0)); }
void _saveFolderNames::restoreTexturesFolds() { apply(textures, sheetOf(14, 0)); }

bool _saveFolderNames::save() {
  rememberBrformsFolds();
  rememberTexturesFolds();
  const std::wstring path = filePath();
  if (path.empty()) return false;
  return writeFileThroughTemporary(path, serialise(forms, textures));
}

bool _saveFolderNames::load() {
  const std::wstring path = filePath();
  if (path.empty()) return false;
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[4096];
  size_t n;
  // The file is small; anything past a megabyte is not one of ours.
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() <= (1u << 20))
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  std::vector<_saveFolderNamesfolder> a, b;
  // The reading loop stops soon after passing the limit, so an oversized file is recognised here
  // and not parsed as a cut-off one.
  if (bytes.size() > (1u << 20) || !parse(bytes.data(), bytes.size(), a, b)) {
    const std::wstring text = L"The folder states file \"" + path + L"\" is damaged; it was not read.";
    MessageBoxMy(0, text.c_str(), L"", 0);
    return false;
  }
  forms = std::move(a);
  textures = std::move(b);
  // A list that has no rows yet is skipped, but the vectors keep the states for a later restore.
  restoreBrformsFolds();
  restoreTexturesFolds();
  return true;
}
