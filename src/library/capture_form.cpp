// Capturing the selection as a tip form or a texture.
#include "foundation/change.h"
#include "library/capture_form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/strings.h"
#include "library/arrangement_lists.h"
#include "library/library_globals.h"
#include "library/library_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/redraw.h"

// Cuts the selected pixels of the current layer into an RGBA buffer and later stores that buffer
// as a PNG with a library record. makeForm supplies the selection mask and a row reader, and
// makeFrom finds the box, trims it, checks its size and fills `pixels`, `width` and `height`.
// confirmForm or confirmTexture then writes those three to disk and adds the record. A successful
// write empties `pixels`, so a further confirmation needs a new capture.
_captureform captureform;

namespace capture {

// Starts from an inverted box so the first selected pixel sets the sides through min and max.
// While scanning, right and bottom are the last selected column and row; the end adds 1 to make
// them exclusive, so columns 3 to 5 give left 3, right 6 and width 3.
_capturebox selectionBox(const uint8_t* mask, int W, int H) {
  _capturebox b{W, H, -1, -1};
  if (!mask || W <= 0 || H <= 0) return {};
  for (int y = 0; y < H; ++y) {
    const uint8_t* row = mask + size_t(y) * size_t(W);
    int first = -1, last = -1;
    for (int x = 0; x < W; ++x)
      if (row[x]) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    b.left = std::min(b.left, first);
    b.right = std::max(b.right, last);
    b.top = std::min(b.top, y);
    b.bottom = y;
  }
  if (b.right < 0) return {};
  b.right = std::clamp(b.right + 1, 0, W);
  b.bottom = std::clamp(b.bottom + 1, 0, H);
  return b;
}

int inkValue(const uint8_t* p, bool colour) {
  if (colour) return 255 - p[3];
  // The factor is 1/255. Black at alpha 128 gives an a of about 0.502 and an ink of 127; a fully
  // transparent pixel gives 255 whatever colour it holds.
  const float a = float(p[3]) * 0.0039215686f;
  const double lum = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  return int((1 - a) * 255 + a * float(lum) + 0.5f);
}

_capturebox trimToContent(const _capturebox& box, const _capturerows& rows, bool colour) {
  // Inverted inside the box: left begins at box.right and right at box.left - 1, so right stays
  // below left until some pixel of ink is met.
  _capturebox t{box.right, box.bottom, box.left - 1, box.top - 1};
  const int w = box.width();
  if (w <= 0 || box.height() <= 0) return {};
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int y = box.top; y < box.bottom; ++y) {
    rows(y, box.left, w, row.data());
    for (int x = 0; x < w; ++x) {
      // In colour, alpha 3 gives ink 252 and counts as content, while alpha 2 gives 253 and does
      // not. In grey, opaque paint that is almost white is trimmed away like empty canvas.
      if (inkValue(&row[size_t(x) * 4], colour) >= 253) continue;
      t.left = std::min(t.left, box.left + x);
      t.right = std::max(t.right, box.left + x);
      t.top = std::min(t.top, y);
      t.bottom = std::max(t.bottom, y);
    }
  }
  if (t.right < t.left) return {};
  t.right = std::min(t.right + 1, box.right);
  t.bottom = std::min(t.bottom + 1, box.bottom);
  return t;
}

int checkSize(int width, int height, bool texture) {
  if (texture && (width > 4096 || height > 4096)) return 1;
  if (!texture && (width > 1024 || height > 1024)) return 2;
  // Tested before the thin sides, so an empty 0 x 0 box is refused as 3, without a message. Case 4
  // is left for a box such as 0 x 20; 9 x 10 is accepted.
  if (width <= 9 && height <= 9) return 3;
  if (width <= 0 || height <= 0) return 4;
  return 0;
}

const wchar_t* sizeMessage(int check) {
  switch (check) {
    case 1: return L"Image too large. Image size must be in the range from 1 to 4096 pixels";
    case 2: return L"Image too large. Image size must be in the range from 1 to 1024 pixels";
    case 4: return L"Image too thin";
    default: return L"";
  }
}

void fillImage(const _capturebox& box, const uint8_t* mask, int W, const _capturerows& rows, bool colour,
               std::vector<uint8_t>& out) {
  const int w = box.width(), h = box.height();
  out.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4, 0);
  if (w <= 0 || h <= 0) return;
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    rows(box.top + y, box.left, w, row.data());
    // The mask covers the whole canvas while `out` covers only the box, so the mask is read at the
    // box's offset. The box must lie inside the mask.
    const uint8_t* m = mask + size_t(box.top + y) * size_t(W) + size_t(box.left);
    uint8_t* o = out.data() + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x, o += 4) {
      const uint8_t* p = &row[size_t(x) * 4];
      const float sel = float(m[x]);
      if (colour) {
        o[0] = p[0], o[1] = p[1], o[2] = p[2];
        o[3] = uint8_t(sel / 255.0f * float(p[3]));
      } else {
        const int ink = inkValue(p, false);
        // White can give ink 256; cover would then be -1 and the result 256, which does not fit a
        // byte. With ink 55 and a mask value of 128, cover is 200 and the stored value 154.
        const float cover = ink > 255 ? 0.0f : float(255 - ink);
        const uint8_t d = uint8_t(255.0f - cover * sel / 255.0f);
        o[0] = o[1] = o[2] = d;
        o[3] = 255;
      }
    }
  }
}

int textureChannels(const std::vector<uint8_t>& rgba, bool colour) {
  if (!colour) return 1;
  for (size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] <= 253) return 4;
  return 3;
}

std::vector<uint8_t> fileBytes(const std::vector<uint8_t>& rgba, int channels) {
  const size_t n = rgba.size() / 4;
  if (channels == 4) return rgba;
  std::vector<uint8_t> out(n * size_t(channels));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &rgba[i * 4];
    if (channels == 1) {
      out[i] = p[0];
      continue;
    }
    const float a = float(p[3]) * 0.0039215686f;
    // Lays the colour over white, as a file of three channels carries no alpha: 100 at alpha 254
    // becomes 101.
    for (int c = 0; c < 3; ++c) out[i * 3 + size_t(c)] = uint8_t(float(p[c]) * a + (1 - a) * 255 + 0.5f);
  }
  return out;
}

}  // namespace capture

namespace {

constexpr const wchar_t* kWarning = L"Warning";

bool fileExists(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(path), ec);
}

std::wstring userPath(const wchar_t* rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

// A random form file name that no form and no file of the folder has.
std::wstring freeFormPath(const std::wstring& folder, const std::wstring& root) {
  // Records are checked as well as the disk, so a name still held by a record is not reused when
  // its file is gone. After 1000 taken names the answer is empty, which confirmForm treats as a
  // failure.
  for (int tries = 0; tries < 1000; ++tries) {
    const std::wstring rel = folder + L"/" + createRandomName(L".png");
    bool taken = fileExists(root + rel);
    for (int i = 0; i < numberOfBrforms && i < int(brformf.size()) && !taken; ++i)
      taken = brformf[size_t(i)].relPath == rel;
    if (!taken) return rel;
  }
  return L"";
}

}  // namespace

int _captureform::makeFrom(bool texture, const uint8_t* mask, int W, int H, const _capturerows& rows) {
  if (!mask || W <= 0 || H <= 0) return 0;
  asTexture = texture;
  const bool colour = rgbaCapture != 0;
  _capturebox box = capture::selectionBox(mask, W, H);
  if (!wholeRect) box = capture::trimToContent(box, rows, colour);
  // The size is judged after trimming, so a selection 3000 wide with ink across 500 columns can
  // still become a form. A refusal leaves `pixels`, `width` and `height` as they were.
  const int check = capture::checkSize(box.width(), box.height(), texture);
  if (check != 0) {
    if (check != 3) MessageBoxMy(0, capture::sizeMessage(check), kWarning, 0);
    return 0;
  }
  capture::fillImage(box, mask, W, rows, colour, pixels);
  width = box.width(), height = box.height();
  return 1;
}

int _captureform::makeForm(bool texture) {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return 0;
  _DOCUMENT& d = doc[cd];
  if (!d.selection || !d.selectionActive) return 0;
  if (changeRefused()) return 0;
  const _layer& layer = d.layers[d.currentLayer];
  const _capturerows rows = [&](int y, int x0, int n, uint8_t* out) {
    for (int x = 0; x < n; ++x) d.getPixelsFromLayer3(x0 + x, y, layer, out + size_t(x) * 4);
  };
  return makeFrom(texture, d.selection, d.canvas.width, d.canvas.height, rows);
}

void _captureform::createNewRandNameForTex() { textureName = L"Texture " + std::to_wstring(std::rand() % 100); }

bool _captureform::confirmForm() {
  added = -1;
  if (pixels.empty() || formFolder < 0 || formFolder >= int(brformFolders.size())) return false;
  const std::wstring root = userPath(L"Brush/Brforms/");
  const std::wstring rel = freeFormPath(brformFolders[size_t(formFolder)], root);
  if (root.empty() || rel.empty()) return false;
  const int channels = rgbaCapture ? 4 : 1;
  const std::vector<uint8_t> bytes = capture::fileBytes(pixels, channels);
  if (!writePng(root + rel, bytes.data(), width, height, channels)) return false;
  // Cleared only once the PNG is written, so a failed write keeps the image for another try.
  pixels.clear();
  const int n = addBrformRecord(rel, root + rel, formFolder);
  for (int i = 0; i < n; ++i)
    if (brformf[size_t(i)].id == brformf[size_t(n)].id) MessageBoxMy(0, L"Brforms same names", L"error", 0);
  brformsarr.saveList();
  added = n;
  if (useForBrush && brush) {
    if (brush->tipKind == 1) {
      brush->tipKind = 2;
      // A size of 100 becomes 141.42. tipKind is 2 from here on, so storing another form for this
      // brush does not enlarge it again.
      brush->size.val *= 1.4142f;
    }
    brush->formIndex = n;
    // Taken after addBrformRecord, because adding a record may move the elements this points into.
    brform = &brformf[size_t(n)];
    brush->genVors();
    brush->formPackRes = -1;
    brush->makeBrushPreview();
    brush->savePending = 1;
    markWndDirty(kWndBrush);
  }
  markWndDirty(kWndBrforms);
  return true;
}

bool _captureform::confirmTexture() {
  added = -1;
  if (!isGoodLibraryName(textureName) || textureName == L"..") {
    MessageBoxMy(0, L"Invalid texture name", L"Corvendale", 0);
    return false;
  }
  if (pixels.empty() || textureFolder < 0 || textureFolder >= int(textureFolders.size())) return false;
  const std::wstring root = userPath(L"Brush/Textures/");
  if (root.empty()) return false;
  const int channels = capture::textureChannels(pixels, rgbaCapture != 0);
  const std::wstring rel = freeTexturePath(textureFolders[size_t(textureFolder)], textureName);
  const std::vector<uint8_t> bytes = capture::fileBytes(pixels, channels);
  if (!writePng(root + rel, bytes.data(), width, height, channels)) return false;
  pixels.clear();
  const int n = addTextureRecord(rel, root + rel, textureFolder);
  texarr.saveList();
  added = n;
  if (useForBrush && brush) {
    brush->textureOn = 1;
    brush->texPack.on = 0;
    brush->textureIndex = n;
    scaleTexture(int(brush->textureScale.val), n);
    brush->makeBrushPreview();
    brush->savePending = 1;
    markWndDirty(kWndBrush);
  }
  markWndDirty(kWndTextures);
  return true;
}
