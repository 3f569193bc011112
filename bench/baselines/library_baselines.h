// Blur and hue/saturation of an 8-bit RGBA picture through two widely used
// image libraries, as baselines for the filters' own code: MagickCore (its
// Gaussian blur and modulate) and GEGL (gaussian-blur and hue-chroma). Each
// call converts in and out of the library's own buffer, as a program using
// it on a layer would; the thread counts say how many threads each library
// was allowed. GEGL's first run of an operation in a process sets up its
// conversions for tens of seconds: the benchmarks run it once untimed.
#pragma once
#include <cstdint>

namespace baselines {

// kind 0: MagickCore's two-dimensional Gaussian kernel; 1: its separable blur.
void magickBlur(uint8_t* rgba, int w, int h, double sigma, int kind);
// Brightness, saturation and hue in percent; hue 100 is no turn, 200 half a turn.
void magickModulate(uint8_t* rgba, int w, int h, const char* args);
int magickThreads();
void geglBlur(uint8_t* rgba, int w, int h, double sigma);
void geglHueChroma(uint8_t* rgba, int w, int h, double hue, double chroma);
int geglThreads();

}  // namespace baselines
