// The background loader's hooks over the library's lists: brush previews
// of `brushf`, tip forms of `brformf`, textures of `texturef`.
#include <algorithm>
#include <atomic>
#include <vector>

#include "brush/brush_globals.h"
#include "library/background_loader.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// The smaller of counter and vector size keeps an index below it valid for both: a counter of 5
// over 3 records gives 3. As in the switches below, a kind other than 0 or 1 means textures.
int countOf(int kind) {
  switch (kind) {
    case 0: return std::min(numberOfBrushes, int(brushf.size()));
    case 1: return std::min(numberOfBrforms, int(brformf.size()));
    default: return std::min(numberOfTextures, int(texturef.size()));
  }
}

// The acquire here pairs with the release in publish: a thread that sees the flag set also sees
// the data written before it was set.
template <class T>
bool loadFlag(T& v) { return std::atomic_ref<T>(v).load(std::memory_order_acquire) != 0; }
template <class T>
void publish(T& v) { std::atomic_ref<T>(v).store(1, std::memory_order_release); }

bool decoded(int kind, int i) {
  switch (kind) {
    case 0: return loadFlag(brushf[size_t(i)].previewLoaded);
    case 1: return loadFlag(brformf[size_t(i)].loaded);
    default: return loadFlag(texturef[size_t(i)].loaded);
  }
}

// Brushes have no ready flag; either pixel buffer still waiting for upload counts as prepared.
bool prepared(int kind, int i) {
  switch (kind) {
    case 0: return brushf[size_t(i)].previewPixels || brushf[size_t(i)].iconPixels;
    case 1: return loadFlag(brformf[size_t(i)].previewReady);
    default: return loadFlag(texturef[size_t(i)].previewReady);
  }
}

// For a brush this means only that no pixels are waiting, so it is also true before decoding and
// has to be read together with decoded.
bool uploaded(int kind, int i) {
  switch (kind) {
    case 0: return !prepared(0, i);
    case 1: return brformf[size_t(i)].listTexture != 0;
    default: return texturef[size_t(i)].listTexture != 0;
  }
}

void decode(int kind, int i) {
  if (kind == 0) {
    _brush& b = brushf[size_t(i)];
    // The readers take only pictures of exactly the preview sizes.
    b.loadBrushPreview((b.fullPath + L".pdat").c_str());
    b.loadBrushCirclefadePreview((b.fullPath + L".idat").c_str());
    // Set whatever the two readers achieved, so a brush without usable preview files still counts
    // as decoded.
    publish(b.previewLoaded);
  } else if (kind == 1) {
    _brform& f = brformf[size_t(i)];
    f.loadData(f.fullPath);
    f.makePreviewTextureData();
    // Published last, after the preview is built, because upload reads the preview from it.
    publish(f.previewReady);
  } else {
    _texture& t = texturef[size_t(i)];
    t.loadData(t.fullPath);
    t.makePreviewTextureData();
    publish(t.previewReady);
  }
}

void upload(int kind, int i) {
  if (kind == 0) {
    brushf[size_t(i)].putPreviewDataToTextures();
  } else if (kind == 1) {
    _brform& f = brformf[size_t(i)];
    if (f.preview && (f.channels == 1 || f.channels == 4)) f.putPreviewDataToTexture(64, 64, f.preview);
    // Freed even when the picture was not fit for upload; the null pointer keeps a second call
    // from using or freeing it again.
    delete[] f.preview;
    f.preview = nullptr;
    shad.createBrformTexture(i);
  } else {
    _texture& t = texturef[size_t(i)];
    // The sizes stay 0 for a texture without dimensions, and the check below then skips its
    // upload.
    int w = 0, h = 0;
    if (t.width > 0 && t.height > 0) t.getTextureWidthHeightByScale(256, w, h);
    if (t.preview && w > 0 && h > 0 && w <= 256 && h <= 256 && t.channels >= 1 && t.channels <= 4)
      t.putPreviewDataToTexture(w, h, t.preview);
    delete[] t.preview;
    t.preview = nullptr;
  }
}

// Appends to both lists without checking ranges or removing duplicates, so an index may appear
// twice or be invalid.
void needs(int i, bool force, int& partner, std::vector<int>& forms, std::vector<int>& textures) {
  const _brush& b = brushf[size_t(i)];
  partner = -1;
  const int p = b.partner;
  // A partner counts only if it is in range, is not the brush itself and partnerCopy agrees;
  // otherwise the result stays -1.
  if (p >= 0 && p < countOf(0) && p != i && b.partnerCopy == p) partner = p;
  if (b.tipKind == 2) {
    forms.push_back(b.formIndex);
    // The brush's own form is listed first; the pack's forms follow only when forced or when a
    // pack resource is set.
    if (force || b.formPackRes != -1)
      for (int k = 0; k < int(b.formsPack.names.size()); ++k)
        forms.push_back(const_cast<_brush&>(b).formsPack.getId(k));
  }
  if (b.textureOn) {
    textures.push_back(b.textureIndex);
    if (force || b.texPack.on)
      for (int k = 0; k < int(b.texPack.names.size()); ++k)
        textures.push_back(const_cast<_brush&>(b).texPack.getTexId(k));
  }
}

}  // namespace

_loaderhooks libraryLoaderHooks() {
  _loaderhooks h;
  h.count = countOf;
  h.decoded = decoded;
  h.prepared = prepared;
  h.uploaded = uploaded;
  h.entryOnly = [](int i) { return brushf[size_t(i)].isFolder || brushf[size_t(i)].isSeparator; };
  // Sets the flag without decoding, for entries that have no pictures to read.
  h.markLoaded = [](int i) { publish(brushf[size_t(i)].previewLoaded); };
  h.decode = decode;
  h.upload = upload;
  h.needs = needs;
  h.currentBrush = [] { return int(currentBrush); };
  return h;
}

// Building the hooks only stores functions and reads none of the lists, so this object does not
// depend on the lists being constructed before it.
_bgloader bgloader{libraryLoaderHooks()};
