// Tip forms: loading a form picture into its square, the colour bleed, the
// reduced copies, the list preview and texture, and the resource id.
//
//   1. Picture files      loadData
//   2. Colour bleed       _colorzapoln
//   3. Reduced copies     reduceFormSquare, scaleForm
//   4. List preview       makePreviewTextureData, putPreviewDataToTexture, makeTexture
//   5. Ids and release    formResourceId, getWri, findIdbyWri, destructor
#include "brush/tip_forms.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/picture_file.h"
#include "foundation/picture_checks.h"
#include "foundation/resample.h"
#include "foundation/strings.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "stroke/mazok.h"
#include "stb_image.h"

// ---- 1. Picture files ------------------------------------------------------------

static_assert(kFormLimits.maxSide == kMaxFormImageSide, "one limit for the side of a form");

// The square's inscribed circle must hold the picture at any angle, so its side has to exceed the
// diagonal of an imageSide square; the + 1 after rounding down ensures that. For 100: 2 x 100 x
// 100 = 20000, whose root is 141.42, so the result is 142.
int32_t formSquareSide(int32_t imageSide) {
  // The product is formed in 32 bits and fits up to a side of 32767. At kMaxFormImageSide it is
  // 134217728.
  const int32_t twice = 2 * imageSide * imageSide;
  return int32_t(std::floor(std::sqrt(double(twice)))) + 1;
}

namespace {

// Frees the square and its copies but neither the preview nor the list texture. Clearing the
// pointers lets loadData and destructor run on a record that has already been emptied.
void freeSquare(_brform& f) {
  delete[] f.square;
  delete[] f.copy32;
  delete[] f.copy64;
  delete[] f.copy128;
  f.square = f.copy32 = f.copy64 = f.copy128 = nullptr;
}

}  // namespace

void _brform::loadData(const std::wstring& path) {
  // The old arrays go first, so loading into a record that is already filled does not leak them.
  // It also leaves the copies null for the paths below that build none.
  freeSquare(*this);
  std::vector<uint8_t> file;
  int w = 0, h = 0, comp = 0, want = 1;
  uint8_t* pixels = nullptr;
  // A file that cannot be read, bytes that fail the check and a failed decode all leave pixels
  // null and share the fallback below.
  if (readWholeFile(path, file) &&
      checkPictureBytes(file.data(), file.size(), kPicturePng, kFormLimits, w, h, comp)) {
    // The library keeps grey and colour-with-alpha forms; grey-with-alpha
    // pictures become colour forms and RGB pictures grey ones.
    want = (comp == 1 || comp == 3) ? 1 : 4;
    pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &comp, want);
  }
  if (!pixels) {
    MessageBoxMy(0, L"cannot load form", L"Application", 0);
    channels = 1;
    imageSide = side = 16;
    // 16 x 16 zero bytes mean no paint anywhere. The copies stay null, and loaded is still set, so
    // it tells nothing about success.
    square = new uint8_t[256]();
    loaded = 1;
    return;
  }

  // stbi stores the file's own channel count in comp even though it converts the pixels, so the
  // layout of pixels is given by want.
  channels = want;
  imageSide = w > h ? w : h;
  const int n = formSquareSide(imageSide);
  side = n;
  const size_t ch = size_t(channels);
  square = new uint8_t[size_t(n) * size_t(n) * ch]();
  // Centres the picture. A 100 x 60 picture gives n = 142, ox = 21 and oy = 41; the border around
  // it keeps the zeros of the allocation.
  const int ox = (n - w) / 2, oy = (n - h) / 2;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = pixels + size_t(y) * size_t(w) * ch;
    uint8_t* dst = square + (size_t(y + oy) * size_t(n) + size_t(ox)) * ch;
    if (channels == 1) {
      // Black in the file is full paint.
      for (int x = 0; x < w; ++x) dst[x] = uint8_t(255 - src[x]);
    } else {
      std::memcpy(dst, src, size_t(w) * ch);
    }
  }
  // The bleed needs the finished square, because the empty border has to take colour as well as
  // the holes inside the picture.
  if (channels == 4) bleed.zapolnAlpha(square, n, 4);
  stbi_image_free(pixels);
  // A copy exists only when the square is at least as wide as the copy, so users of copy32, copy64
  // and copy128 must expect null.
  if (n > 31) copy32 = reduceFormSquare(square, n, channels, 32);
  if (n > 63) copy64 = reduceFormSquare(square, n, channels, 64);
  if (n > 127) copy128 = reduceFormSquare(square, n, channels, 128);
  loaded = 1;
}

// ---- 2. Colour bleed ------------------------------------------------------------

namespace {

// kColoured cells may give their colour away. kFilled cells received one in the current pass and
// may not pass it on yet. kExamined cells were reached in this pass but had no coloured neighbour;
// they become kEmpty again at its end.
enum : uint8_t { kEmpty = 0, kColoured = 1, kFilled = 2, kExamined = 3 };

// Right, left, below, above, above-right, below-right, below-left, above-left.
constexpr int kNx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int kNy[8] = {0, 0, 1, -1, -1, 1, 1, -1};

}  // namespace

// Returns the position as y x side + x. Only the four straight neighbours make a seed, while
// zapoln_have also accepts diagonal ones, so a seed found here always gets a colour.
bool _colorzapoln::zapoln_find(const uint8_t* mask, int& position) {
  // Within a pass no cell becomes a seed after the search has passed it
  // (coloured cells only grow at the pass's end), so the search goes on
  // from the last seed instead of from the start of its row.
  for (int y = resumeRow; y < side; ++y) {
    const uint8_t* row = mask + size_t(y) * size_t(side);
    const uint8_t* above = y > 0 ? row - side : nullptr;
    const uint8_t* below = y + 1 < side ? row + side : nullptr;
    for (int x = y == resumeRow ? resumeColumn : 0; x < side; ++x) {
      if (row[x] != kEmpty) continue;
      // Right, left, below, above.
      if ((x + 1 < side && row[x + 1] == kColoured) || (x > 0 && row[x - 1] == kColoured) ||
          (below && below[x] == kColoured) || (above && above[x] == kColoured)) {
        position = y * side + x;
        // The next search starts at this very cell, so the caller must change its mask value
        // first; otherwise the same seed would be returned again.
        resumeRow = y;
        resumeColumn = x;
        return true;
      }
    }
  }
  resumeRow = 0;
  resumeColumn = 0;
  return false;
}

// Leaves the mask alone: the caller marks the cell as filled or examined according to the result.
bool _colorzapoln::zapoln_have(const uint8_t* mask, uint8_t* pixels, int position) const {
  if (mask[size_t(position)] != kEmpty) return false;
  const int x = position % side, y = position / side;
  for (int k = 0; k < 8; ++k) {
    const int nx = x + kNx[k], ny = y + kNy[k];
    if (nx < 0 || ny < 0 || nx >= side || ny >= side) continue;
    const size_t from = size_t(ny) * size_t(side) + size_t(nx);
    // Skipping kFilled neighbours is what limits a pass to one ring; accepting them would let one
    // colour run across the whole empty area.
    if (mask[from] != kColoured) continue;
    // Three bytes only, so the pixel keeps its alpha of 0. The first coloured neighbour in the
    // order of kNx and kNy wins; colours are not averaged.
    std::memcpy(pixels + size_t(position) * size_t(channels), pixels + from * size_t(channels), 3);
    return true;
  }
  return false;
}

void _colorzapoln::zapolnAlpha(uint8_t* pixels, int n, int ch) {
  if (!pixels || n <= 0 || ch != 4) return;
  side = n;
  channels = ch;
  lowIndex = 0;
  highIndex = n - 1;
  resumeRow = 0;
  resumeColumn = 0;
  const size_t cells = size_t(n) * size_t(n);
  std::vector<uint8_t> mask(cells);
  // Any alpha above 0 makes a pixel a source of colour, however faint it is.
  for (size_t i = 0; i < cells; ++i) mask[i] = pixels[i * 4 + 3] != 0 ? kColoured : kEmpty;

  // The width of the border zone in which fresh colour is carried straight outwards. For n = 142
  // it is int(17.04) = 17.
  const int band = int(n * 0.12);
  std::vector<int> filled, examined, stack;
  // Colours one straight run from the cell towards the border, up to the
  // first cell that already has a colour.
  auto copyOut = [&](int x, int y, int dx, int dy) {
    const uint8_t* c = pixels + (size_t(y) * size_t(n) + size_t(x)) * 4;
    for (int cx = x + dx, cy = y + dy; cx >= 0 && cy >= 0 && cx < n && cy < n;
         cx += dx, cy += dy) {
      const size_t at = size_t(cy) * size_t(n) + size_t(cx);
      if (mask[at] == kColoured) break;
      std::memcpy(pixels + at * 4, c, 3);
      mask[at] = kColoured;
    }
  };

  // Each pass grows the coloured area by one ring: only cells coloured
  // before the pass give colour, the cells filled in it wait for its end.
  for (int pass = 0; pass < n; ++pass) {
    filled.clear();
    examined.clear();
    int seeds = 0;
    int seed = 0;
    resumeColumn = 0;  // the cells coloured at the last pass's end may be seeds now
    while (seeds < n && zapoln_find(mask.data(), seed)) {
      ++seeds;
      zapoln_have(mask.data(), pixels, seed);
      mask[size_t(seed)] = kFilled;
      filled.push_back(seed);
      stack.assign(1, seed);
      // Walks along the ring depth first. A cell stays on the stack until none of its neighbours
      // can be filled, so every branch of the ring is followed before the walk falls back.
      while (!stack.empty()) {
        const int top = stack.back();
        const int x = top % n, y = top / n;
        bool pushed = false;
        for (int k = 0; k < 8 && !pushed; ++k) {
          const int nx = x + kNx[k], ny = y + kNy[k];
          if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
          const int at = ny * n + nx;
          if (mask[size_t(at)] != kEmpty) continue;
          if (zapoln_have(mask.data(), pixels, at)) {
            mask[size_t(at)] = kFilled;
            filled.push_back(at);
            stack.push_back(at);
            pushed = true;
          } else {
            // Marking the cell saves testing it again from other neighbours. The answer cannot
            // change within the pass, since no cell turns kColoured before its end.
            mask[size_t(at)] = kExamined;
            examined.push_back(at);
          }
        }
        if (!pushed) stack.pop_back();
      }
    }
    // No seed means no empty cell touches a coloured one. A fully transparent picture stops here
    // in its first pass and keeps its colours unchanged.
    if (seeds == 0) break;
    for (int at : examined) mask[size_t(at)] = kEmpty;
    for (int at : filled) {
      // Only now may the ring give colour, so the next pass starts from it.
      mask[size_t(at)] = kColoured;
      const int x = at % n, y = at / n;
      // Near an edge the colour runs on to the border at once instead of one cell per pass. With n
      // = 142 and band = 17, a cell filled at x = 130 also colours 131 to 141 of its row, unless a
      // coloured cell stops the run.
      if (x > n - band) copyOut(x, y, 1, 0);
      if (x > 1 && x < band) copyOut(x, y, -1, 0);
      if (y > n - band) copyOut(x, y, 0, 1);
      if (y > 1 && y < band) copyOut(x, y, 0, -1);
    }
  }
}

// ---- 3. Reduced copies ------------------------------------------------------------

uint8_t* reduceFormSquare(const uint8_t* square, int n, int channels, int s) {
  // Null tells the caller that there is nothing to reduce; any other result is a new[] array that
  // the caller owns.
  if (!square || n <= 0 || s <= 0 || channels <= 0) return nullptr;
  const size_t ch = size_t(channels);
  // Twice the target, so contributions past the last row need no test.
  const size_t room = 2 * size_t(s) * size_t(s) * ch;
  std::vector<float> value(room, 0.0f), weight(room, 0.0f);
  // c is both the centre and the radius of the inscribed circle, and t turns a source position
  // into a target one. From 142 to 32, x = 100 lands at 22.54, so column 22 gets 0.46 of the pixel
  // and column 23 gets 0.54.
  const float c = float(n) / 2, t = float(s) / float(n);
  for (int y = 0; y < n; ++y) {
    const float dy = float(y) - c;
    for (int x = 0; x < n; ++x) {
      const float dx = float(x) - c;
      // Corners outside the circle add neither value nor weight, so they cannot thin out the cells
      // at the rim.
      if (dx * dx + dy * dy >= c * c) continue;
      const float tx = float(x) * t, ty = float(y) * t;
      const int x0 = int(tx), y0 = int(ty);
      const float fx = tx - float(x0), fy = ty - float(y0);
      const size_t base = (size_t(y0) * size_t(s) + size_t(x0)) * ch;
      const size_t cellAt[4] = {base, base + ch, base + size_t(s) * ch, base + (size_t(s) + 1) * ch};
      const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      const uint8_t* p = square + (size_t(y) * size_t(n) + size_t(x)) * ch;
      // A transparent pixel of a colour form adds only its alpha, so the
      // bled colour never darkens the copy.
      const bool colourless = channels == 4 && p[3] == 0;
      // Weights are kept per channel because a transparent pixel counts towards alpha but not
      // towards colour. One shared weight would darken the colour at soft edges.
      for (int k = channels - 1; k >= 0; --k) {
        if (colourless && k < 3) continue;
        for (int q = 0; q < 4; ++q) {
          value[cellAt[q] + size_t(k)] += p[k] * w[q];
          weight[cellAt[q] + size_t(k)] += w[q];
        }
      }
    }
  }
  uint8_t* out = new uint8_t[room]();
  const size_t used = size_t(s) * size_t(s) * ch;
  // Dividing by the collected weight gives a mean, whatever number of pixels fell into the cell.
  // Cells that got nothing stay 0.
  for (size_t i = 0; i < used; ++i)
    if (weight[i] != 0) out[i] = uint8_t(int(value[i] / weight[i]));
  return out;
}

void _brform::scaleForm(float size) {
  // The fraction is dropped, so 64.9 still replaces the copy of 64.
  const int s = int(size);
  uint8_t* copy = reduceFormSquare(square, side, channels, s);
  uint8_t** slot = s == 32 ? &copy32 : s == 64 ? &copy64 : s == 128 ? &copy128 : nullptr;
  if (!slot) {
    // No field owns a copy of another size, so it has to be freed here.
    delete[] copy;
    return;
  }
  delete[] *slot;
  *slot = copy;
}

// ---- 4. List preview ------------------------------------------------------------

void _brform::makePreviewTextureData() {
  constexpr int P = 64;
  const size_t ch = size_t(channels);
  delete[] preview;
  // Zero-filled, so a record without a square still gets a valid, empty preview.
  preview = new uint8_t[size_t(P) * size_t(P) * ch]();
  const int n = side;
  if (!square || n <= 0) return;

  // A small square is enlarged by reading four source pixels for every preview pixel. Spreading
  // source pixels, as done further down for larger squares, would leave gaps here.
  if (n <= P) {
    for (int i = 0; i < P; ++i) {
      float sy = float(i) * float(n) / P;
      // Keeps the sample inside the last row. With n = 16, row 63 asks for 15.75 and gets 15.
      if (sy > float(n - 1)) sy = float(n - 1);
      const int y0 = int(sy);
      const float fy = sy - float(y0);
      const int y1 = y0 + 1 < n ? y0 + 1 : y0;
      const float wy = y0 + 1 < n ? fy : 0.0f;
      for (int j = 0; j < P; ++j) {
        float sx = float(j) * float(n) / P;
        if (sx > float(n - 1)) sx = float(n - 1);
        const int x0 = int(sx);
        const float fx = sx - float(x0);
        const int x1 = x0 + 1 < n ? x0 + 1 : x0;
        const float wx = x0 + 1 < n ? fx : 0.0f;
        const uint8_t* a = square + (size_t(y0) * size_t(n) + size_t(x0)) * ch;
        const uint8_t* b = square + (size_t(y0) * size_t(n) + size_t(x1)) * ch;
        const uint8_t* c = square + (size_t(y1) * size_t(n) + size_t(x0)) * ch;
        const uint8_t* d = square + (size_t(y1) * size_t(n) + size_t(x1)) * ch;
        uint8_t* out = preview + (size_t(i) * P + size_t(j)) * ch;
        for (size_t k = 0; k < ch; ++k) {
          const float v = a[k] * (1 - fx) * (1 - fy) + b[k] * wx * (1 - fy) +
                          c[k] * (1 - fx) * wy + d[k] * wx * wy;
          out[k] = uint8_t(int(v));
        }
      }
    }
    return;
  }

  // One weight per cell is enough, because here every pixel adds all its channels, transparent
  // ones and corners included.
  std::vector<float> value(size_t(P) * P * ch, 0.0f), weight(size_t(P) * P, 0.0f);
  const float t = float(P) / float(n);
  for (int y = 0; y < n; ++y) {
    const float ty = float(y) * t;
    const int y0 = int(ty);
    const float fy = ty - float(y0);
    // The share that would fall beyond the last row or column is dropped. With n = 142, y = 141
    // lands at 63.55 and row 64 does not exist; the division by weight makes up for the lost part.
    const bool down = y0 + 1 < P;
    for (int x = 0; x < n; ++x) {
      const float tx = float(x) * t;
      const int x0 = int(tx);
      const float fx = tx - float(x0);
      const bool right = x0 + 1 < P;
      const uint8_t* p = square + (size_t(y) * size_t(n) + size_t(x)) * ch;
      auto add = [&](int cx, int cy, float w) {
        const size_t cell = size_t(cy) * P + size_t(cx);
        weight[cell] += w;
        for (size_t k = 0; k < ch; ++k) value[cell * ch + k] += p[k] * w;
      };
      add(x0, y0, (1 - fx) * (1 - fy));
      if (right) add(x0 + 1, y0, fx * (1 - fy));
      if (down) add(x0, y0 + 1, (1 - fx) * fy);
      if (right && down) add(x0 + 1, y0 + 1, fx * fy);
    }
  }
  for (size_t cell = 0; cell < size_t(P) * P; ++cell)
    if (weight[cell] != 0)
      for (size_t k = 0; k < ch; ++k)
        preview[cell * ch + k] = uint8_t(int(value[cell * ch + k] / weight[cell]));
}

void _brform::putPreviewDataToTexture(int width, int height, const uint8_t* data) {
  if (listTexture && glIsTexture(listTexture)) glDeleteTextures(1, &listTexture);
  glGenTextures(1, &listTexture);
  glBindTexture(GL_TEXTURE_2D, listTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  setBias();
  if (data && width > 0 && height > 0 && (channels == 1 || channels == 4)) {
    // Rows are packed without padding, while OpenGL expects rows aligned to 4 bytes by default. A
    // grey picture whose width is not a multiple of 4 would come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (channels == 1)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The minifying filter chosen above reads mipmaps; without them the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void _brform::makeTexture(int index) {
  const size_t bytes = size_t(channels) * 4096;
  // Without a brush to scale with, the list shows the CPU preview.
  if (!brush || cm < 0 || cm > 1) {
    makePreviewTextureData();
    putPreviewDataToTexture(64, 64, preview);
    delete[] preview;
    preview = nullptr;
    return;
  }
  // Stays zero when the engine's buffer is missing, has another channel count or is too small, so
  // the upload below always has 64 x 64 defined pixels.
  std::vector<uint8_t> copy(bytes, 0);
  const float keptSize = brush->size.val;
  const int32_t keptForm = brush->formIndex;
  brush->size.val = brush->size.val2 = 64;
  brush->formIndex = index;
  brush->angle.val2 = 0;
  brform = this;
  _mazok& engine = mazok[cm];
  engine.scalebrForm(33, 1);
  if (engine.formBuf && engine.formCacheChannels == channels && engine.brformSide >= 64)
    std::memcpy(copy.data(), engine.formBuf, bytes);
  putPreviewDataToTexture(64, 64, copy.data());
  brush->size.val = keptSize;
  brush->formIndex = keptForm;
}

// ---- 5. Ids and release -------------------------------------------------------------

int32_t formResourceId(std::wstring_view relPath) {
  // Both conditions must hold for the number to count: "123456" gives 123456, while "12345" is too
  // short and the path is summed instead.
  const std::wstring stem = deleteExtensionFromPath(getFilenameFromPath(relPath));
  const int32_t number = _wtoi(stem);
  if (number > 1000 && stem.size() > 5) return number;
  // Unsigned, so long paths wrap around in a defined way. For "a/b": 4724 + 10 x 97 + 11 x 92 + 12
  // x 98 = 7882. Stored ids depend on this arithmetic, the signed low byte included.
  uint32_t sum = 4724;
  for (size_t k = 0; k < relPath.size(); ++k) {
    const uint32_t low = uint32_t(relPath[k]) & 0xFF;
    // "/" counts as "\", so both spellings of a path name the same form.
    const int32_t c = low == '/' ? 92 : int32_t(int8_t(uint8_t(low)));
    sum += uint32_t(k + 10) * uint32_t(c);
  }
  return int32_t(sum);
}

// relPath must be set beforehand, and a later change to it needs another call.
void _brform::getWri() { id = formResourceId(relPath); }

int findIdbyWri(int32_t id) {
  // The smaller of the two counts bounds the search, so a count ahead of the list cannot lead past
  // its end. A result of 0 may mean the first form or no match.
  const int n = numberOfBrforms < int(brformf.size()) ? numberOfBrforms : int(brformf.size());
  for (int i = 0; i < n; ++i)
    if (brformf[size_t(i)].id == id) return i;
  return 0;
}

// Copies of a record share its pointers, so only one of them may be released. The fields are
// cleared, which makes a second call on the same record harmless. Deleting the list texture needs
// a current OpenGL context.
bool _brform::destructor() {
  freeSquare(*this);
  // A preview the loader made but the program never uploaded.
  delete[] preview;
  preview = nullptr;
  if (listTexture && glIsTexture(listTexture)) glDeleteTextures(1, &listTexture);
  listTexture = 0;
  return false;
}
