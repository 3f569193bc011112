// Data a brush derives from its settings, and the small operations that
// keep it current.
//
//   1. Falloff            makeFalloffTable, makeFalloffIcon, makeCircleFade,
//                         makeCircleBufForShaders, circHard
//   2. Per stroke         calculateRandStrokeValue, calculateRandTextureValue,
//                         the texture list, the form-centre offset, calculateAftcor
//   3. Brush operations   calcReleaseDelay, getWri, drag resizing, changeBrmode,
//                         isColorBrform, getBrushAngle
//   4. Textures           initTextures, destructor
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "brush/image_scaling.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/options.h"
#include "foundation/resample.h"
#include "foundation/strings.h"
#include "foundation/tool_ids.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "stb_image.h"

namespace {

// Entry i of names resolved against a library list by relative path among
// present records; an empty name matches the first present record with an
// empty path. Unknown names are replaced by the first record's path.
template <class List>
int lookUp(std::vector<std::wstring>& names, int i, const List& list, int valid) {
  if (i < 0 || i >= int(names.size())) return 0;
  // The smaller of the two counts bounds the search, so a count that runs ahead of the list cannot
  // index past its end.
  const int n = valid < int(list.size()) ? valid : int(list.size());
  for (int k = 0; k < n; ++k)
    if (list[size_t(k)].present && list[size_t(k)].relPath == names[size_t(i)]) return k;
  // The entry in the caller's pack is overwritten here, so a lookup can change the pack. The 0
  // returned with it is also the answer for an index out of range, so the result alone does not
  // tell a failed lookup from a match on record 0.
  names[size_t(i)] = list.empty() ? std::wstring() : list[0].relPath;
  return 0;
}

// The minifying filter reads mipmaps, so whoever uploads a picture has to generate them too, as
// makeCircleFade does; without them the texture is incomplete. The texture is left bound.
void makeLibraryTexture(uint32_t& name) {
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  setBias();
}

// Zeroing the name makes a second call harmless. Needs the GL context to be current.
void deleteTexture(uint32_t& name) {
  if (name && glIsTexture(name)) glDeleteTextures(1, &name);
  name = 0;
}

// The built-in soft edge: 1 inside the hard core h, then a Gaussian fall.
float softEdge(float d, float h) {
  // With h = 0.5 and d = 0.75, e is 0.5 and the result is exp(-0.25 / 0.181202), about 0.25. At d
  // = 1 it is still about 0.004, not 0. h has to stay below 1, or the division below breaks down
  // at d = 1; makeFalloffIcon caps it for that.
  if (h > d) return 1.0f;
  const float e = (d - h) / (1 - h);
  return std::exp(-(e * e) / 0.181202f);
}

// A seed for this moment: the next random number modulo the current time
// in seconds.
int32_t freshSeed() {
  const long now = long(std::time(nullptr));
  // std::time gives -1 when it fails; the test keeps the modulo away from zero and negative
  // divisors.
  return int32_t(now > 0 ? std::rand() % now : std::rand());
}

bool usesAfterCorrection(const _brushsettings& b) {
  for (const _control& c : b.ctrl)
    if (!c.off && c.useAfterCorrection) return true;
  return false;
}

}  // namespace

// ---- 1. Falloff ---------------------------------------------------------------------

void makeFalloffTable(const _graphminibase& curve, float* table) {
  // Entries are indexed by squared distance, so a reader can look up dx * dx + dy * dy without a
  // square root: entry 10000 holds the falloff at radius 100 / 200 = 0.5. The table needs room for
  // kFalloffLast + 1 floats.
  for (int i = 0; i <= kFalloffLast; ++i) {
    float v = float(1 - curve.returnXY(std::sqrt(double(i)) / 200).y);
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    table[i] = v;
  }
}

void makeFalloffIcon(const _brushsettings& b, const float* table, uint8_t* rgba) {
  // The picture stays white throughout; the shape lives in the alpha bytes written below.
  for (int i = 0; i < kIconSide * kIconSide * 4; ++i) rgba[i] = 255;
  const float h = b.hardness.val < 0.90236485f ? b.hardness.val : 0.90236485f;
  for (int row = 0; row < kIconSide; ++row) {
    const int a = row - 32;
    uint8_t* line = rgba + size_t(row) * kIconSide * 4;
    for (int col = 0; col < kIconSide; ++col) {
      const int c = col - 32;
      uint8_t alpha;
      if (b.hardnessCurveOn && table) {
        // Scales the squared pixel distance to the table's index. For a = 16, c = 0 it gives 256 *
        // 1.2 * 39.0625 = 12000, which is radius sqrt(12000) / 200, about 0.55. Corner pixels land
        // past the last entry and become transparent.
        const int k = int(float((a * a + c * c) * 1.2) * 39.0625f);
        alpha = k > kFalloffLast ? 0 : uint8_t(int(table[k] * 255));
      } else {
        const float d = std::sqrt(float(a * a + c * c)) / 29.6f;
        alpha = uint8_t(int(softEdge(d, h) * 255));
      }
      line[col * 4 + 3] = alpha;
    }
  }
}

// Fills a 256 x 256 picture of the falloff, centred on row and column 128, and returns 1.1 divided
// by its mean value. The mean runs over the whole square, corners included: a curve that is 1
// everywhere covers about 0.785 of it and gives about 1.4.
float makeShaderFalloff(const _graphminibase& curve, uint16_t* image) {
  double sum = 0;
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      const int a = 128 - r, b = 128 - c;
      const double d = std::sqrt(double(a * a + b * b)) / 128;
      double f = 0;
      uint16_t v = 0;
      if (d <= 1) {
        f = 1 - curve.returnXY(d).y;
        // Handles can push the curve outside 0..1. Clamping comes before the conversion because a
        // larger value would wrap in 16 bits.
        if (f < 0) {
          f = 0;
        } else if (f > 1) {
          f = 1;
          v = 65535;
        } else {
          v = uint16_t(int(65535 * f));
        }
      }
      image[r * 256 + c] = v;
      sum += f;
    }
  // A curve that paints nothing would divide by zero.
  return sum > 0 ? float(1 / (sum / 65536) * 1.1) : 0.0f;
}

// Rebuilds what depends on the hardness curve. The table is filled before the icon, which reads
// it. The buffer is allocated once and reused until destructor releases it.
void _brush::makeCircleFade() {
  if (!falloff) falloff = new float[kFalloffAllocated]();
  makeFalloffTable(hardnessCurve, falloff);
  uint8_t icon[kIconSide * kIconSide * 4];
  makeFalloffIcon(*this, falloff, icon);
  // A brush without an icon texture still gets its table and shader picture; just the upload is
  // skipped.
  if (iconTexture && glIsTexture(iconTexture)) {
    glBindTexture(GL_TEXTURE_2D, iconTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kIconSide, kIconSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 icon);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  makeCircleBufForShaders();
  shad.createCircleFadeTexture(0);
}

void _brush::makeCircleBufForShaders() {
  // When this fails, the previous picture and its norm stay as they were, so the two still match
  // each other.
  if (!shad.Enable(0)) return;
  delete[] shaderFalloff;
  shaderFalloff = new uint16_t[256 * 256];
  falloffNorm = makeShaderFalloff(hardnessCurve, shaderFalloff);
}

// Coverage of a round dab at a distance from its centre. Hardness is capped so that the soft rim
// is at least 2.89 wide: for dabSize 10, s is 10.6 and h at most 7.71 / 10.6, about 0.73.
float _brush::circHard(float distance, float dabSize) const {
  const float s = dabSize + 0.6f;
  const float t = distance / s;
  float h = (s - 2.89f) / s;
  if (hardness.val < h) h = hardness.val;
  if (h > t) return 1.0f;
  const float e = (t - h) / (1 - h);
  float g = std::exp(-(e * e) / 0.181202f);
  // Here h is negative, so even the centre is below full strength. The centre is damped further,
  // then everything is raised by the area ratio and capped at 1. For dabSize 1 at distance 0,
  // 0.333 * 0.5 * 3.26 gives about 0.54.
  if (s < 2.89f) {
    if (t < 0.3f) g *= 1 - (0.4f - t) / 0.4f * 0.5f;
    g *= (2.89f / s) * (2.89f / s);
    if (g > 1.0f) g = 1.0f;
  }
  return g;
}

// ---- 2. Per stroke --------------------------------------------------------------------

void _brush::calculateRandStrokeValue() {
  // A replayed stroke takes its seed from the script and so repeats the same draws; a new one
  // records its seed with the stroke. std::srand acts on the whole program, so later std::rand
  // calls follow from this seed as well.
  if (script && script->mode == 0 && script->restoreStroke) {
    std::srand(unsigned(script->strokeSeedToReplay()));
  } else {
    const int32_t seed = freshSeed();
    mazok[cm >= 0 && cm < 2 ? cm : 0].strokeSeed = seed;
    std::srand(unsigned(seed));
  }
  for (_control& c : ctrl) {
    const float lo = c.randomMin, hi = c.randomMax;
    const float span = hi - lo > 1 ? hi - lo : 1;
    const _graphminibase& curve = c.graph[kRandomGraph];
    float d = lo / 100;
    bool accepted = false;
    // Rejection sampling: x is drawn evenly from the control's range and kept with probability 1 -
    // y. With a range of 20 to 60 and a draw of 50, d is (50 * 40 / 100 + 20) / 100 = 0.4; if y is
    // 0.25 there, 75 of the 100 values of u accept it.
    for (int t = 0; t < 200 && !accepted; ++t) {
      d = (float(std::rand() % 100) * span / 100 + lo) / 100;
      const double y = curve.returnXY(d).y;
      const double u = double(std::rand() % 100) / 100;
      accepted = 1 - y > u;
    }
    // A curve at or near zero over the range can reject all 200 draws. The first point with a
    // response above 0.01 then supplies the value; if there is none, the last rejected draw
    // stands.
    if (!accepted)
      for (const _graphpoint& p : curve.points)
        if (1 - p.y > 0.01) {
          d = float(p.x);
          break;
        }
    c.strokeRandom = d;
  }
}

void _brush::calculateRandTextureValue() {
  if (!brush || !brush->textureOn) return;
  bool rescale = false;
  if (texPack.on) {
    texPack.stepToNext();
    // stepToNext has scaled the new picture to val; the call at the end scales it to val2.
    rescale = true;
  }
  if (textureRandomSize) {
    // A range narrower than one pixel has nothing to draw from.
    const int span = int(textureScale.val - textureScale.min);
    // With min 20 and val 60 this gives whole sizes from 20 to 59; val itself is not reached.
    float cur = span >= 1 ? float(int(textureScale.min + float(std::rand() % span)))
                          : float(int(textureScale.min));
    textureScale.val2 = cur < 1 ? 1 : cur;
    rescale = true;
  }
  if (textureOffsetMode == 1) {
    const int range = int(textureScale.val);
    // The test keeps the modulo from dividing by zero when the scale is below 1.
    textureOffset[0] = range >= 1 ? std::rand() % range : 0;
    textureOffset[1] = range >= 1 ? std::rand() % range : 0;
  }
  if (rescale) scaleTexture(int(textureScale.val2), textureIndex);
}

void _texselfpack::stepToNext() {
  if (!brush || names.empty()) return;
  int index;
  if (sequential) {
    // Past the last name, or from a negative position, the sequence starts again at 0.
    current = current + 1 < int(names.size()) && current >= 0 ? current + 1 : 0;
    index = getTexId(current);
  } else {
    index = getTexId(std::rand() % int(names.size()));
  }
  brush->textureIndex = index;
  if (brush->textureOn) scaleTexture(int(brush->textureScale.val), index);
}

void _texselfpack::doOK(bool single, int chosen) {
  if (!brush) return;
  if (single) {
    on = 0;
    if (chosen < 0 || chosen >= numberOfTextures) chosen = 0;
    brush->textureIndex = chosen;
    if (brush->textureOn) {
      scaleTexture(int(brush->textureScale.val), chosen);
      brush->makeBrushPreviewBlack(true);
    }
    return;
  }
  on = 1;
  // Parks the position on the last name, so that a sequential pack wraps and begins with entry 0.
  // With no names, stepToNext returns at once and the texture stays as it was.
  current = int32_t(names.size()) - 1;
  stepToNext();
}

int _texselfpack::getTexId(int i) { return lookUp(names, i, texturef, numberOfTextures); }
int _brformsselfpack::getId(int i) { return lookUp(names, i, brformf, numberOfBrforms); }

// Works from the selected brush's settings, not from this object's. A distance of 80 at size 100
// moves the tip by 70.7. In a mirrored view pi - angle flips the offset horizontally.
void _formsdvig::calculate(float& x, float& y) const {
  if (!brush || brush->tipKind == 1) return;
  const _formsdvig& f = brush->formsdvig;
  float length = f.distance * 0.707f * brush->size.val2 / 80;
  if (f.reverse) length = -length;
  const bool mirrored = doc && cd >= 0 && cd < kDocumentCount && doc[cd].mirrorView;
  const float theta = mirrored ? pi - f.offsetAngle : f.offsetAngle;
  const float direction = -brush->angle.val2 * pi / 180 + theta;
  x += length * std::cos(direction);
  y += length * std::sin(direction);
}

void _formsdvig::calcRandReverse() const {
  if (!brush) return;
  _formsdvig& f = brush->formsdvig;
  // 50 of the 100 remainders pass, an even chance. A flip without its random flag keeps its
  // setting.
  if (f.randomFlipX) f.flipX = std::rand() % 100 <= 49 ? 1 : 0;
  if (f.randomFlipY) f.flipY = std::rand() % 100 <= 49 ? 1 : 0;
}

void _brush::calculateAftcor() {
  if (usesAfterCorrection(*this)) {
    aftcor = 1;
    return;
  }
  // partnerPaints is also true with double mode off, so doubleOn has to be tested as well. A
  // masking partner does not count.
  if (brush && brush->doubleOn && partnerPaints(*brush) && brush->partnerCopy >= 0 &&
      brush->partnerCopy < numberOfBrushes && brush->partnerCopy < int(brushf.size()) &&
      usesAfterCorrection(brushf[size_t(brush->partnerCopy)])) {
    aftcor = 1;
    return;
  }
  aftcor = 0;
}

// ---- 3. Brush operations --------------------------------------------------------------

bool _brush::calcReleaseDelay() {
  if (!stab.releasing) return false;
  stab.releaseTimer += float(FPSherz);
  if (stab.releaseTimer <= stab.releaseDelay.val / 5) return false;
  stab.releasing = 0;
  return true;
}

void _brush::getWri() {
  const std::wstring file = getFilenameFromPath(relPath);
  const int32_t number = _wtoi(file);
  if (number > 1000 && file.size() > 5) {
    resId = number;
    return;
  }
  // Each character is weighted by its position, so order matters: "ab" gives 97 * 30 + 98 * 33 =
  // 6144, "ba" 6141. The sum is unsigned because long paths may wrap, which is defined there. A
  // renamed brush gets a different id this way.
  uint32_t sum = 0;
  for (size_t i = 0; i < relPath.size(); ++i) sum += uint32_t(relPath[i]) * uint32_t(30 + 3 * i);
  resId = int32_t(sum);
}

void _brush::dragResizeStart() {
  tool = kToolBrushResize;
  // The store is sequentially consistent: a full fence for the stroke engine.
  mazok[cm >= 0 && cm < 2 ? cm : 0].penDown.store(0);
}

void _brush::dragResizeMove() {
  if (!brush) return;
  const float zoom = doc && cd >= 0 && cd < kDocumentCount && doc[cd].canvas.scale > 0
                         ? doc[cd].canvas.scale
                         : 1.0f;
  // Mouse travel is turned into canvas pixels, then into a size factor. At size 40 and zoom 2, 10
  // pixels are 5, doubled to 10 in modes 0 and 2, and the factor is 50 / 40 = 1.25.
  float dx = (mousex - mouseoldx) / zoom;
  if (opt.resizeDragMode == 0 || opt.resizeDragMode == 2) dx *= 2;
  const float s = brush->size.val;
  if (s <= 0) return;
  sizeChange((dx + s) / s, false);
}

void _brush::changeBrmode() {
  // The switch goes one way; a brush that is already a bristle brush keeps its present bristles.
  if (isBristle) return;
  isBristle = 1;
  genVors();
}

bool _brush::isColorBrform() {
  if (isBristle) return false;
  const int n = numberOfBrforms < int(brformf.size()) ? numberOfBrforms : int(brformf.size());
  // Also protects the pack loop below: getId answers 0 for unknown names, which needs at least one
  // record.
  if (n <= 0) return false;
  if (formPackRes == -1) return formIndex >= 0 && formIndex < n && brformf[size_t(formIndex)].channels != 1;
  for (int i = 0; i < int(formsPack.names.size()); ++i)
    if (brformf[size_t(formsPack.getId(i))].channels != 1) return true;
  return false;
}

// The angle in radians. Pen input from controls 9 and 10 is summed and replaces the brush's own
// angle; stroke direction on control 10 gives 0. Otherwise it is the set angle plus offset plus
// half a turn.
float getBrushAngle() {
  if (!brush) return 0;
  const float tiltDirection = wacom ? wacom->tiltDirection : 0;
  const float rotation = wacom ? wacom->rotation : 0;
  float a = 0;
  bool fromPen = false;
  for (int c : {9, 10}) {
    const _control& k = brush->ctrl[c];
    if (k.off) continue;
    if (k.useTiltDirection) {
      a += tiltDirection;
      fromPen = true;
    }
    if (k.useRotation) {
      a += rotation;
      fromPen = true;
    }
  }
  if (fromPen) return a;
  if (!brush->ctrl[10].off && brush->ctrl[10].useStrokeDirection) return 0;
  return brush->angle.val * pi / 180 + pi + brush->angleOffset.val * pi / 180;
}

// ---- 4. Textures and release ------------------------------------------------------------

void _brush::initTextures() {
  makeLibraryTexture(iconTexture);
  makeLibraryTexture(previewTexture);
}

// An ordinary method despite its name, so it has to be called explicitly, with the GL context
// current.
bool _brush::destructor() {
  // Pointers are cleared so that a second release frees nothing twice.
  delete[] shaderFalloff;
  shaderFalloff = nullptr;
  delete[] vors;
  vors = nullptr;
  delete[] vorsOrder;
  vorsOrder = nullptr;
  vorsCount = -1;
  delete[] falloff;
  falloff = nullptr;
  deleteTexture(previewTexture);
  deleteTexture(iconTexture);
  // Pictures decoded for an upload that never came (the library released
  // before the loader's pictures reached their textures).
  stbi_image_free(previewPixels);
  stbi_image_free(iconPixels);
  previewPixels = iconPixels = nullptr;
  return false;
}
