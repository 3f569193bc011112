#include "stroke/collapse_buffers.h"

#include "stroke/blend_modes.h"

void collapseTwoBuffers(uint8_t* dst, const uint8_t* src, int length) {
  // Pixels go to the blender in runs, so the blend mode is chosen once per
  // run; a pixel where both sides are transparent ends a run, because its
  // colour must stay as it is.
  constexpr int chunk = 256;
  float srcW[chunk], dstW[chunk], dstA[chunk];
  const int pixels = length / 4;
  for (int start = 0; start < pixels; start += chunk) {
    const int end = start + chunk < pixels ? start + chunk : pixels;
    int runStart = start;
    for (int i = start; i <= end; i++) {
      float m = 0;
      if (i < end) {
        uint8_t* d = dst + size_t(i) * 4;
        float a = float(d[3] * 0.0039215686);
        float b = float(src[size_t(i) * 4 + 3] * 0.0039215686);
        m = a + b - a * b;
        int k = i - start;
        if (m != 0) {
          srcW[k] = b / m;
          dstW[k] = (1 - b) * a / m;
          dstA[k] = a;
        }
        int alpha = int(m * 255);
        d[3] = uint8_t(alpha == 254 ? 255 : alpha);
      }
      if (m == 0) {
        if (i > runStart)
          blendfRow(src + size_t(runStart) * 4, dst + size_t(runStart) * 4, i - runStart,
                    srcW + (runStart - start), dstW + (runStart - start),
                    dstA + (runStart - start));
        runStart = i + 1;
      }
    }
  }
}
