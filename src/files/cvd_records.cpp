// The native format's records of document state beside the pixels: the
// drawing-aid states, the paper texture (settings, and the picture itself so
// that another machine can import it), usage statistics, the kaleidoscope,
// the editable text of text layers, and the conversion of old masks.
//
// Contents: drawing-aid states | paper texture | statistics | kaleidoscope |
// text | old masks
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "aids/mirror.h"
#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "files/cvd_format.h"
#include "files/files_globals.h"
#include "files/image_files.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "stb_image.h"
#include "text/text_globals.h"
#include "text/text_tool.h"

using namespace tilegrid;

namespace {

// The largest paper texture a file may carry, in pixels.
constexpr int64_t kMaxTexturePixels = int64_t(8192) * 8192;

}  // namespace

// Judges a single component, so applyTexture calls it once for the folder and once for the name. A
// joined path such as "Paper/Rough" is refused for its slash, and an empty part is refused too.
bool cvdSafeName(const std::wstring& part) {
  if (part.empty() || part.size() > 200 || part == L"." || part == L"..") return false;
  // Backslash is refused along with slash, so a name cannot act as a path on a system that takes
  // either as a separator.
  for (wchar_t c : part)
    if (c == L'/' || c == L'\\' || c < 32 || c == 127) return false;
  return true;
}

// ---- Drawing-aid states ----------------------------------------------------------------

namespace {

// One aid's integers, values and points.
void putArrays(_cvd& c, const std::vector<int32_t>& ints, const std::vector<float>& values,
               const std::vector<_vec2d>& points) {
  // The three arrays go out as count then elements, in the order getArrays reads them. An aid with
  // nothing in it still takes 12 bytes, its three zero counts, and read_Rstates relies on that
  // minimum.
  c.putInt(int32_t(ints.size()));
  for (int32_t v : ints) c.putInt(v);
  c.putInt(int32_t(values.size()));
  for (float v : values) c.putFloat(v);
  c.putInt(int32_t(points.size()));
  for (const _vec2d& p : points) c.putDouble(p.x), c.putDouble(p.y);
}

// An array count the rest of the record can hold at elementBytes each.
bool getCount(_cvd& c, int32_t& n, int elementBytes, int64_t end) {
  // Callers resize a vector to n straight afterwards, so the count is held against the bytes left
  // before any memory is taken. The product is formed in 64 bits: n = 0x10000000 at 16 bytes each
  // would wrap to 0 in 32 bits and pass.
  if (!c.getInt(n, end)) return false;
  if (n < 0 || int64_t(n) * elementBytes > end - c.pos) return c.fail(L"a drawing-aid state is longer than its record");
  return true;
}

bool getArrays(_cvd& c, std::vector<int32_t>& ints, std::vector<float>& values,
               std::vector<_vec2d>& points, int64_t end) {
  // The element sizes given to getCount (4, 4 and 16) must match what putArrays writes: an int, a
  // float, and a point of two doubles. A failure part way leaves the earlier arrays filled, so the
  // caller has to drop the result.
  int32_t n = 0;
  if (!getCount(c, n, 4, end)) return false;
  ints.resize(size_t(n));
  for (int32_t& v : ints)
    if (!c.getInt(v, end)) return false;
  if (!getCount(c, n, 4, end)) return false;
  values.resize(size_t(n));
  for (float& v : values)
    if (!c.getFloat(v, end)) return false;
  if (!getCount(c, n, 16, end)) return false;
  points.resize(size_t(n));
  for (_vec2d& p : points)
    if (!c.getDouble(p.x, end) || !c.getDouble(p.y, end)) return false;
  return true;
}

}  // namespace

// Writes the body that read_Rstates expects, field for field, and returns its length as the
// distance pos has moved. A change to the order or width of a field here needs the same change in
// the reader.
int _cvd::write_Rstates() {
  const _DOCUMENT& d = doc[docIndex];
  const int64_t start = pos;
  putByte(d.ruler.active);
  // A document may have no mirror object; it is then stored as switched off.
  putByte(d.mirror ? d.mirror->on : 0);
  putInt(d.guidesMode);
  putInt(d.rulerStates.current);
  putInt(int32_t(d.rulerStates.states.size()));
  for (const _rulerstatebuf& st : d.rulerStates.states) {
    putInt(st.type);
    putArrays(*this, st.rints, st.rfloats, st.rpoints);
    putArrays(*this, st.mints, st.mfloats, st.mpoints);
    putArrays(*this, st.gints, st.gfloats, st.gpoints);
  }
  return int(pos - start);
}

bool _cvd::read_Rstates(int64_t end) {
  _cvdstage& s = stage;
  int32_t n = 0;
  s.rulers.freeMemory();
  // The smallest possible state is 40 bytes: 4 for its type and 12 for each of its three aids with
  // empty arrays. With 100 bytes left, a count of 3 is therefore refused before the states are
  // allocated.
  if (!getByte(s.rulerOn, end) || !getByte(s.mirrorOn, end) || !getInt(s.guidesMode, end) ||
      !getInt(s.rulers.current, end) || !getCount(*this, n, 40, end))
    return false;
  s.rulers.states.resize(size_t(n));
  for (_rulerstatebuf& st : s.rulers.states) {
    // The r, m and g arrays are read in the order they were written. Nothing in the file marks
    // where one aid ends, so only the counts keep the three apart.
    if (!getInt(st.type, end) || !getArrays(*this, st.rints, st.rfloats, st.rpoints, end) ||
        !getArrays(*this, st.mints, st.mfloats, st.mpoints, end) ||
        !getArrays(*this, st.gints, st.gfloats, st.gpoints, end))
      return false;
    // Older files kept 10 ruler values; the ellipse follows from the size.
    extendOldRulerFloats(st.rfloats, width, height);
  }
  // Brings the index into -1..n-1, where -1 means no state. With three states a stored 7 becomes
  // 2; with none, a stored 0 becomes -1.
  if (s.rulers.current < -1 || s.rulers.current >= n) s.rulers.current = n - 1;
  // Set last, so a record that broke off half way does not count as present in the stage.
  s.haveRulers = true;
  return true;
}

// ---- Paper texture -----------------------------------------------------------------------

int _cvd::write_CanvasTexture() {
  // The fixed body is seven floats, four bytes and two ints: 28 + 4 + 8 = 40 bytes, the constant
  // returned at the end. Adding a field means changing that constant and read_CanvasTexture as
  // well.
  const _doctex& t = doc[docIndex].paperTexture;
  putFloat(float(t.size));
  // The document's contrast and brightness are centred on 100, the file's on 0. A contrast of 130
  // is stored as 0.3, one of 100 as 0, and fractions of a unit are lost in the rounding.
  putFloat((std::round(t.contrast.val) - 100) / 100);
  putFloat((std::round(t.brightness.val) - 100) / 100);
  putFloat(t.overOpacity.val);
  putFloat(t.underOpacity.val);
  putByte(t.invert);
  putByte(t.mirrored);
  putByte(t.overOn);
  putByte(t.underOn);
  putFloat(t.offsetX.val);
  putFloat(t.offsetY.val);
  putInt(t.overBlend);
  putInt(t.underBlend);
  return 40;
}

bool _cvd::read_CanvasTexture(int64_t end) {
  _cvdstage& s = stage;
  // Contrast and brightness are staged in the file's scale, centred on 0, so whoever copies them
  // into a document has to undo the conversion made by write_CanvasTexture.
  float* floats[] = {&s.paperSize, &s.contrast, &s.brightness, &s.overOpacity, &s.underOpacity};
  for (float* f : floats)
    if (!getFloat(*f, end)) return false;
  if (!getByte(s.invert, end) || !getByte(s.mirrored, end) || !getByte(s.overOn, end) ||
      !getByte(s.underOn, end) || !getFloat(s.offsetX, end) || !getFloat(s.offsetY, end) ||
      !getInt(s.overBlend, end) || !getInt(s.underBlend, end))
    return false;
  // This must come before the clamps below: std::clamp hands a NaN back unchanged, because both of
  // its comparisons are false.
  for (float* f : {&s.paperSize, &s.contrast, &s.brightness, &s.overOpacity, &s.underOpacity, &s.offsetX,
                   &s.offsetY})
    if (!std::isfinite(*f)) *f = 0;
  s.overOpacity = std::clamp(s.overOpacity, 0.0f, 1.0f);
  s.underOpacity = std::clamp(s.underOpacity, 0.0f, 1.0f);
  s.havePaper = true;
  return true;
}

namespace {

// The texture's picture as the file carries it: grey, or R, G, B.
int texturePixels(const _texture& t, std::vector<uint8_t>& out) {
  // Negative dimensions count as zero, which gives an empty picture instead of a huge unsigned
  // size.
  const size_t count = size_t(std::max(t.width, 0)) * size_t(std::max(t.height, 0));
  // Colour is preferred when the texture has it, and only the first three channels of each pixel
  // are copied, so a fourth is dropped. The returned 3 or 1 is the channel count the caller must
  // write beside the pixels.
  if (t.colour && t.channels >= 3) {
    out.resize(count * 3);
    for (size_t i = 0; i < count; ++i) std::memcpy(&out[i * 3], t.colour + i * size_t(t.channels), 3);
    return 3;
  }
  // Without grey data the result is empty but the return is still 1. The writer recognises that
  // case by the empty vector.
  out.assign(t.grey, t.grey + (t.grey ? count : 0));
  return 1;
}

// Gives 0 for a file that cannot be opened, so callers cannot tell a missing file from an empty
// one. Longer files are capped at INT32_MAX because the record stores the length as an int32.
int32_t fileLength(const std::wstring& path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return 0;
  fseeko(f, 0, SEEK_END);
  const off_t n = ftello(f);
  std::fclose(f);
  return int32_t(std::clamp<off_t>(n, 0, INT32_MAX));
}

std::wstring libraryPath(const std::wstring& rel) { return std::wstring(profilePath) + L"Brush/Textures/" + rel; }

}  // namespace

// The body starts with the on flag, folder and name. An enabled texture adds its library file
// length, width, height, channels, a quality for JPG only, the coded size and the coded bytes. The
// tag chooses the coding and must be the one the record was begun with, since the reader picks its
// decoder by it.
int _cvd::write_CanvasTextureDATA(int32_t tag) {
  const _doctex& dt = doc[docIndex].paperTexture;
  const int64_t start = pos;
  putByte(dt.enabled);
  // The index has to lie within both the vector and numberOfTextures, which are kept separately.
  // When it does not, the names are written empty and the sizes as 0.
  const _texture* t = dt.textureIndex >= 0 && dt.textureIndex < int(texturef.size()) &&
                              dt.textureIndex < numberOfTextures
                          ? &texturef[size_t(dt.textureIndex)]
                          : nullptr;
  std::wstring folder, name;
  if (t) {
    // Splits at the last slash and cuts at the last dot: "Paper/Rough.v2.png" gives folder "Paper"
    // and name "Rough.v2". applyTexture joins them again with "/" and ".png" to search the
    // library.
    const size_t slash = t->relPath.rfind(L'/');
    folder = slash == std::wstring::npos ? L"" : t->relPath.substr(0, slash);
    name = slash == std::wstring::npos ? t->relPath : t->relPath.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
  }
  putWstring(folder);
  putWstring(name);
  // A texture that is switched off is stored by name alone; the reader stops at the same point
  // when the flag is 0.
  if (!dt.enabled) return int(pos - start);
  // Lets the reading side tell a library file of the same name but different content from the one
  // used here.
  putInt(t ? fileLength(libraryPath(t->relPath)) : 0);
  std::vector<uint8_t> px;
  const int ch = t ? texturePixels(*t, px) : 1;
  // With no pixels both sides become 0, which the reader takes as a texture that is named but not
  // carried.
  const int w = t && !px.empty() ? t->width : 0, h = t && !px.empty() ? t->height : 0;
  if (tag == cvdtag::paperRle) {
    putInt(w);
    putInt(h);
    putInt(ch);
    // Planes one after the other: grey, or red, green and blue.
    std::vector<uint8_t> planes(px.size());
    // Splits interleaved pixels into planes: R0 G0 B0 R1 G1 B1 becomes R0 R1 G0 G1 B0 B1. The
    // planes are then coded as ch * h rows of w bytes, so a 100 x 50 colour picture goes to
    // packRle as 150 rows of 100.
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i)
      for (int c = 0; c < ch; ++c) planes[size_t(c) * count + i] = px[i * size_t(ch) + size_t(c)];
    const int size = packRle(planes.data(), codedBuf, ch * h, w, true);
    // A row too long to code makes the whole save fail through writeOk; the comma expression
    // clears the flag and returns 0.
    if (size < 0) return writeOk = false, 0;
    putInt(size);
    put(codedBuf.data(), size_t(size));
  } else if (tag == cvdtag::paperPng) {
    if (w > 0) write_bufferAsPng(px.data(), w, h, ch);
    else putInt(0), putInt(0), putInt(ch), putInt(0);
  } else {
    std::vector<uint8_t> jpg;
    // An empty picture skips the encoder and leaves jpg empty, so the header below states a size
    // of 0 and no data follows.
    if (w > 0 && !jpegEncode(px.data(), w, h, ch, ch, cvdCompress.textureJpgQuality, jpg)) return writeOk = false, 0;
    for (int32_t v : {w, h, ch, cvdCompress.textureJpgQuality, int32_t(jpg.size())}) putInt(v);
    put(jpg.data(), jpg.size());
  }
  return int(pos - start);
}

bool _cvd::read_CanvasTextureDATA(int32_t tag, int64_t end) {
  _cvdtexture& t = stage.texture;
  // Starts from a blank texture, so nothing from an earlier paper record survives into this one.
  t = _cvdtexture();
  t.tag = tag;
  if (!getByte(t.on, end) || !getWstring(t.folder, end) || !getWstring(t.name, end)) return false;
  if (!t.on) return true;
  if (!getInt(t.fileLength, end)) return false;
  int32_t w = 0, h = 0, ch = 0, quality = 0, size = 0;
  if (!getInt(w, end) || !getInt(h, end) || !getInt(ch, end)) return false;
  if (tag == cvdtag::paperJpg && !getInt(quality, end)) return false;
  if (!getInt(size, end)) return false;
  // This is a success with pixels left empty. applyTexture can still choose the texture if the
  // library has it, and reports a failure otherwise.
  if (w == 0 || h == 0 || size == 0) return true;  // named, not carried
  // The product is formed in 64 bits so that large sides cannot wrap below the limit. With at most
  // 67,108,864 pixels and 3 channels, the later byte counts and ch * h also fit an int.
  if (w < 0 || h < 0 || int64_t(w) * h > kMaxTexturePixels || (ch != 1 && ch != 3))
    return fail(L"the paper texture's size is not possible");
  // Checked before codedBuf is resized, so a false size cannot ask for more memory than the record
  // has bytes.
  if (size < 0 || size > end - pos) return fail(L"the paper texture's data does not fit its record");
  codedBuf.resize(size_t(size));
  if (!get(codedBuf.data(), size, end)) return false;
  const size_t count = size_t(w) * size_t(h);
  if (tag == cvdtag::paperRle) {
    planeBuf.assign(count * size_t(ch), 0);
    int64_t written = 0;
    // Two separate conditions: the coded rows must use up the block exactly, and they must produce
    // exactly the stated pixel bytes. The -1 for a malformed row fails the first of them, as size
    // is above 0 here.
    if (unpackRle(codedBuf.data(), size, planeBuf.data(), ch * h, w, &written) != size ||
        written != int64_t(count) * ch)
      return fail(L"the paper texture's decoded size differs from its stated size");
    // Turns the planes back into interleaved pixels, the reverse of the loop in
    // write_CanvasTextureDATA.
    t.pixels.resize(count * size_t(ch));
    for (size_t i = 0; i < count; ++i)
      for (int c = 0; c < ch; ++c) t.pixels[i * size_t(ch) + size_t(c)] = planeBuf[size_t(c) * count + i];
  } else if (tag == cvdtag::paperPng) {
    int pw = 0, ph = 0, pn = 0;
    std::vector<uint8_t> png(codedBuf.begin(), codedBuf.end());
    // stb reports the size first, so a lying header allocates nothing.
    if (!stbi_info_from_memory(png.data(), size, &pw, &ph, &pn) || pw != w || ph != h)
      return fail(L"the paper texture's decoded size differs from its stated size");
    int outW = 0, outH = 0;
    std::vector<uint8_t> px;
    // Asking for ch channels makes stb convert to that layout, so the buffer holds w * h * ch
    // bytes whatever the PNG stored; pn only receives the PNG's own channel count. The copy below
    // relies on this and on the size matched above.
    unsigned char* data = stbi_load_from_memory(png.data(), size, &outW, &outH, &pn, ch);
    if (!data) return fail(L"the paper texture cannot be decoded");
    t.pixels.assign(data, data + count * size_t(ch));
    stbi_image_free(data);
  } else {
    int pw = 0, ph = 0;
    if (!jpegDecode(codedBuf.data(), size_t(size), ch, t.pixels, pw, ph, size_t(kMaxTexturePixels)) ||
        pw != w || ph != h)
      return fail(L"the paper texture's decoded size differs from its stated size");
  }
  // The dimensions are filled in only once decoding has succeeded, so they describe the bytes in
  // pixels.
  t.width = w;
  t.height = h;
  t.channels = ch;
  return true;
}

// Works on the staged texture and the live document together. It looks for the texture in the
// library, then imports the carried picture if no match will do. The document's texture fields are
// changed only on the paths that return true.
bool _cvd::applyTexture() {
  _DOCUMENT& d = doc[docIndex];
  _cvdtexture& t = stage.texture;
  const std::wstring rel = t.folder + L"/" + t.name + L".png";
  int found = -1;
  for (int i = 0; i < numberOfTextures && i < int(texturef.size()); ++i)
    if (texturef[size_t(i)].present && texturef[size_t(i)].relPath == rel) {
      found = i;
      break;
    }
  _doctex& dt = d.paperTexture;
  // A texture that is off is still selected if the library has it, so switching it on later shows
  // the right one; otherwise the first entry is selected. Nothing is imported in this case.
  if (!t.on) {
    dt.enabled = 0;
    dt.textureIndex = found >= 0 ? found : 0;
    return true;
  }
  // For run-length records the library file must also have the stated length, so a different
  // picture under the same name leads to an import. For PNG and JPG records a matching name is
  // enough.
  if (found >= 0 && (t.tag != cvdtag::paperRle || fileLength(libraryPath(rel)) == t.fileLength)) {
    dt.textureIndex = found;
    dt.enabled = 1;
    return true;
  }
  // Import: the folder and name come from the file and must stay one
  // component each, inside the library's texture folder.
  if (!cvdSafeName(t.folder) || !cvdSafeName(t.name))
    return fail(L"its folder or name is not allowed inside \"Brush/Textures/\"");
  if (t.pixels.empty()) return fail(L"the file does not carry the texture");
  std::wstring name = t.name;
  std::mt19937 random{std::random_device{}()};
  const std::wstring folderPath = libraryPath(t.folder);
  // Another texture of that name keeps its file: the import takes a new name.
  for (int tries = 0; tries < 100 && (found >= 0 || fileLength(folderPath + L"/" + name + L".png") > 0); ++tries) {
    // The suffix is a number from 10 to 88 added to the original name, not to the previous
    // attempt: "Rough" may become "Rough47" and then "Rough12".
    name = t.name + std::to_wstring(10 + int(random() % 79));
    // The match belonged to the original name. Left set, it would keep the loop going through all
    // its tries even after a free name had turned up.
    found = -1;
  }
  // Parents are created before children, so a profile without any texture library still gets the
  // full path.
  myCreateFolder(std::wstring(profilePath));
  myCreateFolder(std::wstring(profilePath) + L"Brush");
  myCreateFolder(std::wstring(profilePath) + L"Brush/Textures");
  myCreateFolder(folderPath);
  std::vector<uint8_t> png;
  const std::wstring full = folderPath + L"/" + name + L".png";
  // The library copy is always a PNG, whichever coding the record used, to agree with the ".png"
  // in the entry's path.
  if (!pngEncode(t.pixels.data(), t.width, t.height, t.channels, png) ||
      !writeFileThroughTemporary(full, png.data(), png.size()))
    return fail(L"it cannot be written into the texture library");
  _texture entry;
  entry.relPath = t.folder + L"/" + name + L".png";
  entry.name = name;
  entry.fullPath = full;
  entry.loadData(full);
  entry.present = 1;
  entry.getWri();
  // Brings the vector to exactly numberOfTextures entries so that the new one lands at that index.
  // With 12 textures the import becomes entry 12 and the count 13.
  texturef.resize(size_t(std::max<int>(numberOfTextures, 0)));
  texturef.push_back(entry);
  numberOfTextures = int32_t(texturef.size());
  dt.textureIndex = numberOfTextures - 1;
  dt.enabled = 1;
  return true;
}

// ---- Statistics ---------------------------------------------------------------------------

void _cvd::write_docStats() {
  // Stores totals: what earlier sessions left plus what this one has added. The session counters
  // are not reset here, so a second save again writes stored plus session and counts nothing
  // twice.
  const _docstat& s = doc[docIndex].stat;
  putInt(s.openings);
  putInt(s.storedStrokes + s.strokes);
  putInt(s.days);
  putDouble(s.storedActive + s.activeTime);
  putDouble(s.storedOpen + s.openTime);
  int32_t month = 0, day = 1;
  // The date written is that of the save, not one kept in the document.
  getCurrentMonthAndDay(month, day);
  putInt(month);
  putInt(day);
}

bool _cvd::read_docStats(int64_t end) {
  _cvdstage& s = stage;
  if (!getInt(s.openings, end) || !getInt(s.strokes, end) || !getInt(s.days, end) ||
      !getDouble(s.activeTime, end) || !getDouble(s.openTime, end) || !getInt(s.month, end) ||
      !getInt(s.day, end))
    return false;
  // The times are doubles straight from the file; a NaN or infinity would otherwise spread into
  // each later sum.
  if (!std::isfinite(s.activeTime)) s.activeTime = 0;
  if (!std::isfinite(s.openTime)) s.openTime = 0;
  s.haveStats = true;
  return true;
}

// ---- Kaleidoscope ---------------------------------------------------------------------------

void _cvd::write_kalei() {
  // A fixed layout without counts: four doubles, then 18 bytes of flags, ints and one float, 50
  // bytes in all. read_kalei takes the fields in the same order.
  const _kalei& k = doc[docIndex].kalei;
  putDouble(k.center.x);
  putDouble(k.center.y);
  putDouble(k.handle.x);
  putDouble(k.handle.y);
  putByte(k.angleSnap);
  putInt(k.listChoice);
  putFloat(k.pairs);
  putByte(k.duplicate);
  putByte(k.handlesFixed);
  putInt(k.mode);
  putByte(k.duplicateFlag);
  putByte(k.drawOutline);
  putByte(k.segmentFlag);
}

bool _cvd::read_kalei(int64_t end) {
  _kalei& k = stage.kalei;
  if (!getDouble(k.center.x, end) || !getDouble(k.center.y, end) || !getDouble(k.handle.x, end) ||
      !getDouble(k.handle.y, end) || !getByte(k.angleSnap, end) || !getInt(k.listChoice, end) ||
      !getFloat(k.pairs, end) || !getByte(k.duplicate, end) || !getByte(k.handlesFixed, end) ||
      !getInt(k.mode, end) || !getByte(k.duplicateFlag, end) || !getByte(k.drawOutline, end) ||
      !getByte(k.segmentFlag, end))
    return false;
  // Anything outside 1..64 falls back to 3 instead of being clamped, so 0.5 and 65 both become 3.
  // NaN needs the explicit test because it passes both comparisons.
  if (!std::isfinite(k.pairs) || k.pairs < 1 || k.pairs > 64) k.pairs = 3;
  stage.haveKalei = true;
  return true;
}

// ---- Text -------------------------------------------------------------------------------

int _cvd::write_layerText(int slot) {
  // The text is a sequence, not a nest: the block record, a line count, then for each line its
  // record, a run count and that many run records. The counts stand between the records, so the
  // reader must take them even after skipping a record it does not know.
  const _layer& l = doc[docIndex].layers[slot];
  if (!l.isText) return 0;
  const _mtext& t = l.text;
  int64_t r = beginRecord(cvdtag::textBlock);
  putInt(t.posX);
  putInt(t.posY);
  putDouble(t.angle);
  putByte(t.nameKept ? 1 : 0);
  for (const _vec2d& c : t.corners) putDouble(c.x), putDouble(c.y);
  endRecord(r);
  putInt(int32_t(t.lines.size()));
  for (const _mstrings& line : t.lines) {
    r = beginRecord(cvdtag::textLine);
    putInt(line.align);
    putFloat(line.size);
    putFloat(line.color.r);
    putFloat(line.color.g);
    putFloat(line.color.b);
    putWstring(line.family);
    putWstring(line.style);
    endRecord(r);
    putInt(int32_t(line.runs.size()));
    for (const _msubstr& run : line.runs) {
      r = beginRecord(cvdtag::textRun);
      putFloat(run.size);
      putFloat(run.color.r);
      putFloat(run.color.g);
      putFloat(run.color.b);
      // A run is stored as one character code, and an empty run as 32, a blank, so reading yields
      // exactly one letter for it.
      putInt(run.text.empty() ? 32 : int32_t(run.text[0]));
      putWstring(run.family);
      putWstring(run.style);
      endRecord(r);
    }
  }
  return 0;
}

namespace {

// A stored colour component: finite and within 0..1.
float textComponent(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// A stored letter: a character code a wide string can hold; others become a blank.
wchar_t textLetter(int32_t code) {
  // Zero would put a terminator inside the text, and D800 to DFFF are surrogate halves, which are
  // no characters by themselves.
  if (code <= 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return L' ';
  return wchar_t(code);
}

}  // namespace

bool _cvd::read_layerText(int64_t end, _cvdlayer& layer) {
  _mtext& t = layer.text;
  t.init();
  int32_t tag = 0;
  int64_t recEnd = 0;
  if (!getRecord(tag, recEnd, end)) return false;
  // A record with another tag is passed over and the text keeps the values from init. The seek to
  // recEnd below also skips any fields added after the known ones.
  if (tag == cvdtag::textBlock) {
    uint8_t kept = 0;
    if (!getInt(t.posX, recEnd) || !getInt(t.posY, recEnd) || !getDouble(t.angle, recEnd) || !getByte(kept, recEnd))
      return false;
    t.nameKept = kept != 0;
    for (_vec2d& c : t.corners)
      if (!getDouble(c.x, recEnd) || !getDouble(c.y, recEnd)) return false;
    if (!std::isfinite(t.angle)) t.angle = 0;
    // One bad coordinate moves the whole corner to the text's position, so no corner mixes a
    // stored value with a substitute.
    for (_vec2d& c : t.corners)
      if (!std::isfinite(c.x) || !std::isfinite(c.y)) c = _vec2d{double(t.posX), double(t.posY)};
  }
  if (!seekTo(recEnd)) return false;
  int32_t lines = 0;
  if (!getInt(lines, end)) return false;
  // A line takes at least its record head and run count.
  if (lines < 0 || int64_t(lines) * 12 > end - pos) return fail(L"a text's line count does not fit its record");
  t.lines.resize(size_t(lines));
  for (_mstrings& line : t.lines) {
    if (!getRecord(tag, recEnd, end)) return false;
    if (tag == cvdtag::textLine) {
      if (!getInt(line.align, recEnd) || !getFloat(line.size, recEnd) || !getFloat(line.color.r, recEnd) ||
          !getFloat(line.color.g, recEnd) || !getFloat(line.color.b, recEnd) || !getWstring(line.family, recEnd) ||
          !getWstring(line.style, recEnd))
        return false;
      if (line.align < 0 || line.align > 2) line.align = 0;
      line.size = clampTextSize(line.size);
      // The file holds no alpha for text colours, so it is set to opaque here and for the runs.
      line.color = _rgbaf{textComponent(line.color.r), textComponent(line.color.g), textComponent(line.color.b), 1};
    }
    if (!seekTo(recEnd)) return false;
    int32_t runs = 0;
    if (!getInt(runs, end)) return false;
    // A run needs at least its 8-byte record head, so the count is bounded before the runs are
    // allocated.
    if (runs < 0 || int64_t(runs) * 8 > end - pos) return fail(L"a text's run count does not fit its record");
    line.runs.resize(size_t(runs));
    for (_msubstr& run : line.runs) {
      if (!getRecord(tag, recEnd, end)) return false;
      if (tag == cvdtag::textRun) {
        int32_t code = 0;
        if (!getFloat(run.size, recEnd) || !getFloat(run.color.r, recEnd) || !getFloat(run.color.g, recEnd) ||
            !getFloat(run.color.b, recEnd) || !getInt(code, recEnd) || !getWstring(run.family, recEnd) ||
            !getWstring(run.style, recEnd))
          return false;
        run.size = clampTextSize(run.size);
        run.color = _rgbaf{textComponent(run.color.r), textComponent(run.color.g), textComponent(run.color.b), 1};
        run.text = std::wstring(1, textLetter(code));
      } else {
        // An unknown run record still occupies its place in the line with default values; only its
        // size is brought into the permitted range.
        run.size = clampTextSize(run.size);
      }
      if (!seekTo(recEnd)) return false;
    }
  }
  t.checkFontNeNayden();
  // The glyph fonts are rebuilt for the next text drawn.
  mttool.fontsLayer = -1;
  return true;
}

// ---- Old masks ----------------------------------------------------------------------------

void _cvd::convertOldMasks() {
  // Changes the live document's tiles in place, so the layers must already be in it. It must run
  // just once on a document: afterwards alpha is 255 throughout, and a second pass would turn each
  // mask tile black.
  _DOCUMENT& d = doc[docIndex];
  for (int p = 0; p < d.layersCount; ++p) {
    // The loop runs over stack positions, while layers are stored by slot; findId translates
    // between them.
    _layer& l = d.layers[d.findId(p)];
    if (!l.isMask) continue;
    for (int i = 0; i < gridSlots; ++i) {
      uint8_t* t = l.tiles[i].pixels;
      // A slot without a tile has no pixels to convert and stays empty.
      if (!t) continue;
      // Old masks held their coverage in alpha; now it is grey, opaque.
      for (int k = 0; k < tileBytes; k += 4) {
        // The coverage is inverted: alpha 255 becomes black 0, alpha 0 becomes white 255 and alpha
        // 64 becomes 191. It has to be read before the fourth byte is overwritten below.
        const uint8_t g = uint8_t(255 - t[k + 3]);
        t[k] = t[k + 1] = t[k + 2] = g;
        t[k + 3] = 255;
      }
    }
  }
}
