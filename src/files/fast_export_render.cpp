// Quick export of one layer: the six framings of the size modes and the
// output step they share.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/fast_export.h"
#include "files/image_files.h"
#include "foundation/colours.h"
#include "foundation/lab_tables.h"
#include "foundation/resample.h"
#include "foundation/strings.h"
#include "platform/message_boxes.h"
#include "platform/safe_save.h"

namespace {

// The largest side a quick export writes.
constexpr int kMaxSide = 30000;

using _pixels = std::unique_ptr<uint8_t[]>;

_DOCUMENT* currentDocument() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// The trailing parentheses zero the buffer, which makes it transparent. The sides are widened
// before multiplying because 30000 x 30000 x 4 bytes does not fit an int.
_pixels transparent(int w, int h) { return _pixels(new uint8_t[size_t(w) * size_t(h) * 4]()); }

// Copies a w x h image into a W x H one at (x, y), dropping what falls outside.
void place(const uint8_t* src, int w, int h, uint8_t* dst, int W, int H, int x, int y) {
  // c0 and c1 bound the source columns that land inside the target. With w = 10, W = 8 and x = -1
  // they are 1 and 9, so eight columns go to positions 0 to 7.
  const int c0 = std::max(0, -x), c1 = std::min(w, W - x);
  if (c0 >= c1) return;
  // Rows are clipped the same way: negative y skips the first ones, and the loop ends at the lower
  // edge of either image.
  for (int r = std::max(0, -y); r < h && r + y < H; ++r)
    std::memcpy(dst + (size_t(r + y) * size_t(W) + size_t(x + c0)) * 4,
                src + (size_t(r) * size_t(w) + size_t(c0)) * 4, size_t(c1 - c0) * 4);
}

// An output side above kMaxSide is refused with a message.
bool sizeAllowed(int64_t w, int64_t h) {
  // The sides arrive as 64-bit values, so a layer side plus two gaps is tested before it is
  // narrowed to int.
  if (w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide) return true;
  MessageBoxW(0, L"Size too large", L"Corvendale", 0);
  return false;
}

// The current layer's content cropped to its bounds, with its opacity.
_pixels layerContent(int& w, int& h) {
  // Returns null when no document is open or the layer has no content; callers treat both as an
  // empty layer. On success w and h hold the size of the cropped content.
  _DOCUMENT* d = currentDocument();
  if (!d) return nullptr;
  uint8_t* buffer = nullptr;
  w = h = 0;
  d->layers[d->currentLayer].getImageFromLayer(&w, &h, &buffer);
  if (!buffer || w <= 0 || h <= 0) {
    delete[] buffer;
    return nullptr;
  }
  // From here the smart pointer owns the buffer that getImageFromLayer handed over and frees it
  // with delete[].
  return _pixels(buffer);
}

}  // namespace

// The shared last step of all size modes. It changes the caller's pixels in place, so the buffer
// must not be used as the original picture afterwards.
bool _fastexport::writeImage(const std::wstring& path, int format, uint8_t* rgba, int w, int h) {
  const size_t count = size_t(w) * size_t(h);
  if (format == 1) {
    // JPEG has no alpha, so each colour is mixed towards 255 by its transparency: value 100 with
    // alpha 51 gives 100 * 0.2 + 0.8 * 255 = 224.
    for (size_t i = 0; i < count; ++i) {
      uint8_t* p = rgba + i * 4;
      const float a = float(p[3]) / 255.0f;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(int(float(p[c]) * a + (1 - a) * 255 + 0.5f));
      p[3] = 255;
    }
  }
  const _DOCUMENT* d = currentDocument();
  if (d && d->isColorModeLAB())
    for (size_t i = 0; i < count; ++i) _mlab::LAB2RGB_table(rgba + i * 4);
  std::vector<uint8_t> out;
  bool ok = false;
  if (format == 1) ok = jpegEncode(rgba, w, h, 3, 4, caclJpgQuality(), out);
  else ok = pngEncode(rgba, w, h, 4, out);
  // A failed encode stops here, so the target is not touched in that case.
  ok = ok && writeFileThroughTemporary(path, out.data(), out.size());
  // Feeds destination mode 1 in doExport and the folder shown by getLastsavePath.
  lastSaveFolder = deleteFilenameFromPath_withSlash(path);
  return ok;
}

// Size mode 0: the output has the size of the canvas and the layer keeps its place on it. Each
// canvas pixel is sampled from the layer, then adjusted by a mask if there is one.
bool _fastexport::saveLayer(const wchar_t* path, int format) {
  _DOCUMENT* d = currentDocument();
  if (!d) return false;
  const int W = d->canvas.width, H = d->canvas.height;
  if (W <= 0 || H <= 0) return false;
  const _layer& l = d->layers[d->currentLayer];
  const _layer* mask = nullptr;
  if (!l.isMask) {
    // Only the layer directly above, at arrange + 1, can act as the mask, and only while it is
    // visible. A mask layer being exported gets no mask itself.
    const int above = d->findId(l.arrange + 1);
    if (above >= 0 && above < kLayerSlots && d->layers[above].isMask && d->layers[above].visible)
      mask = &d->layers[above];
  }
  const uint8_t empty = l.maskBlack ? 0 : 255;
  _pixels out = transparent(W, H);
  uint8_t* o = out.get();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x, o += 4) {
      uint8_t p[4];
      d->getPixelsFromLayer3(x, y, l, p);
      int A = p[3];
      if (mask) {
        uint8_t m[4];
        d->getPixelsFromLayer3(x, y, *mask, m);
        // Where the mask has no pixel, its base colour applies: black hides the layer there, white
        // leaves it as it is.
        if (m[3] == 0) m[0] = m[1] = m[2] = mask->maskBlack ? 0 : 255;
        const int v = getGammacor(m);
        // The mask value scales the alpha: 200 with a mask value of 128 gives 200 * 128 / 255,
        // rounded to 100.
        A = int(float(A) * float(v) / 255.0f + 0.5f);
      }
      if (l.isMask) {
        // A mask is written as an opaque grey picture, with its untouched areas filled by its base
        // colour.
        if (A == 0) p[0] = p[1] = p[2] = empty;
        o[0] = o[1] = o[2] = uint8_t(getGammacor(p));
        o[3] = 255;
      } else {
        std::memcpy(o, p, 3);
        // Alpha 254 is written as fully opaque; other values pass unchanged.
        o[3] = uint8_t(A == 254 ? 255 : A);
      }
    }
  return writeImage(path, format, out.get(), W, H);
}

// Size mode 1: the content at its own size with the gap on all four sides. A 100 x 40 layer with
// gap 10 gives 120 x 60, content at (10, 10).
bool _fastexport::saveLayer_Bounds(const wchar_t* path, int format, std::wstring& text) {
  int w = 0, h = 0;
  _pixels content = layerContent(w, h);
  if (!content) return text = L"Empty layer", false;
  const int64_t W = int64_t(w) + 2 * int64_t(gap), H = int64_t(h) + 2 * int64_t(gap);
  if (!sizeAllowed(W, H)) return false;
  _pixels out = transparent(int(W), int(H));
  place(content.get(), w, h, out.get(), int(W), int(H), gap, gap);
  const bool ok = writeImage(path, format, out.get(), int(W), int(H));
  text = ok ? L"OK" : L"error save";
  return ok;
}

// Size mode 2: a square whose side is the longer content side plus two gaps. For 100 x 40 and gap
// 10 the side is 120; y is (100 - 40) / 2 = 30, so the content lands at (10, 40).
bool _fastexport::saveLayer_Bounds_Quad(const wchar_t* path, int format, std::wstring& text) {
  int w = 0, h = 0;
  _pixels content = layerContent(w, h);
  if (!content) return text = L"Empty layer", false;
  const int s = std::max(w, h);
  const int64_t W = int64_t(s) + 2 * int64_t(gap);
  if (!sizeAllowed(W, W)) return false;
  _pixels out = transparent(int(W), int(W));
  const int x = w < h ? (s - w) / 2 : 0, y = w < h ? 0 : (s - h) / 2;
  place(content.get(), w, h, out.get(), int(W), int(W), gap + x, gap + y);
  const bool ok = writeImage(path, format, out.get(), int(W), int(W));
  text = ok ? L"OK" : L"error save";
  return ok;
}

// Places the content into E x F: centred as it is, or scaled to fit the size
// less the gap and centred within the gap.
bool _fastexport::fitted(const uint8_t* content, int w, int h, int E, int F, uint8_t* out) {
  if (!fitToSize) {
    // The content keeps its pixel size and the gap plays no part; offsets turn negative when it is
    // larger than the frame, and place cuts the overhang.
    place(content, w, h, out, E, F, E / 2 - w / 2, F / 2 - h / 2);
    return true;
  }
  const double g = gap;
  // The smaller ratio wins, so both sides fit. For 360 x 80 in a 200 x 100 frame with gap 10 the
  // ratios are 0.5 and 1, giving 180 x 40 at (10, 30).
  const double sv = (F - 2 * g) / h, sh = (E - 2 * g) / w;
  const double s = sv <= sh ? sv : sh;
  const double sw = w * s, shh = h * s;
  // Gaps that use up the frame make the scale zero or negative: a height of 100 with gap 50 leaves
  // nothing. This must be caught before the resize.
  if (!(sw >= 2 && shh >= 2)) {
    MessageBoxW(0, L"Gaps too large", L"Corvendale", 0);
    return false;
  }
  const int nw = int(sw), nh = int(shh);
  uint8_t* scaled = nullptr;
  imageBufResize(w, h, nw, nh, content, &scaled);
  if (!scaled) return false;
  // Takes ownership of the resized buffer, so it is freed once it has been placed.
  _pixels keep(scaled);
  place(scaled, nw, nh, out, E, F, int((E - 2 * g) / 2 - sw / 2 + g), int((F - 2 * g) / 2 - shh / 2 + g));
  return true;
}

// Size mode 3: the frame is exactly customWidth x customHeight. When the size or the gaps are
// refused, text keeps the caller's value, so doExport does not mistake it for an empty layer.
bool _fastexport::saveLayer_Custom(const wchar_t* path, int format, std::wstring& text) {
  int w = 0, h = 0;
  _pixels content = layerContent(w, h);
  if (!content) return text = L"Empty layer", false;
  const int E = customWidth, F = customHeight;
  if (!sizeAllowed(E, F)) return false;
  _pixels out = transparent(E, F);
  uint8_t* c = content.get();
  if (!fitted(c, w, h, E, F, out.get())) return false;
  const bool ok = writeImage(path, format, out.get(), E, F);
  text = ok ? L"OK" : L"error save";
  return ok;
}

// Size modes 4 and 5: one side comes from the settings and the other from the content.
bool _fastexport::saveLayer_Custom_WidthOrHeight(const wchar_t* path, int format, std::wstring& text,
                                                 bool widthGiven) {
  int w = 0, h = 0;
  _pixels content = layerContent(w, h);
  if (!content) return text = L"Empty layer", false;
  int64_t E = 0, F = 0;
  if (widthGiven) {
    E = customWidth;
    // When fitting, the free side follows the proportions: 400 x 100 content with a width of 200
    // gives a height of 50. Otherwise it is the content's own height.
    F = fitToSize ? int64_t(float(E) * (float(h) / float(w))) : h;
  } else {
    F = customHeight;
    E = fitToSize ? int64_t(float(F) * (float(w) / float(h))) : w;
  }
  // A derived side can be cut down to 0, as 8 * (1 / 100) is. It is raised to 1 for this test
  // only, so the next test refuses it with its own message.
  if (!sizeAllowed(std::max<int64_t>(E, 1), std::max<int64_t>(F, 1))) return false;
  if (fitToSize && (E < 2 || F < 2)) {
    MessageBoxW(0, L"Gaps too large", L"Corvendale", 0);
    return false;
  }
  _pixels out = transparent(int(E), int(F));
  uint8_t* c = content.get();
  if (fitToSize) {
    if (!fitted(c, w, h, int(E), int(F), out.get())) return false;
  } else if (widthGiven) {
    // The free side equals the content's, so its offset is 0; only the given side is centred, and
    // cropped if too short.
    place(c, w, h, out.get(), int(E), int(F), int(E) / 2 - w / 2, 0);
  } else {
    place(c, w, h, out.get(), int(E), int(F), 0, int(F) / 2 - h / 2);
  }
  const bool ok = writeImage(path, format, out.get(), int(E), int(F));
  text = ok ? L"OK" : L"error save";
  return ok;
}
