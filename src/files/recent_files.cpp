// The recent-files list: its file, its icons and its order.
#include "files/recent_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/strings.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

// Keeps the recently used documents, newest first, and mirrors them in a small binary file. load()
// passes the file's bytes to parse(), which accepts or refuses them whole, while save() writes
// what serialize() builds, so those two must agree on the layout. addNewFromDcd() works on the
// current document: it renders it, puts its entry in front through refreshIcon() or a fresh
// insert, and saves. Entries own a texture handle that copying and erasing do not release, so
// destroy() has to run before an entry is dropped.
_recentfilesN recentN;
_startfileopen startfileopen;

namespace {

constexpr int32_t kBytesPerPixel = 4;

// Appends the value low byte first, whatever the machine's own byte order: 232 becomes E8 00 00
// 00.
void put32(std::vector<uint8_t>& b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(u >> (8 * i)));
}

// A bounded reader over the file's bytes: every read checks what is left.
struct _reader {
  const std::vector<uint8_t>& b;
  size_t pos = 0;
  bool get32(int32_t& v) {
    // pos never exceeds the size, so the subtraction cannot wrap. A failed read leaves both pos
    // and v as they were.
    if (b.size() - pos < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= uint32_t(b[pos + size_t(i)]) << (8 * i);
    v = static_cast<int32_t>(u);
    pos += 4;
    return true;
  }
};

}  // namespace

// ---- Icons ---------------------------------------------------------------------

bool recentIconSize(int W, int H, int S, int& iconWidth, int& iconHeight) {
  iconWidth = iconHeight = 0;
  if (W <= 0 || H <= 0 || S <= 0) return false;
  const double r = double(W) / double(H);
  // With S = 64, 1000 x 300 gives r = 3.33 and an icon of 64 x 19; 300 x 1000 gives 19 x 64. A
  // square takes the else branch and fills both sides.
  if (r > 1) {
    iconWidth = S;
    iconHeight = int(S / r);
  } else {
    iconWidth = int(r * S);
    iconHeight = S;
  }
  // A very long picture would round its short side to 0: 10000 x 100 gives int(0.64) = 0, raised
  // to 1 here.
  iconWidth = std::max(1, iconWidth);
  iconHeight = std::max(1, iconHeight);
  return true;
}

void scaleIntoIcon(const uint8_t* rgba, int W, int H, int iw, int ih, uint8_t* out) {
  for (int y = 0; y < ih; y++) {
    // Each icon row averages the source rows y1 up to, but not including, y2. The max keeps at
    // least one row when the picture is smaller than the icon, and the last y2 is exactly H, so
    // nothing is read past the end. The 64-bit product avoids overflow on large sides.
    const int y1 = int(int64_t(y) * H / ih);
    const int y2 = std::max(y1 + 1, int(int64_t(y + 1) * H / ih));
    for (int x = 0; x < iw; x++) {
      // The same split across: for W = 100 and iw = 64, column 0 covers source column 0 and column
      // 1 covers columns 1 and 2.
      const int x1 = int(int64_t(x) * W / iw);
      const int x2 = std::max(x1 + 1, int(int64_t(x + 1) * W / iw));
      uint64_t sum[3] = {0, 0, 0};
      for (int sy = y1; sy < y2; sy++) {
        const uint8_t* p = rgba + (size_t(sy) * size_t(W) + size_t(x1)) * 4;
        for (int sx = x1; sx < x2; sx++, p += 4) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      const uint64_t n = uint64_t(y2 - y1) * uint64_t(x2 - x1);
      uint8_t* o = out + (size_t(y) * size_t(iw) + size_t(x)) * 4;
      o[0] = uint8_t(sum[0] / n);
      o[1] = uint8_t(sum[1] / n);
      o[2] = uint8_t(sum[2] / n);
      o[3] = 255;
    }
  }
}

void _recfile::makeIcon() {
  // The old icon goes first, so an early return below leaves an entry with no pixels and a size of
  // 0 x 0, which serialize() can still write.
  destroy();
  iconWidth = iconHeight = 0;
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  const int W = d.canvas.width, H = d.canvas.height;
  if (!d.isOpen() || !d.renderdata || W <= 0 || H <= 0) return;
  int iw = 0, ih = 0;
  // A stored iconSize outside 1 to kRecentIconSize falls back to the full size, keeping the icon
  // within what parse() accepts.
  if (!recentIconSize(W, H, iconSize > 0 && iconSize <= kRecentIconSize ? iconSize : kRecentIconSize,
                      iw, ih))
    return;
  pixels.assign(size_t(iw) * size_t(ih) * 4, 0);
  scaleIntoIcon(d.renderdata, W, H, iw, ih, pixels.data());
  iconWidth = iw;
  iconHeight = ih;
}

void _recfile::destroy() {
  // The handle is zeroed after release, so a second call does not release it again. The icon's
  // width and height are left alone.
  if (texture && releaseTexture) releaseTexture(texture);
  texture = 0;
  pixels.clear();
  pixels.shrink_to_fit();
}

// ---- The file --------------------------------------------------------------------

std::wstring _recentfilesN::filePath() { return std::wstring(profilePath) + L"Data/recfiles.dat"; }

std::vector<uint8_t> _recentfilesN::serialize() const {
  std::vector<uint8_t> b;
  put32(b, kRecentFilesVersion);
  put32(b, int32_t(list.size()));
  for (const _recfile& e : list) {
    put32(b, kRecentEntryTag);
    // The length is not known yet, so four zero bytes hold its place and are overwritten once the
    // entry is complete.
    const size_t lengthAt = b.size();
    put32(b, 0);
    const size_t start = b.size();
    put32(b, e.iconSize);
    // A size that does not match the pixels is written as 0 x 0 without pixels; otherwise parse()
    // would take the following bytes for the icon.
    const bool hasPixels =
        e.pixels.size() == size_t(std::max(0, e.iconWidth)) * size_t(std::max(0, e.iconHeight)) * 4;
    put32(b, hasPixels ? e.iconWidth : 0);
    put32(b, hasPixels ? e.iconHeight : 0);
    put32(b, int32_t(e.path.size()));
    for (wchar_t c : e.path) {
      const uint32_t u = uint32_t(c) & 0xffff;
      b.push_back(uint8_t(u));
      b.push_back(uint8_t(u >> 8));
    }
    put32(b, kBytesPerPixel);
    if (hasPixels) b.insert(b.end(), e.pixels.begin(), e.pixels.end());
    // Counts everything behind the length field: a 10-character path with a 64 x 36 icon gives 16
    // + 20 + 4 + 9216 = 9256.
    const uint32_t length = uint32_t(b.size() - start);
    for (int i = 0; i < 4; i++) b[lengthAt + size_t(i)] = uint8_t(length >> (8 * i));
  }
  return b;
}

bool _recentfilesN::parse(const std::vector<uint8_t>& bytes, std::vector<_recfile>& out,
                          std::string& why) {
  out.clear();
  _reader r{bytes};
  int32_t version = 0, count = 0;
  // The comma operator sets why first and then returns false. Any version number is accepted.
  if (!r.get32(version) || !r.get32(count)) return why = "the file is cut short", false;
  if (count < 0 || count > kRecentFilesMax) return why = "it holds a count out of range", false;
  for (int i = 0; i < count; i++) {
    int32_t tag = 0, length = 0;
    if (!r.get32(tag)) return why = "the file is cut short", out.clear(), false;
    if (tag != kRecentEntryTag) return why = "an entry has a wrong tag", out.clear(), false;
    if (!r.get32(length)) return why = "the file is cut short", out.clear(), false;
    const size_t start = r.pos;
    if (length < 0 || size_t(length) > bytes.size() - start)
      return why = "an entry's length runs past the end", out.clear(), false;
    _recfile e;
    int32_t chars = 0, bpp = 0;
    if (!r.get32(e.iconSize) || !r.get32(e.iconWidth) || !r.get32(e.iconHeight) || !r.get32(chars))
      return why = "the file is cut short", out.clear(), false;
    if (e.iconWidth < 0 || e.iconHeight < 0 || e.iconWidth > kRecentIconSize ||
        e.iconHeight > kRecentIconSize)
      return why = "an icon has a size out of range", out.clear(), false;
    // Dividing the remaining bytes by two, rather than doubling chars, keeps a huge count from
    // overflowing the test.
    if (chars < 0 || size_t(chars) > (bytes.size() - r.pos) / 2)
      return why = "a path runs past the end", out.clear(), false;
    e.path.resize(size_t(chars));
    for (int32_t k = 0; k < chars; k++) {
      e.path[size_t(k)] = wchar_t(bytes[r.pos] | (bytes[r.pos + 1] << 8));
      r.pos += 2;
    }
    // The path ends at its first zero character; the reader has already moved past all the stored
    // ones.
    if (const size_t z = e.path.find(L'\0'); z != std::wstring::npos) e.path.resize(z);
    if (!r.get32(bpp)) return why = "the file is cut short", out.clear(), false;
    if (bpp != kBytesPerPixel) return why = "an icon has a wrong pixel size", out.clear(), false;
    const size_t n = size_t(e.iconWidth) * size_t(e.iconHeight) * 4;
    if (bytes.size() - r.pos < n) return why = "an icon runs past the end", out.clear(), false;
    e.pixels.assign(bytes.begin() + long(r.pos), bytes.begin() + long(r.pos + n));
    r.pos += n;
    // The fields may fit in the file and still overrun the entry's own length, which would make
    // the jump below go backwards.
    if (r.pos - start > size_t(length))
      return why = "an entry is longer than its length", out.clear(), false;
    // Data of a later version behind the known fields is skipped.
    r.pos = start + size_t(length);
    // A size such as 0 x 20 holds no pixels, so both sides become 0.
    if (e.pixels.empty()) e.iconWidth = e.iconHeight = 0;
    out.push_back(std::move(e));
  }
  return true;
}

void _recentfilesN::init() {
  clearMemoryOnExit();
  load();
}

bool _recentfilesN::load() {
  clearMemoryOnExit();
  const std::wstring file = filePath();
  FILE* f = _wfopen(file, L"rb");
  // No file yet, as on a first run, counts as success with an empty list.
  if (!f) return true;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  // The file is small: ten icons of 64 x 64. Anything far larger is not ours.
  constexpr size_t kLimit = size_t(kRecentFilesMax) * (kRecentIconSize * kRecentIconSize * 4 + 70000) + 8;
  bool tooLarge = false;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kLimit) {
      tooLarge = true;
      break;
    }
  }
  fclose(f);
  std::string why;
  std::vector<_recfile> read;
  if (tooLarge) {
    why = "it is far too large";
  } else if (parse(bytes, read, why)) {
    list = std::move(read);
    // Going from the back keeps the indices still to be visited valid after an erase. The file
    // itself keeps the dropped entries until the next save().
    for (int i = int(list.size()) - 1; i >= 0; i--)
      if (!FileExistsWchar(list[size_t(i)].path)) list.erase(list.begin() + i);
    return true;
  }
  const std::wstring text = L"The recent files list " + file + L" is damaged (" +
                            std::wstring(why.begin(), why.end()) + L") and was not read";
  MessageBoxW(0, text.c_str(), L"Corvendale", 0);
  return false;
}

bool _recentfilesN::save() const {
  // Without a profile folder the path would be relative to the working directory.
  if (profilePath[0] == 0) return false;
  return writeFileThroughTemporary(filePath(), serialize());
}

// ---- Changes -----------------------------------------------------------------------

void _recentfilesN::addNewFromDcd(bool afterOpen) {
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen() || d.path.empty()) return;
  // After an open the document is refreshed before it is rendered; otherwise it must already have
  // render data, or the list stays as it is.
  if (afterOpen) {
    d.refresh();
    if (d.layers[d.currentLayer].arrange > 0) d.remakeUnderlayerInstant();
  } else if (!d.renderdata) {
    return;
  }
  d.makeRenderData();
  int found = -1;
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].path == d.path) found = int(i);
  if (found >= 0) {
    refreshIcon(found);
  } else {
    _recfile e;
    e.path = d.path;
    e.iconSize = kRecentIconSize;
    list.insert(list.begin(), std::move(e));
    // At most the oldest entry goes here, and its texture is released before the vector forgets
    // it.
    while (list.size() > size_t(kRecentFilesMax)) {
      list.back().destroy();
      list.pop_back();
    }
    list.front().makeIcon();
  }
  save();
}

void _recentfilesN::refreshIcon(int n) {
  if (n < 0 || size_t(n) >= list.size() || !doc) return;
  list[size_t(n)].destroy();
  list.erase(list.begin() + n);
  _recfile e;
  // The path comes from the current document, not from entry n, so the caller must pass the entry
  // that belongs to it. Saving is also left to the caller.
  e.path = doc[cd].path;
  e.iconSize = kRecentIconSize;
  list.insert(list.begin(), std::move(e));
  list.front().makeIcon();
}

void _recentfilesN::remove(int i) {
  if (i < 0 || size_t(i) >= list.size()) return;
  // Erasing alone would lose the texture handle.
  list[size_t(i)].destroy();
  list.erase(list.begin() + i);
  save();
}

void _recentfilesN::clearMemoryOnExit() {
  for (_recfile& e : list) e.destroy();
  list.clear();
}
