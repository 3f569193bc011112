// The native document file: writing it in one pass, reading it into a
// checked staging copy, and replacing a document with that copy.
//
// Contents: low-level records | writing | reading | replacing the document |
// entry points
#include "files/cvd_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "aids/mirror.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/new_document.h"
#include "document/tile_grid.h"
#include "files/autosave.h"
#include "files/background_save.h"
#include "files/files_globals.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "gldraw/progress_box.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/scratch_record.h"
#include "platform/user_folders.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

using namespace tilegrid;

namespace {

// The largest canvas a file may ask for: its pixels must fit the layer grid
// beside the canvas origin, and its buffers the memory of one document.
constexpr int32_t kMaxCanvasSide = gridPixels - gridMargin;
// 2^28 is 268,435,456 pixels. The decoded preview takes four bytes for each, 1 GiB, and the three
// planes together stay within a 32-bit count.
constexpr int64_t kMaxCanvasPixels = int64_t(1) << 28;
// The document model keeps the last slot for the quick mask.
constexpr int32_t kMaxFileLayers = kLayerSlots - 1;

std::wstring caption(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// The file name without folder and extension.
std::wstring stemOf(const std::wstring& path) {
  // "art/fish.v2.cvd" gives "fish.v2": the last dot counts. A name that begins with its last dot,
  // such as ".cvd", is kept whole.
  const size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

// ---- Low-level records -------------------------------------------------------------

bool _cvd::put(const void* data, size_t bytes) {
  // writeOk stays false after the first failed write, so callers may ignore single results and
  // test it at the end. pos advances regardless, because record lengths are computed from it.
  if (bytes && std::fwrite(data, 1, bytes, file) != bytes) writeOk = false;
  pos += int64_t(bytes);
  return writeOk;
}

bool _cvd::putWstring(const std::wstring& text) {
  // The common wide-string record: a count and the low 16 bits of each character.
  putInt(int32_t(text.size()));
  // "Ab" is stored as the count 2 and the bytes 41 00 62 00, low byte first; getWstring puts them
  // together in the same order.
  std::vector<uint8_t> bytes(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[i * 2] = uint8_t(text[i]);
    bytes[i * 2 + 1] = uint8_t(uint32_t(text[i]) >> 8);
  }
  return put(bytes.data(), bytes.size());
}

// The length is unknown until the content is written, so a zero holds its place. The position
// returned is that of the length word, and endRecord needs exactly this value; records can nest
// because each caller keeps its own.
int64_t _cvd::beginRecord(int32_t tag) {
  putInt(tag);
  const int64_t at = pos;
  putInt(0);
  return at;
}

bool _cvd::patchLength(int64_t lengthAt) {
  // The length counts what follows the length word: with the word at 100 and the writing position
  // at 116 it is 12. The same patch serves layer entries, which have a length but no tag.
  const int64_t length = pos - lengthAt - 4;
  // Lengths are 32-bit words: a record beyond them cannot be stored.
  if (length > INT32_MAX) {
    error = L"the document is too large for the file format";
    return writeOk = false;
  }
  const int32_t v = int32_t(length);
  // The jump back to the end puts the file where pos says it is; without it the next record would
  // overwrite the content just measured.
  if (fseeko(file, off_t(lengthAt), SEEK_SET) != 0 || std::fwrite(&v, 4, 1, file) != 1 ||
      fseeko(file, 0, SEEK_END) != 0)
    writeOk = false;
  return writeOk;
}

bool _cvd::endRecord(int64_t lengthAt) { return patchLength(lengthAt); }

bool _cvd::fail(const std::wstring& message) {
  // The first message wins, since it names the actual cause and outer readers may fail again on
  // the way out. Returning false lets a reader end with a single return statement.
  if (error.empty()) error = message;
  return false;
}

bool _cvd::get(void* data, int32_t bytes, int64_t end) {
  // Tested against the enclosing record as well as the file, before a byte is read, so a damaged
  // record cannot take bytes from the one after it.
  if (bytes < 0 || pos + bytes > end || pos + bytes > fileSize)
    return fail(L"the file ends inside a record");
  if (bytes && std::fread(data, 1, size_t(bytes), file) != size_t(bytes))
    return fail(L"the file cannot be read to its end");
  pos += bytes;
  return true;
}

bool _cvd::getWstring(std::wstring& text, int64_t end) {
  int32_t n = 0;
  if (!getInt(n, end)) return false;
  // Checked before the reserve, so that a damaged count cannot ask for more memory than the record
  // has bytes.
  if (n < 0 || int64_t(n) * 2 > end - pos) return fail(L"a text is longer than its record");
  std::wstring t;
  t.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c[2];
    if (!get(c, 2, end)) return false;
    const wchar_t ch = wchar_t(c[0] | (c[1] << 8));
    // With a count of 5 and the 0 at index 2, two characters remain and 4 bytes are skipped, so
    // the next field is read from its right place.
    if (ch == 0) {
      // The text ends at its first character 0; the rest is skipped.
      if (!seekTo(pos + int64_t(n - i - 1) * 2)) return false;
      break;
    }
    t.push_back(ch);
  }
  // An empty text leaves the target as it was.
  if (!t.empty()) text = std::move(t);
  return true;
}

// On success the position is at the content and recordEnd just behind it. A length of 0 is valid.
// A record must fit into the part that holds it, which keeps nested readers inside their parent.
bool _cvd::getRecord(int32_t& tag, int64_t& recordEnd, int64_t end) {
  int32_t length = 0;
  if (!getInt(tag, end) || !getInt(length, end)) return false;
  if (length < 0) return fail(L"a record has a negative length");
  if (pos + length > end) return fail(L"a record is longer than the part of the file that holds it");
  recordEnd = pos + length;
  return true;
}

// Besides jumping, this is how readers leave a record: going to its end passes over whatever they
// did not read, so added fields and unknown tags do no harm.
bool _cvd::seekTo(int64_t at) {
  if (at < 0 || at > fileSize) return fail(L"a record points outside the file");
  if (fseeko(file, off_t(at), SEEK_SET) != 0) return fail(L"the file cannot be read to its end");
  pos = at;
  return true;
}

// ---- Writing ----------------------------------------------------------------------------

bool _cvd::saveFile(const std::wstring& target, int index) {
  // path and, later, commit refer to the caller's string without copying it, so it must outlive
  // the call.
  path = &target;
  docIndex = index;
  writeOk = true;
  error.clear();
  bool ok = false;
  if (doc && index >= 0 && index < kDocumentCount && doc[index].isOpen()) {
    ok = saveThroughTemporary(target, [&](FILE* f) {
      file = f;
      pos = 0;
      const _DOCUMENT& d = doc[docIndex];
      putInt(cvdtag::magic);
      putInt(cvdtag::version);
      putInt(d.canvas.width);
      putInt(d.canvas.height);
      // The order is the order in the file, which the reader expects. The last term catches a
      // failed write that no section returned as its own result.
      return writeImageSection() && writeResourceSection() && writeLayersSection() && writeOk;
    });
  }
  file = nullptr;
  // Also reached when a section gave up early; otherwise a main thread waiting on docIndex would
  // wait until the thread's very end.
  if (inBackground) mthr.saver.releaseDocument();
  // In the background no box is shown here: the result goes through finish, and poll reports it on
  // the main thread.
  if (!ok && !inBackground) {
    const std::wstring text = L"Can not write file " + target;
    MessageBoxW(0, text.c_str(), L"Error", 0);
  }
  return ok;
}

bool _cvd::writeImageSection() {
  const _DOCUMENT& d = doc[docIndex];
  const int64_t at = beginRecord(cvdtag::imageSection);
  // With another layer mode the section is still written, but empty, because the reader expects it
  // in this place. Such a file has no preview to place as an image.
  if (cvdCompress.layerMode == 0 && d.renderdata) {
    // readImageSection decodes the preview only when these three words are exactly 0, 3 and 1.
    putInt(0);
    putInt(3);
    putInt(1);
    const int w = d.canvas.width, h = d.canvas.height;
    const size_t count = size_t(w) * size_t(h);
    // The channels are stored one after the other, not pixel by pixel: for a canvas of 2 by 1,
    // bytes 0 and 1 hold the first channel, 2 and 3 the second, 4 and 5 the third. To the packer
    // this is one image of 3 * h rows.
    std::vector<uint8_t> planes(count * 3);
    const bool lab = d.isColorModeLAB();
    for (size_t i = 0; i < count; ++i) {
      uint8_t p[4];
      // Converted in a copy of the pixel, so the composite on screen keeps its LAB values.
      std::memcpy(p, d.renderdata + i * 4, 4);
      if (lab) _mlab::LAB2RGB_table(p);
      planes[i] = p[0];
      planes[count + i] = p[1];
      planes[2 * count + i] = p[2];
    }
    // The composite is copied: the main thread may rebuild it from here on.
    if (inBackground) mthr.saver.renderDataInUse.store(0);
    const int size = packRle(planes.data(), codedBuf, 3 * h, w, true);
    if (size < 0) return fail(L"the preview is too wide for the file format"), writeOk = false;
    putInt(size);
    put(codedBuf.data(), size_t(size));
  } else {
    if (cvdCompress.layerMode == 0) {
      // No composite: an empty preview of the right shape keeps the section valid.
      putInt(0);
      putInt(3);
      putInt(1);
      std::vector<uint8_t> planes(size_t(d.canvas.width) * size_t(d.canvas.height) * 3, 255);
      const int size = packRle(planes.data(), codedBuf, 3 * d.canvas.height, d.canvas.width, true);
      if (size < 0) return writeOk = false;
      putInt(size);
      put(codedBuf.data(), size_t(size));
    }
    // Nothing was read from the composite on this path, but the flag was raised at the start and a
    // waiting main thread needs it lowered.
    if (inBackground) mthr.saver.renderDataInUse.store(0);
  }
  return endRecord(at);
}

bool _cvd::writeResourceSection() {
  const _DOCUMENT& d = doc[docIndex];
  const int64_t at = beginRecord(cvdtag::resourceSection);
  // The reader needs this record before the layer section: the count sets how many layer entries
  // it reads.
  int64_t r = beginRecord(cvdtag::layerCount);
  putInt(d.layersCount);
  putInt(gridTiles);
  putInt(tileSize);
  endRecord(r);

  r = beginRecord(cvdtag::currentLayers);
  // The file names layers by stack position, not by slot, because loading puts the layer at
  // position j into slot j. An invalid slot becomes -1, which commit turns into layer 0 for the
  // current layer and no layer for the reference.
  auto positionOf = [&](int slot) { return slot >= 0 && slot < kLayerSlots ? d.layers[slot].arrange : -1; };
  putInt(positionOf(d.currentLayer));
  putInt(positionOf(d.refLayer));
  endRecord(r);

  r = beginRecord(cvdtag::colourMode);
  putInt(d.colorMode);
  putInt(d.bgMode);
  putByte(d.bgColor.r);
  putByte(d.bgColor.g);
  putByte(d.bgColor.b);
  endRecord(r);

  r = beginRecord(cvdtag::resolution);
  putInt(d.dpi);
  endRecord(r);

  r = beginRecord(cvdtag::rulerStates);
  write_Rstates();
  endRecord(r);

  r = beginRecord(cvdtag::paperSettings);
  write_CanvasTexture();
  endRecord(r);

  // More than one form of the paper may be written: layer mode 2 with texturePng 1 stores both the
  // PNG and the JPG, while layer mode 0 without it stores just the RLE form.
  for (int32_t tag : {cvdtag::paperRle, cvdtag::paperPng, cvdtag::paperJpg}) {
    if (tag == cvdtag::paperRle && cvdCompress.layerMode != 0) continue;
    if (tag == cvdtag::paperPng && cvdCompress.texturePng != 1) continue;
    if (tag == cvdtag::paperJpg && cvdCompress.layerMode != 2) continue;
    r = beginRecord(tag);
    write_CanvasTextureDATA(tag);
    endRecord(r);
  }

  r = beginRecord(cvdtag::statistics);
  write_docStats();
  endRecord(r);

  r = beginRecord(cvdtag::kaleidoscope);
  write_kalei();
  endRecord(r);
  return endRecord(at);
}

bool _cvd::writeLayersSection() {
  const _DOCUMENT& d = doc[docIndex];
  const int64_t at = beginRecord(cvdtag::layerSection);
  const int count = d.layersCount;
  // Layers go out in stack order from position 0, which is what gives each its number in the file.
  for (int i = 0; i < count && writeOk; ++i) {
    const int slot = d.findId(i);
    if (slot < 0 || slot >= kLayerSlots) return fail(L"the layer stack is damaged"), writeOk = false;
    // Waits until no edit holds this slot, then keeps edits of it out until the next slot is
    // entered or the document is released. The progress bar is left to the main thread.
    if (inBackground) mthr.saver.enterLayer(docIndex, slot);
    else drawProgressBar(i, count, 300, 100, caption(621));
    if (!writeLayerEntry(slot)) return false;
  }
  // Every layer is written: the document may change while the file is finished.
  if (inBackground) mthr.saver.releaseDocument();
  return endRecord(at);
}

bool _cvd::writeLayerEntry(int slot) {
  const _DOCUMENT& d = doc[docIndex];
  const _layer& l = d.layers[slot];
  // An entry has two lengths without tags: one for the whole entry and one for its properties.
  // Both are patched once their ends are known, and they let the reader find the pixels and the
  // next layer whatever the properties contain.
  const int64_t entryAt = pos;
  putInt(0);
  const int64_t propsAt = pos;
  putInt(0);

  int64_t r = beginRecord(cvdtag::layerName);
  putWstring(l.name);
  // Stored relative to the canvas: an offset of gridMargin + 40 is written as 40, and commit adds
  // the margin again.
  putInt(int32_t(l.offsetX - gridMargin));
  putInt(int32_t(l.offsetY - gridMargin));
  putFloat(l.opacity);
  endRecord(r);

  r = beginRecord(cvdtag::layerMask);
  putByte(l.isMask);
  putByte(l.clipping);
  endRecord(r);

  r = beginRecord(cvdtag::layerFlags);
  putByte(l.preserveopacity);
  // In solo view the file keeps the visibility the layer has outside it.
  putByte(uint8_t(_sololayer::getRealLayerVisible(docIndex, slot)));
  putByte(l.maskLinked);
  putByte(l.locked);
  putInt(l.blendmode);
  putByte(l.labelColor.r);
  putByte(l.labelColor.g);
  putByte(l.labelColor.b);
  endRecord(r);

  r = beginRecord(cvdtag::layerFolder);
  putByte(l.isFolder);
  putByte(l.open);
  // The parent is turned into a stack position like the current layer; -1 stands for a layer
  // outside any folder.
  putInt(l.parent >= 0 && l.parent < kLayerSlots ? d.layers[l.parent].arrange : -1);
  endRecord(r);

  r = beginRecord(cvdtag::maskEmpty);
  // The reader looks at just the first byte of this word: 0 means black, anything else does not.
  putInt(l.maskBlack ? 0 : 255);
  endRecord(r);

  // An empty record means a layer without text, since readLayerEntry takes any content here as
  // text.
  r = beginRecord(cvdtag::layerText);
  write_layerText(slot);
  endRecord(r);
  patchLength(propsAt);

  if (cvdCompress.layerMode == 1) {
    r = beginRecord(cvdtag::pixelsPng);
    write_layerData_Png(slot);
  } else if (cvdCompress.layerMode == 2) {
    r = beginRecord(cvdtag::pixelsJpg);
    write_layerData_Jpg(slot);
  } else {
    r = beginRecord(cvdtag::pixelsRle);
    // The count precedes the tiles, so they are gone through twice. Both passes must find the same
    // tiles; in a background save enterLayer keeps edits of this slot away in between.
    int32_t count = 0;
    for (int i = 0; i < gridSlots; ++i) count += tileAt(slot, i) != nullptr;
    putInt(count);
    for (int i = 0; i < gridSlots && writeOk; ++i)
      if (tileAt(slot, i)) {
        putInt(i);
        write_tileData(slot, i);
      }
  }
  endRecord(r);
  return patchLength(entryAt);
}

// ---- Reading --------------------------------------------------------------------------

int _cvd::readHeaderSection() {
  int32_t magic = 0;
  // The comma records the message through fail and still returns 0, the failure value of the
  // section readers.
  if (!getInt(magic, fileSize) || magic != cvdtag::magic) return fail(L"Wrong file format"), 0;
  if (!getInt(version, fileSize) || !getInt(width, fileSize) || !getInt(height, fileSize)) return 0;
  // The product is taken in 64 bits: 50,000 by 50,000 is 2.5 billion, which would overflow a
  // 32-bit integer and could pass the test.
  if (width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide ||
      int64_t(width) * height > kMaxCanvasPixels)
    return fail(L"The document size in the file is not possible"), 0;
  // Four words have been read, so this is 16 and counts as success.
  return int(pos);
}

int _cvd::readImageSection() {
  int32_t tag = 0;
  int64_t end = 0;
  if (!getRecord(tag, end, fileSize)) return 0;
  if (tag != cvdtag::imageSection) return fail(L"Error read Image Section"), 0;
  // Decoded just when the picture alone is wanted; a normal load passes over it and builds the
  // picture from the layers.
  if (onlyImage && end > pos) {
    int32_t coding = 0, planes = 0, one = 0, size = 0;
    if (!getInt(coding, end) || !getInt(planes, end) || !getInt(one, end)) return 0;
    if (coding == 0 && planes == 3 && one == 1) {
      if (!getInt(size, end)) return 0;
      // The stated size is held against the section before the buffer is made, so a damaged value
      // cannot cause a huge allocation.
      if (size <= 0 || size > end - pos) return fail(L"the preview's size does not fit its section"), 0;
      codedBuf.resize(size_t(size));
      if (!get(codedBuf.data(), size, end)) return 0;
      const size_t count = size_t(width) * size_t(height);
      planeBuf.assign(count * 3, 0);
      int64_t written = 0;
      // Both directions must match: the packed bytes used up exactly and the planes filled
      // exactly. A canvas of 100 by 50 needs 15,000 bytes; one fewer would leave part of the
      // picture at 0.
      if (unpackRle(codedBuf.data(), size, planeBuf.data(), 3 * height, width, &written) != size ||
          written != int64_t(count) * 3)
        return fail(L"the preview's decoded size differs from its stated size"), 0;
      preview.resize(count * 4);
      // Puts the three planes back into pixels of four bytes; the file has no alpha for the
      // preview, so it is opaque.
      for (size_t i = 0; i < count; ++i) {
        preview[i * 4] = planeBuf[i];
        preview[i * 4 + 1] = planeBuf[count + i];
        preview[i * 4 + 2] = planeBuf[2 * count + i];
        preview[i * 4 + 3] = 255;
      }
    }
  }
  // The result is just a success value; the cap keeps it positive when the position lies beyond 2
  // GiB.
  return seekTo(end) ? int(std::min<int64_t>(pos, INT32_MAX)) : 0;
}

int _cvd::readResourceSection() {
  int32_t tag = 0;
  int64_t end = 0;
  if (!getRecord(tag, end, fileSize)) return 0;
  if (tag != cvdtag::resourceSection) return fail(L"Error read Section"), 0;
  _cvdstage& s = stage;
  // The records may come in any order. Each case reads what it knows, and the seek after the
  // switch goes to the record's end.
  while (pos < end) {
    int64_t recEnd = 0;
    if (!getRecord(tag, recEnd, end)) return 0;
    bool ok = true;
    switch (tag) {
      case cvdtag::layerCount:
        ok = getInt(s.count, recEnd) && getInt(fileGridSize, recEnd) && getInt(fileTileSize, recEnd);
        // Commit fills slots 0 to count - 1 without testing them again, so the range must be
        // settled here.
        if (ok && (s.count < 1 || s.count > kMaxFileLayers))
          ok = fail(L"The file has " + std::to_wstring(s.count) + L" layers; a document holds 1 to " +
                    std::to_wstring(kMaxFileLayers));
        if (ok && fileTileSize != tileSize) ok = fail(L"The file's tile size is not 128 pixels");
        break;
      case cvdtag::currentLayers:
        ok = getInt(s.current, recEnd) && getInt(s.reference, recEnd);
        break;
      case cvdtag::colourMode:
        ok = getInt(s.colorMode, recEnd) && getInt(s.bgMode, recEnd) && getByte(s.bgColor.r, recEnd) &&
             getByte(s.bgColor.g, recEnd) && getByte(s.bgColor.b, recEnd);
        // commit makes colour tables for modes 1 and 2; 0 needs none.
        if (ok && (s.colorMode < 0 || s.colorMode > 2)) ok = fail(L"The file's colour mode is unknown");
        break;
      case cvdtag::resolution: ok = getInt(s.dpi, recEnd); break;
      case cvdtag::rulerStates: ok = read_Rstates(recEnd); break;
      case cvdtag::paperSettings: ok = read_CanvasTexture(recEnd); break;
      case cvdtag::paperRle:
      case cvdtag::paperPng:
      case cvdtag::paperJpg: ok = read_CanvasTextureDATA(tag, recEnd); break;
      case cvdtag::statistics: ok = read_docStats(recEnd); break;
      case cvdtag::kaleidoscope: ok = read_kalei(recEnd); break;
      default: break;  // a record of a later version
    }
    if (!ok || !seekTo(recEnd)) return 0;
  }
  if (s.count < 1) return fail(L"The file names no layers"), 0;
  return seekTo(end) ? 1 : 0;
}

int _cvd::readLayersSection() {
  int32_t tag = 0;
  int64_t end = 0;
  if (!getRecord(tag, end, fileSize)) return 0;
  if (tag != cvdtag::layerSection) return fail(L"Error read Layer Section"), 0;
  stage.layers.clear();
  // Sized once, before the entries are read, so the references handed to readLayerEntry stay valid
  // throughout.
  stage.layers.resize(size_t(stage.count));
  for (int j = 0; j < stage.count; ++j) {
    if (!inBackground && !onlyImage) drawProgressBar(j, stage.count, 300, 100, caption(620));
    int32_t length = 0;
    if (!getInt(length, end)) return 0;
    if (length < 0 || pos + length > end) return fail(L"a layer entry is longer than the layer section"), 0;
    const int64_t entryEnd = pos + length;
    // The seek also passes over anything an entry holds after the pixels, so the next one starts
    // where its length says.
    if (!readLayerEntry(entryEnd, stage.layers[size_t(j)]) || !seekTo(entryEnd)) return 0;
  }
  // Parents are stack positions of folders read with the file.
  for (_cvdlayer& l : stage.layers)
    if (l.parent != -1 && (l.parent < 0 || l.parent >= stage.count))
      return fail(L"a layer names a folder that is not in the file"), 0;
  return seekTo(end) ? 1 : 0;
}

bool _cvd::readLayerEntry(int64_t end, _cvdlayer& l) {
  int32_t propsLength = 0;
  if (!getInt(propsLength, end)) return false;
  if (propsLength < 0 || pos + propsLength > end) return fail(L"a layer's properties are longer than its entry");
  const int64_t propsEnd = pos + propsLength;
  int32_t tag = 0;
  while (pos < propsEnd) {
    int64_t recEnd = 0;
    if (!getRecord(tag, recEnd, propsEnd)) return false;
    bool ok = true;
    switch (tag) {
      case cvdtag::layerName:
        ok = getWstring(l.name, recEnd) && getInt(l.x, recEnd) && getInt(l.y, recEnd) &&
             getFloat(l.opacity, recEnd);
        // clamp would let a NaN through, so values that are not finite become fully opaque first.
        if (ok) l.opacity = std::isfinite(l.opacity) ? std::clamp(l.opacity, 0.0f, 1.0f) : 1.0f;
        break;
      case cvdtag::layerMask: ok = getByte(l.isMask, recEnd) && getByte(l.clipping, recEnd); break;
      case cvdtag::layerFlags:
        ok = getByte(l.preserve, recEnd) && getByte(l.visible, recEnd) && getByte(l.maskLinked, recEnd) &&
             getByte(l.locked, recEnd) && getInt(l.blend, recEnd) && getByte(l.label.r, recEnd) &&
             getByte(l.label.g, recEnd) && getByte(l.label.b, recEnd);
        if (ok && (l.blend < 0 || l.blend > 26)) ok = fail(L"a layer's blend mode is unknown");
        break;
      case cvdtag::layerFolder:
        ok = getByte(l.isFolder, recEnd) && getByte(l.open, recEnd) && getInt(l.parent, recEnd);
        break;
      case cvdtag::maskEmpty: {
        uint8_t first = 255;
        ok = getByte(first, recEnd);
        l.maskBlack = first == 0;
        break;
      }
      case cvdtag::layerText:
        l.isText = recEnd > pos;
        if (l.isText) ok = read_layerText(recEnd, l);
        break;
      default: break;
    }
    if (!ok || !seekTo(recEnd)) return false;
  }
  // From here the rest of the entry is the pixel record; the position must be exactly at the end
  // of the properties.
  if (!seekTo(propsEnd)) return false;

  int64_t pixEnd = 0;
  if (pos >= end) return true;  // no pixel record: an empty layer
  if (!getRecord(tag, pixEnd, end)) return false;
  if (tag == cvdtag::pixelsRle) {
    int32_t count = 0;
    if (!getInt(count, pixEnd)) return false;
    // Each tile takes at least its index and size.
    if (count < 0 || count > gridSlots || int64_t(count) * 8 > pixEnd - pos)
      return fail(L"a layer's tile count does not fit its record");
    // A second tile with the same index would replace the first one's pointer in commit, and its
    // memory would be lost.
    std::vector<uint8_t> seen(gridSlots, 0);
    l.tiles.reserve(size_t(count));
    for (int32_t t = 0; t < count; ++t) {
      int32_t index = 0;
      if (!getInt(index, pixEnd)) return false;
      if (index < 0 || index >= gridSlots) return fail(L"a tile index lies outside the tile grid");
      if (seen[size_t(index)]) return fail(L"a tile is stored twice");
      seen[size_t(index)] = 1;
      // The staging copy owns the tile until commit, so a failure in a later tile or layer frees
      // those already read.
      std::unique_ptr<uint8_t[]> tile;
      if (!read_tileData(pixEnd, tile)) return false;
      l.tiles.emplace_back(index, std::move(tile));
    }
    return true;
  }
  if (tag == cvdtag::pixelsPng && pixEnd > pos) return read_layerData_Png(pixEnd, l);
  if (tag == cvdtag::pixelsJpg && pixEnd > pos) return read_layerData_Jpg(pixEnd, l);
  // A pixel record of an unknown kind, or an empty PNG or JPG record, gives an empty layer and not
  // an error.
  return true;
}

int _cvd::readFile(const std::wstring& source, int index, bool finish) {
  path = &source;
  docIndex = index;
  error.clear();
  preview.clear();
  // Everything is read into this fresh staging copy. The open documents stay untouched until the
  // whole file has passed its checks and commit runs.
  stage = _cvdstage();
  file = _wfopen(source, L"rb");
  if (!file) {
    MessageBoxW(0, L"Can not read file", L"Error", 0);
    return 0;
  }
  fseeko(file, 0, SEEK_END);
  fileSize = ftello(file);
  fseeko(file, 0, SEEK_SET);
  pos = 0;
  const bool read = readHeaderSection() && readImageSection() &&
                    (onlyImage || (readResourceSection() && readLayersSection()));
  std::fclose(file);
  file = nullptr;
  if (!read) {
    // commit would have used up this flag; after a failed read it must not decide how the next
    // file is opened.
    if (!onlyImage) gtemp.reopenFl = 0;
    // The comparison is by text, so this string has to stay the same as the one in
    // readHeaderSection.
    const std::wstring text = error == L"Wrong file format" ? error : L"Can not read file: " + error;
    MessageBoxW(0, text.c_str(), L"Error", 0);
    stage = _cvdstage();
    return 0;
  }
  // Placing an image ends here: neither commit nor the finishing steps touch a document.
  if (onlyImage) return 1;
  if (!commit(index)) {
    MessageBoxW(0, error.c_str(), L"Error", 0);
    return 0;
  }
  if (finish) {
    _DOCUMENT& d = doc[docIndex];
    // Masks of these versions are converted before the loop below derives tile ranges and previews
    // from the pixels.
    if (version <= 230) convertOldMasks();
    // The values come from the document itself: commit stored them as plain fields, and
    // confirmDocSet is given the same ones to apply.
    _docset settings;
    settings.bgMode = d.bgMode;
    settings.colorMode = d.colorMode;
    settings.bgColor = d.bgColor;
    d.confirmDocSet(settings, false);
    d.fillUnderlayerByBgc();
    d.remakeUnderlayerInstant();
    for (int p = 0; p < d.layersCount; ++p) {
      _layer& l = d.layers[d.findId(p)];
      l.calculateMinmaxtileAll();
      l.calculateOpt();
      l.makePreviewTexture(false);
      l.optSetFullBox();
    }
    d.layers[d.currentLayer].makePreviewTexture();
    d.refresh();
  }
  return 1;
}

int _cvd::loadFile(const std::wstring& source, int index) { return readFile(source, index, true); }
int _cvd::loadFileSimple(const std::wstring& source, int index) { return readFile(source, index, false); }

// ---- Replacing the document -------------------------------------------------------------

bool _cvd::commit(int index) {
  if (!doc || index < 0 || index >= kDocumentCount) return fail(L"No document to read into");
  _DOCUMENT& old = doc[index];
  // The target is replaced when it is closed, has the same path, has modified at 1, or a reopening
  // was asked for. With modified at 0 or 2, 2 being the mark for unsaved work, a file from another
  // path goes into a new document.
  const bool reuse = !old.isOpen() || old.path == *path || old.modified == 1 || gtemp.reopenFl;
  // Cleared before the first step that can fail, so one request serves one load.
  gtemp.reopenFl = 0;
  if (reuse) {
    old.docIndex = index;
    old.newCanvas(width, height, L"load");
    if (!old.isOpen()) return fail(L"The document cannot be replaced now");
    cd = index;
  } else if (newDoc(width, height, L"load") < 0) {
    return fail(L"Too many documents are open");
  }
  // The document may not be the one asked for, since newDoc chooses its own; the code after this
  // point goes by docIndex, never by index.
  docIndex = cd;
  _DOCUMENT& d = doc[docIndex];
  _cvdstage& s = stage;

  // Starts at 1: slot 0 comes with the new canvas, the others must be set up before they take
  // their content.
  for (int j = 1; j < s.count; ++j) {
    d.layers[j].arrange = j;
    d.layers[j].init(width, height, j);
  }
  d.layersCount = s.count;
  for (int j = 0; j < s.count; ++j) {
    _cvdlayer& in = s.layers[size_t(j)];
    _layer& l = d.layers[j];
    if (!in.name.empty()) l.name = in.name;
    l.offsetX = int64_t(in.x) + gridMargin;
    l.offsetY = int64_t(in.y) + gridMargin;
    l.opacity = in.opacity;
    l.isMask = in.isMask;
    l.clipping = in.clipping;
    l.preserveopacity = in.preserve;
    l.visible = in.visible;
    l.maskLinked = in.maskLinked;
    l.locked = in.locked;
    l.blendmode = in.blend;
    l.labelColor = _rgba{in.label.r, in.label.g, in.label.b, 255};
    l.isFolder = in.isFolder;
    l.open = in.open;
    l.parent = in.parent;  // slot and stack position are equal after loading
    l.maskBlack = in.maskBlack;
    l.isText = in.isText;
    if (in.isText) {
      // Moved, not copied; the layer number and the layout offsets belong to the new layer and are
      // set again.
      l.text = std::move(in.text);
      l.text.layerIndex = l.id;
      l.text.layoutOffX = int32_t(l.offsetX);
      l.text.layoutOffY = int32_t(l.offsetY);
    }
    for (auto& [i, tile] : in.tiles) {
      // release hands the memory from the staging copy to the layer; the clear below then drops
      // just empty pointers.
      l.tiles[i].pixels = tile.release();
      l.tiles[i].full = 0;
      // The index runs row by row, and the mask and shift split it. With 64 tiles to a row, index
      // 130 would be column 2, row 2.
      l.calculateMinmaxtile(i & (gridTiles - 1), i >> gridShift);
    }
    in.tiles.clear();
  }
  d.currentLayer = s.current >= 0 && s.current < s.count ? s.current : 0;
  d.refLayer = s.reference >= 0 && s.reference < s.count ? s.reference : kNoLayer;
  // The bundle starts again with the current layer alone; slots of the previous document would
  // name the wrong layers.
  d.bundle.slots.assign(1, d.currentLayer);
  d.colorMode = s.colorMode;
  if (d.colorMode == 1) _mlab::createTables_LAB();
  if (d.colorMode == 2) _mlab::createTables_CvdLAB();
  d.bgMode = s.bgMode;
  d.bgColor = _rgba{s.bgColor.r, s.bgColor.g, s.bgColor.b, 255};
  d.dpi = s.dpi;
  if (s.haveRulers) {
    d.rulerStates = std::move(s.rulers);
    d.ruler.active = s.rulerOn;
    if (d.mirror) d.mirror->on = s.mirrorOn;
    d.guidesMode = s.guidesMode;
    // The file's current state is applied, and the aids stay where it put
    // them (no centring at their first drawing).
    if (!d.rulerStates.states.empty()) {
      d.rulerPosUnset = 0;
      ++d.rulerStates.current;
      d.rulerStates.changeState(d, true);
    }
  }
  if (s.haveStats) {
    // This load counts as one more opening.
    d.stat.openings = s.openings + 1;
    d.stat.storedStrokes = s.strokes;
    int32_t month = 0, day = 1;
    getCurrentMonthAndDay(month, day);
    // A file saved on 3 May with 4 days stays at 4 when opened on 3 May and becomes 5 when opened
    // on 4 May.
    d.stat.days = s.days + ((month != s.month || day != s.day) ? 1 : 0);
    d.stat.storedActive = s.activeTime;
    d.stat.storedOpen = s.openTime;
  }
  if (s.haveKalei) {
    d.kalei = s.kalei;
    d.kalei.recentre = 0;  // the loaded centre and handle stay where they were saved
  }
  d.path = *path;
  d.name = stemOf(*path);
  d.modified = 0;
  if (s.havePaper || s.texture.tag) {
    // Taken before applyTexture can change it: a paper that was already on has its data made
    // again, one newly switched on goes through doEnable.
    const bool wasOn = d.paperTexture.enabled;
    _doctex& t = d.paperTexture;
    t.size = int32_t(std::clamp(s.paperSize, 1.0f, 4096.0f));
    t.sizeValue.val = float(t.size);
    // The file centres both values on 0, the controls on 100: -0.25 becomes 75 and 0 becomes 100.
    t.contrast.val = (s.contrast + 1) * 100;
    t.brightness.val = (s.brightness + 1) * 100;
    t.overOpacity.val = s.overOpacity;
    t.underOpacity.val = s.underOpacity;
    t.invert = s.invert;
    t.mirrored = s.mirrored;
    t.overOn = s.overOn;
    t.underOn = s.underOn;
    t.offsetX.val = s.offsetX;
    t.offsetY.val = s.offsetY;
    t.overBlend = std::clamp(s.overBlend, 0, 26);
    t.underBlend = std::clamp(s.underBlend, 0, 26);
    if (s.texture.tag && !applyTexture()) {
      // The pixels are read; only the paper is missing. Say so and go on.
      MessageBoxW(0, (L"The paper texture of the file was not loaded: " + error).c_str(), L"Warning", 0);
      t.enabled = 0;
    }
    if (t.enabled && wasOn) t.makeData(t.size);
    else if (t.enabled) t.doEnable();
  }
  return true;
}

// ---- Entry points -------------------------------------------------------------------------

bool saveCvdFormat(const std::wstring& path) {
  _trail trail("saveCvdFormat");
  // Lets a background save finish its file and reports its outcome, so that two writers never run
  // at once.
  mthr.saver.waitForFileSaving_withHDD();
  bool ok = false;
  if (doc && doc[cd].isOpen()) {
    _DOCUMENT& d = doc[cd];
    if (d.paperTexture.enabled && d.paperTexture.overOn && d.renderdata) {
      d.paperTexture.addOverlayLayer(d.renderdata, 0, 0, d.canvas.width, d.canvas.height, false);
      d.refresh();
    }
    drawProgressBar(0, 1, 300, 100, caption(621));
    _cvd c;
    c.inBackground = 0;
    ok = c.saveFile(path, cd);
  }
  return ok;
}

bool saveCvdFormat_THREAD(const std::wstring& path) {
  _savepsdthread& s = mthr.saver;
  _cvd c;
  c.inBackground = 1;
  // The index comes from the saver and not from cd, because the artist may switch documents while
  // the thread runs.
  const bool ok = c.saveFile(path, s.docIndex.load());
  s.releaseDocument();
  return ok;
}

int loadCvdFormat(const std::wstring& path) {
  _trail trail("loadCvdFormat");
  mthr.saver.waitForFileSaving_withHDD();
  int result = 0;
  // With this flag the file is wanted as a picture for the current layer, and no document is
  // opened or replaced.
  if (gtemp.placeImageFl) {
    result = loadCvdFormatOnlyImageResource(path);
  } else {
    drawProgressBar(0, 1, 300, 100, caption(620));
    _cvd c;
    result = c.loadFile(path, cd);
  }
  return result;
}

int loadCvdFormatOnlyImageResource(const std::wstring& path) {
  _trail trail("loadCvdFormatOnlyImageResource");
  _cvd c;
  c.onlyImage = 1;
  const int result = c.loadFile(path, cd);
  // A file without a stored preview still reads successfully, so the preview is tested separately;
  // nothing is placed then and the result stays 1.
  if (result && !c.preview.empty() && doc && doc[cd].isOpen()) {
    _DOCUMENT& d = doc[cd];
    d.layers[d.currentLayer].loadFonNotInvert(c.width, c.height, c.preview.data());
  }
  return result;
}
