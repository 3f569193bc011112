#include "foundation/resample.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "foundation/foundation_globals.h"

int bilinear4(const uint8_t* p, int stride, float fx, float fy) {
  return int((1 - fx) * (1 - fy) * p[0] + fx * (1 - fy) * p[4] + (1 - fx) * fy * p[stride] +
             fx * fy * p[stride + 4]);
}

double cubicInterpolate(const double p[4], double x) {
  return p[1] + 0.5 * x *
                    (p[2] - p[0] +
                     x * (2 * p[0] - 5 * p[1] + 4 * p[2] - p[3] + x * (3 * (p[1] - p[2]) + p[3] - p[0])));
}

double bicubicInterpolate(const double p[4][4], double x, double y) {
  double col[4];
  for (int i = 0; i < 4; i++) col[i] = cubicInterpolate(p[i], y);
  return cubicInterpolate(col, x);
}

void getInterpolatedPixel(const uint8_t* data, int x, int y, double fx, double fy, int width,
                          int height, int /*unused*/, uint8_t* out) {
  // Columns and rows clamped into the buffer, so edge pixels repeat outward.
  int cols[4], rows[4];
  for (int k = 0; k < 4; k++) {
    int c = x - 1 + k, r = y - 1 + k;
    cols[k] = c < 0 ? 0 : (c > width - 1 ? width - 1 : c);
    rows[k] = r < 0 ? 0 : (r > height - 1 ? height - 1 : r);
  }
  double ch[4][4][4];  // [channel][column][row]
  double alpha[4][4];  // alpha / 255
  double sumA = 0;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      const uint8_t* px = data + (size_t(rows[j]) * size_t(width) + size_t(cols[i])) * 4;
      for (int c = 0; c < 4; c++) ch[c][i][j] = px[c];
      alpha[i][j] = px[3] / 255.0;
      sumA += alpha[i][j];
    }
  }
  // Nearly transparent pixels take on the alpha-weighted mean colour of the
  // neighbourhood, so their (often black) colour does not bleed into edges.
  if (sumA != 0) {
    for (int c = 0; c < 3; c++) {
      double m = 0;
      for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m += alpha[i][j] * ch[c][i][j];
      m /= sumA;
      for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
          if (ch[3][i][j] < 10) ch[c][i][j] = alpha[i][j] * ch[c][i][j] + (1 - alpha[i][j]) * m;
    }
  }
  for (int c = 0; c < 4; c++) {
    double v = bicubicInterpolate(ch[c], fx, fy);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    out[c] = uint8_t(int(v + 0.5));
  }
}

namespace {

void enlarge(int width, int height, int newWidth, int newHeight, const uint8_t* src,
             uint8_t* dst) {
  for (int i = 0; i < newHeight; i++) {
    double sy = double(i) * height / newHeight;
    int y = int(sy);
    double fy = sy - y;
    uint8_t* row = dst + size_t(i) * size_t(newWidth) * 4;
    for (int j = 0; j < newWidth; j++) {
      double sx = double(j) * width / newWidth;
      int x = int(sx);
      uint8_t px[4];
      getInterpolatedPixel(src, x, y, sx - x, fy, width, height, 0, px);
      // A fully transparent sample stays 0, 0, 0, 0 rather than keeping the
      // colour it borrowed from its neighbours.
      if (px[3] != 0) std::memcpy(row + size_t(j) * 4, px, 4);
    }
  }
}

// Adds one source pixel with the given weight to one target pixel. A fully
// transparent pixel counts only towards alpha so it does not dilute colour.
inline void splat(float* acc, float* wsum, const uint8_t* px, float w) {
  acc[3] += px[3] * w;
  wsum[3] += w;
  if (px[3] == 0) return;
  for (int c = 0; c < 3; c++) {
    acc[c] += px[c] * w;
    wsum[c] += w;
  }
}

void shrink(int width, int height, int newWidth, int newHeight, const uint8_t* src,
            uint8_t* dst) {
  size_t n = size_t(newWidth) * size_t(newHeight) * 4;
  std::vector<float> acc(n, 0.f), wsum(n, 0.f);
  const size_t rowLen = size_t(newWidth) * 4;
  for (int row = 0; row < height; row++) {
    float ty = float(row) * newHeight / height;
    int iy = int(ty);
    if (iy >= newHeight) continue;
    float fy = ty - iy;
    bool hasBelow = ty < newHeight - 1;
    const uint8_t* srow = src + size_t(row) * size_t(width) * 4;
    for (int col = 0; col < width; col++) {
      float tx = float(col) * newWidth / width;
      int ix = int(tx);
      if (ix >= newWidth) continue;
      float fx = tx - ix;
      bool hasRight = tx < newWidth - 1;
      const uint8_t* px = srow + size_t(col) * 4;
      size_t at = size_t(iy) * rowLen + size_t(ix) * 4;
      float w0 = (1 - fx) * (1 - fy);
      splat(&acc[at], &wsum[at], px, w0);
      // A neighbour beyond the edge hands its share back to the own pixel as
      // one more own weight.
      if (hasRight)
        splat(&acc[at + 4], &wsum[at + 4], px, fx * (1 - fy));
      else
        splat(&acc[at], &wsum[at], px, w0);
      if (hasBelow)
        splat(&acc[at + rowLen], &wsum[at + rowLen], px, (1 - fx) * fy);
      else
        splat(&acc[at], &wsum[at], px, w0);
      if (hasRight && hasBelow)
        splat(&acc[at + rowLen + 4], &wsum[at + rowLen + 4], px, fx * fy);
      else
        splat(&acc[at], &wsum[at], px, w0);
    }
  }
  for (size_t k = 0; k < n; k++) {
    float v = wsum[k] != 0 ? acc[k] / wsum[k] : 0.f;
    dst[k] = v > 255 ? 255 : uint8_t(int(v + 0.5f));
  }
}

}  // namespace

void sharpenRgb(const uint8_t* src, uint8_t* dst, int w, int h, float k) {
  if (!(k > 0) || w <= 0 || h <= 0) return;
  const float centre4 = 1 + 4 * k;
  const ptrdiff_t stride = ptrdiff_t(w) * 4;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const size_t at = size_t(y) * size_t(stride) + size_t(x) * 4;
      const bool left = x > 0, right = x < w - 1, up = y > 0, down = y < h - 1;
      for (int c = 0; c < 3; c++) {
        const uint8_t* p = src + at + c;
        int v;
        if (left && right && up && down) {
          // Added row by row as the 3 x 3 kernel reads, the sum truncated
          // after every addition.
          float s = 0;
          s = float(int(s + -k * float(p[-stride])));
          s = float(int(s + -k * float(p[-4])));
          s = float(int(s + centre4 * float(p[0])));
          s = float(int(s + -k * float(p[4])));
          s = float(int(s + -k * float(p[stride])));
          v = int(s);
        } else {
          // Border pixels, and images narrower or lower than 3: only the
          // neighbours inside the image count, the centre weighs 1 + k each.
          int n = 0, sum = 0;
          if (left) sum += p[-4], n++;
          if (right) sum += p[4], n++;
          if (up) sum += p[-stride], n++;
          if (down) sum += p[stride], n++;
          v = int((1 + float(n) * k) * float(p[0]) - k * float(sum));
        }
        dst[at + c] = uint8_t(std::clamp(v, 0, 255));
      }
    }
  }
}

void imageBufResize(int width, int height, int newWidth, int newHeight, const uint8_t* src,
                    uint8_t** out) {
  *out = nullptr;
  if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) return;
  size_t n = size_t(newWidth) * size_t(newHeight) * 4;
  uint8_t* dst = new uint8_t[n]();
  if (newWidth >= width || newHeight >= height) {
    enlarge(width, height, newWidth, newHeight, src, dst);
  } else {
    shrink(width, height, newWidth, newHeight, src, dst);
    // Averaging softens strong reductions; a light sharpen restores the edges.
    if (double(newWidth) / width < 0.7 && double(newHeight) / height < 0.7) {
      std::vector<uint8_t> copy(dst, dst + n);
      sharpenRgb(copy.data(), dst, newWidth, newHeight, kReductionSharpen);
    }
  }
  *out = dst;
}

float textureLodBias(float sharpness) { return 1 - sharpness + bias - 0.5f; }
