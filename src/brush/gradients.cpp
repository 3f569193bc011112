/*
 * Evaluates, mirrors, stores and draws gradients into textures. getRgbaf finds the stops on both
 * sides of a position with findLeft and findRight and blends them; makeTexturePixels samples it
 * across one row, and makeTexture uploads the picture into the object that initTexture must have
 * created before. load joins readFile with these two steps and so needs a current GL context,
 * while readFile and writeFile deal with the file alone.
 */
#include "brush/gradients.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/resample.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

constexpr int32_t kFileVersion = 200;

_gradstop endStop(float pos, float r, float g, float b) {
  _gradstop s;
  s.r = r;
  s.g = g;
  s.b = b;
  s.a = 1;
  s.pos = pos;
  return s;
}

// Stops in use, never more than the array holds whatever count says.
int usedStops(int32_t count) {
  return count < 0 ? 0 : (count > _gradientmini::kMaxStops ? _gradientmini::kMaxStops : count);
}

// A channel as the byte it is stored as: truncated, kept inside 0..255 (a
// stop read from a damaged file may hold any float).
uint8_t channelByte(float v) {
  const float b = v * 255;
  // Written as a negated test so that a NaN also becomes 0 and never reaches the integer
  // conversion. An ordinary 0.5 gives 127.5 and is stored as 127.
  if (!(b > 0)) return 0;
  if (b >= 255) return 255;
  return uint8_t(int(b));
}

}  // namespace

_gradientmini::_gradientmini() {
  stops[0] = endStop(0, 200 / 255.f, 20 / 255.f, 70 / 255.f);
  stops[1] = endStop(1, 1, 154 / 255.f, 48 / 255.f);
}

int _gradientmini::findLeft(float x) const {
  // Any negative value means "none yet" inside the loop, so the first stop below x is taken
  // without a comparison.
  int best = -2;
  for (int i = 0, n = usedStops(count); i < n; ++i)
    if (stops[i].pos < x && (best < 0 || stops[i].pos > stops[best].pos)) best = i;
  return best;
}

int _gradientmini::findRight(float x) const {
  // 222 lies outside the stop indices 0..19, so it can mark "none" without clashing with a real
  // stop.
  int best = 222;
  for (int i = 0, n = usedStops(count); i < n; ++i)
    if (stops[i].pos >= x && (best == 222 || stops[i].pos <= stops[best].pos)) best = i;
  return best;
}

int _gradientmini::findNext(int i) const {
  const int n = usedStops(count);
  // 0 is returned for an index out of range as well as for the highest stop, so it does not by
  // itself mean that stop 0 comes next.
  if (i < 0 || i >= n) return 0;
  int best = -1;
  for (int k = 0; k < n; ++k)
    if (k != i && stops[k].pos > stops[i].pos && (best < 0 || stops[k].pos < stops[best].pos))
      best = k;
  return best < 0 ? 0 : best;
}

_rgbaf _gradientmini::getRgbaf(float t) const {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  const _gradstop& s0 = stops[0];
  const int left = usedStops(count) > 0 ? findLeft(t) : -2;
  // At or before the lowest stop the colour is that of stop 0, even if an inner stop lies lowest.
  // With stop 0 at 0, t = 0 ends here because findLeft wants a position strictly below t.
  if (left < 0) return {s0.r, s0.g, s0.b, s0.a};
  const int right = findRight(t);
  // Past the highest stop the colour is that of end stop 1, whichever stop is highest.
  if (right == 222) return {stops[1].r, stops[1].g, stops[1].b, stops[1].a};
  const _gradstop& l = stops[left];
  const _gradstop& r = stops[right];
  // l.pos < t <= r.pos, so the span is never zero.
  const float f = (t - l.pos) / (r.pos - l.pos);
  return {l.r + (r.r - l.r) * f, l.g + (r.g - l.g) * f, l.b + (r.b - l.b) * f,
          l.a + (r.a - l.a) * f};
}

void _gradientmini::doInvert() {
  for (int i = 2, n = usedStops(count); i < n; ++i) stops[i].pos = 1 - stops[i].pos;
  // Both positions are worked out before the swap, which moves them along with the colours. Ends
  // at 0.1 and 0.7 become 0.3 and 0.9, so stop 0 remains the lower end while the colours change
  // places.
  const float pos0 = 1 - stops[1].pos, pos1 = 1 - stops[0].pos;
  std::swap(stops[0], stops[1]);
  stops[0].pos = pos0;
  stops[1].pos = pos1;
}

void _gradientmini::makeTexturePixels(uint8_t* out) const {
  uint8_t* row = out;
  for (int i = 0; i < kTextureSide; ++i) {
    // The last column samples 31 / 32 = 0.96875, so the row stops just short of the colour at 1.
    const _rgbaf c = getRgbaf(float(i) / kTextureSide);
    row[4 * i] = channelByte(c.r);
    row[4 * i + 1] = channelByte(c.g);
    row[4 * i + 2] = channelByte(c.b);
    row[4 * i + 3] = channelByte(c.a);
  }
  for (int y = 1; y < kTextureSide; ++y)
    std::memcpy(out + size_t(y) * kTextureSide * 4, row, kTextureSide * 4);
}

void _gradientmini::initTexture() {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // This filter needs a full set of mipmaps, so the texture is not usable for drawing until
  // makeTexture has run.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  setBias();
}

void _gradientmini::makeTexture() {
  if (!texture) return;
  uint8_t pixels[kTextureSide * kTextureSide * 4];
  makeTexturePixels(pixels);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSide, kTextureSide, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, pixels);
  glGenerateMipmap(GL_TEXTURE_2D);
}

void _gradientmini::destructor() {
  if (texture && glIsTexture(texture)) glDeleteTextures(1, &texture);
  // Zero makes a second call harmless and turns a later makeTexture into a no-op until initTexture
  // runs again.
  texture = 0;
}

bool _gradientmini::readFile(const wchar_t* path, _gradientmini& g) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  int32_t head[2];
  // Everything is read into locals first, so a file that fails halfway leaves g as it was.
  _gradstop read[kMaxStops];
  int32_t flag = g.flag;
  bool ok = std::fread(head, 4, 2, f) == 2;  // version (any), stop count
  // The count is trusted only as far as the array and the file hold it; a
  // gradient needs its two end stops.
  ok = ok && head[1] >= 2 && head[1] <= kMaxStops &&
       std::fread(read, sizeof(_gradstop), size_t(head[1]), f) == size_t(head[1]);
  if (ok && std::fread(&flag, 4, 1, f) != 1) flag = g.flag;  // an older file may end here
  std::fclose(f);
  if (!ok) return false;
  g.count = head[1];
  // Only the stops in use are replaced; those beyond the count keep their earlier contents.
  std::memcpy(g.stops, read, sizeof(_gradstop) * size_t(head[1]));
  g.flag = soundNumber(flag);
  return true;
}

bool _gradientmini::writeFile(const wchar_t* path, const _gradientmini& g) {
  return saveThroughTemporary(path, [&g](FILE* f) {
    // The same bounded number goes into the header and sets how many stops are written, so the two
    // agree. Two stops make a file of 8 + 56 + 4 = 68 bytes.
    const size_t n = size_t(usedStops(g.count));
    const int32_t head[2] = {kFileVersion, int32_t(n)};
    return std::fwrite(head, 4, 2, f) == 2 && std::fwrite(g.stops, sizeof(_gradstop), n, f) == n &&
           std::fwrite(&g.flag, 4, 1, f) == 1;
  });
}

bool _gradientmini::load(const wchar_t* path) {
  // Opened here only to tell a file that cannot be opened from a damaged one in the message;
  // readFile opens it again.
  FILE* f = _wfopen(path, L"rb");
  if (!f) {
    MessageBoxMy(0, L"Error open gradient", L"Error", 0);
    return false;
  }
  std::fclose(f);
  if (!readFile(path, *this)) {
    MessageBoxMy(0, (std::wstring(L"Damaged gradient file ") + path).c_str(), L"Error", 0);
    return false;
  }
  initTexture();
  makeTexture();
  return true;
}

bool _gradientmini::save() const {
  // appPath has to run first, because it puts the path that writeFile uses into strPath.
  if (!appPath(L"Gradients/" + name) || !writeFile(strPath, *this)) {
    MessageBoxMy(0, L"Error save gradient", L"Error", 0);
    return false;
  }
  return true;
}

_gradientmini gradientTrack(std::initializer_list<std::array<float, 4>> stops) {
  _gradientmini g;
  g.count = int32_t(std::min<size_t>(stops.size(), _gradientmini::kMaxStops));
  int i = 0;
  for (const auto& s : stops) {
    if (i >= g.count) break;
    // The first two entries become end stops 0 and 1, so a list should name its two ends before
    // any inner stops.
    _gradstop& st = g.stops[i++];
    st.kind = 0;
    st.r = s[0] / 255, st.g = s[1] / 255, st.b = s[2] / 255, st.a = 1, st.pos = s[3];
  }
  return g;
}
